#pragma once
// The bookkeeping of the chain's sales (chain_sales_check): the goods and
// members they sell, the sales each till makes, a press of the pay key as
// the till makes it, what every press was told, and the check of what a
// server stores against what the tills were told. Apart from the program
// that runs the tills, so that a test on one server can check sales it
// makes on purpose.

#include "cart.h"
#include "database.h"
#include "sale.h"
#include "sale_records.h"
#include "sale_sending.h"

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kasvel::chain {

constexpr int kGoods = 8;
constexpr int kMembers = 3;
constexpr long long kStartStock = 1000000;
constexpr long long kStartBalance = 1000000;

// The goods G0..G7, kStartStock each, and the members M0..M2, kStartBalance
// on the card and no points, added to the store on `db`; their ids in the
// order added. False when one cannot be added.
bool add_goods_and_members(const DbHandle& db, std::vector<std::string>& goods,
                           std::vector<std::string>& members);

// The number a till's sale starts under, and the cashier a till is
// logged in as (each till one of its own).
std::string order_of(int till, int sale);
std::string cashier_of(int till);

struct PlannedSale {
  std::vector<std::pair<std::string, int>> lines;  // goods id, quantity
  std::string member;                              // "" for none
  std::string points;                              // earned, with a member
  std::string charge;                              // card charge, "" for none
};

// The sales row of a planned sale of till `till`, under `number` at
// `sold_at`, and its card charge if any.
SaleHeader sale_header_of(const PlannedSale& planned, int till, const std::string& number,
                          const std::string& sold_at);
std::optional<CardCharge> card_charge_of(const PlannedSale& planned);

// What one press of the pay key was told.
enum class Told {
  Stored,         // stored now
  AlreadyStored,  // found stored by an earlier press, not stored again
  StoredEarlier,  // the earlier sending, found stored, ends the sale
  Failed,         // not stored: "please try again"
  Unknown,        // may be stored: press again once the link is back
};

struct Press {
  Told told = Told::Failed;
  std::string sent_under;  // the sale's number as the press sent it
  std::string named;       // the number the outcome names ("" for none)
  std::string error;       // what the cashier read
};

// What a till was told of one sale, press by press.
struct SaleLog {
  std::vector<Press> presses;

  // What the press under `sent_under` was told.
  void add(const std::string& sent_under, const PaidSale& paid);
  void add(const std::string& sent_under, const SaleOutcome& outcome);
  // Told stored (now, already, or earlier): the sale is done.
  bool stored() const;
  // The number the press told stored named: where the sale lies; "" when
  // it was never told stored.
  std::string stored_under() const;
  // Every number the sale was sent under or told of.
  std::set<std::string> numbers() const;
  // Told already stored with no press told unknown before: only a press
  // told failed can have stored it.
  bool stored_by_a_press_told_failed() const;
  // The presses, one after another, as the till told them.
  std::string text() const;
};

// The sale of `planned` on the till's Sale: a new sale under `number`
// with the planned lines.
void start_sale(Sale& sale, const std::string& number, const PlannedSale& planned);

// One press of the pay key for the till's sale as the payment window makes
// it: sent under the sale's number with the time it was first sent with
// (`now` the first time), its sending whose outcome was not learnt looked
// for first (send_till_sale), and the outcome taken in by the sale
// (Sale::sending_learnt). What the press was told goes into `log`.
PaidSale press_pay(const DbHandle& db, Sale& sale, const PlannedSale& planned, int till,
                   const std::string& now, SaleLog& log);

// What the check of one server found; each count is of sales, the last
// two of goods and of members.
struct Tally {
  int lost = 0;               // told stored; no rows where the outcome said
  int doubled = 0;            // rows of the sale beyond one whole copy of it
  int half = 0;               // fewer rows or reminder rows than lines
  int failed_but_stored = 0;  // a press told failed had stored it
  int gave_up = 0;            // never told stored (not a fault in itself)
  int unstored_wrote = 0;     // never told stored, yet rows under its numbers
  int stray = 0;              // rows under numbers no till sent or was told
  int wrong_stock = 0;
  int wrong_account = 0;

  int faults() const;
  std::string text() const;
};

// The rows, stock, points and balances stored on `db` checked against what
// the tills were told: `logs[t][s]` of `plan[t][s]`, till t logged in as
// cashier_of(t). A sale told stored counts once, under the number its
// outcome named. Every fault is printed, prefixed with `where`; each
// sale's presses too when `tell_sales`.
Tally check_sales(const DbHandle& db, const std::vector<std::vector<PlannedSale>>& plan,
                  const std::vector<std::vector<SaleLog>>& logs,
                  const std::vector<std::string>& goods, const std::vector<std::string>& members,
                  const std::string& where, bool tell_sales);

}  // namespace kasvel::chain
