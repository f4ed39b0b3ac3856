#pragma once
// Sending the till's sale to be stored, so that a sale is stored at most
// once whatever the cashier does after an outcome the till could not learn.
// Without widgets and without the Sale: a payment window hands over what it
// sends, serving its windows while the sending waits on the network, then
// tells the Sale what it learnt.

#include "sale_records.h"
#include "services.h"

#include <optional>
#include <string>
#include <vector>

namespace kasvel {

// What a payment sends: the sale as it stands, the card charge if any, and
// the earlier sending of the sale whose outcome was not learnt, if any. The
// lines are the sale's own, read where they lie (a cart of hundreds of
// lines is not copied for a sale): nothing changes the sale while it is
// sent, as user input waits meanwhile.
struct SaleToSend {
  SaleHeader header;
  const std::vector<CartLine>* lines = nullptr;
  std::optional<CardCharge> charge;
  std::optional<SaleSending> earlier;
};

struct PaidSale {
  // The outcome of the sending now, or the earlier one's as it was found.
  SaleOutcome outcome;
  // The earlier sending was found stored, and the sale has changed since (a
  // line added or taken off, a member loaded, another way of paying):
  // nothing was sent now. The cashier is told that sale's number and
  // amount (`earlier_stored_text`); what changed since is a new sale.
  bool earlier_stored = false;
  std::string earlier_stored_text;
  // The sending whose outcome is still not known: the one sent now, or the
  // earlier one that could not be looked for. None once it is known.
  std::optional<SaleSending> unsettled;
};

// An earlier sending of the sale whose outcome was unknown, looked for on
// `db` (once the server has ended the link it went on) before the sale is
// held: stored or not, or none when that is still not known; when stored,
// what the cashier is told: its number and amount, and whether the cart
// (`lines_now`) changed since (those changes were not stored) or the sale
// is simply not held.
struct EarlierSending {
  std::optional<bool> stored;
  std::string stored_text;
};
EarlierSending earlier_sending_before_hold(const DbHandle& db, const SaleSending& earlier,
                                    const std::vector<CartLine>& lines_now);

// Before a sale whose earlier sending's outcome is unknown is sent again,
// that sending is looked for: stored and the same sale, it is not stored
// again (the outcome says stored); stored and changed since, nothing is
// sent (`earlier_stored`); not stored, the sale as it stands is sent under
// the earlier number and time; not found out, nothing is sent and the
// outcome stays unknown.
PaidSale send_till_sale(const DbHandle& db, const SaleToSend& sale);

// The same on the till's store connection, serving the windows while it
// waits: on a link that died a sale waits seconds, and meanwhile the windows
// stay drawn and the please-wait notice comes up once the wait is
// noticeable.
PaidSale send_till_sale_waiting(Services& services, const SaleToSend& sale);

}  // namespace kasvel
