#pragma once
// Recording a till sale: the stock of every line, the member's points or
// card balance, one sales row (xsdh) per line and the reminder rows, all in
// one transaction, so a sale is stored whole or not at all. Stock, points
// and balance are read under lock and changed by the amounts of this sale:
// a sale made meanwhile at another till still counts.

#include "cart.h"
#include "customs_data.h"
#include "database.h"

#include <optional>
#include <string>
#include <vector>

namespace kasvel {

struct SaleHeader {
  std::string order_number;   // xsdh7
  std::string amount;         // ssk7, repeated on every line
  std::string member_name;    // hyxm7
  std::string member_class;   // hydj7
  std::string member_balance; // gsye7, before the sale
  std::string member_points;  // gsjf7, before the sale
  std::string sold_at;        // xssj7
  std::string cashier;        // syyxm7
  std::string card_number;    // hykh7
  std::string payment_kind;   // fkfs7, ending in "付款"
  std::string member_id;      // xzhyid6 of the member of the sale, "" for none
  std::string points_earned;  // added to the member's points when add_points
  bool add_points = true;
  std::string reminder_start; // both set: one tixo row per line
  std::string reminder_due;
  std::string customs_category;  // lines of this category carry the customs data
  CustomsData customs;
  bool write_customs = true;
  bool write_cost = true;        // spjj7
};

// A conflict with another till (a deadlock, a lock wait that timed out) runs
// the whole transaction again, for a few seconds, before it is reported.
// When the connection fails at the commit, the sale's rows are looked for on
// a new connection: found, the sale counts as stored (ok); absent, as not
// stored.
//
// A sale is safe to send again: its order number, cashier and sale time name
// the sending, and a sending whose rows are stored already is not stored a
// second time (ok, with `already_stored`). A till sends a sale again under
// the same order number and the time it was first sent with. Rows under
// that number and cashier count as this sending's only when the rows of its
// time are its lines exactly (goods, quantity, price, subtotal; no more, no
// fewer): any others are another sale's, which keeps its rows, and this one
// is stored under the number with its random digits drawn again
// (`order_number` says which), as a till that prints it must know. A sale of
// no lines is not stored.
//
// Each round trip of a sale waits at most kDbSaleLimits' trip time: a sale on
// a dead link is told within seconds, not stored, stored, or (its commit
// unanswered and the server not reachable again in time) maybe stored.

// A payment from the member's stored-value card, charged with the sale.
struct CardCharge {
  std::string amount;  // a number above 0, at most the balance stored now
};

struct SaleOutcome {
  bool ok = false;
  bool already_stored = false;  // stored by an earlier send, not again now
  // The connection failed at the commit and the sale could not be looked
  // for afterwards: it may be stored. `error` then says so; the cashier must
  // not be asked to take the payment again.
  bool unknown = false;
  // Then: the link the sending went on, which whoever settles it later
  // waits to see ended first (db_wait_until_gone).
  DbLink sent_on;
  std::string error;          // why nothing was stored (UTF-8, for the cashier)
  // The order number the sale is stored under, or was last sent under:
  // the header's, unless another sale held that one.
  std::string order_number;
  std::string points_after;   // the member's points after the sale, "" for none
  std::string balance_after;  // after a card charge
  bool customs_stored = false;  // some sales row carries the buyer's customs data
};

SaleOutcome record_sale(const DbHandle& db, const SaleHeader& sale,
                        const std::vector<CartLine>& lines, const CardCharge* charge = nullptr);

// The one sales row of a sale of a bare amount (goods without a code).
SaleOutcome record_no_code_sale(const DbHandle& db, const SaleHeader& sale,
                                const std::string& remark);

// A sending of a sale whose outcome the till could not learn (its commit
// went unanswered and the server could not be asked in time): what it sent.
struct SaleSending {
  SaleHeader header;  // as sent: its order number, cashier and time name it
  std::vector<CartLine> lines;
  DbLink sent_on;     // the link it went on
};

// Whether that sending is stored: the rows of its number, cashier and time
// are its lines. Read on `db`, whichever connection it is, once the server
// has ended the link the sending went on, so that nothing of it can still
// arrive; none when that or the read cannot be done now (the server cannot
// be reached, or `db` reached another server than the one it went to).
std::optional<bool> sending_stored(const DbHandle& db, const SaleSending& sending);

}  // namespace kasvel
