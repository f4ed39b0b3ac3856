/*
 * Supports the chain sales check by seeding goods and members, turning each planned sale into the
 * till's header and cart lines, sending a pay press and recording what each press was told, then
 * auditing one node. The Sale object carries any sending with an unknown outcome from one press to
 * the next. press_pay logs each press in SaleLog before updating that Sale. check_sales reads the
 * sales and reminder tables grouped by number, compares them with each SaleLog, and then checks
 * stock and member accounts against the sales that were told stored.
 */
#include "chain_tally.h"

#include "numbers.h"
#include "sql_quote.h"
#include "test_database.h"

#include <cstdio>
#include <map>

namespace kasvel::chain {

// Stops at the first failed insert. It also fails if the readback does not find exactly kGoods
// goods and kMembers members.
bool add_goods_and_members(const DbHandle& db, std::vector<std::string>& goods,
                           std::vector<std::string>& members) {
  for (int i = 0; i < kGoods; ++i)
    if (!db_execute(db, "insert into spzj set tm2='G" + std::to_string(i) + "',pm2=" +
                            sql_text("商品" + std::to_string(i)) + ",xsj2='3',jhl2='" +
                            std::to_string(kStartStock) + "'"))
      return false;
  for (int i = 0; i < kMembers; ++i)
    if (!db_execute(db, "insert into xzhy set hykh6='M" + std::to_string(i) + "',ye6='" +
                            std::to_string(kStartBalance) + "',jf6='0'"))
      return false;
  // The plan uses these generated ids, not the G/M codes inserted above.
  goods = test::column_values(db, "select spzjid2 from spzj order by spzjid2");
  members = test::column_values(db, "select xzhyid6 from xzhy order by xzhyid6");
  return goods.size() == kGoods && members.size() == kMembers;
}

// For example, till 3 sale 12 becomes "C3-12".
std::string order_of(int till, int sale) {
  return "C" + std::to_string(till) + "-" + std::to_string(sale);
}

// check_sales keys rows by number and this cashier text, because two tills may store sales under
// the same number.
std::string cashier_of(int till) { return "till" + std::to_string(till); }

SaleHeader sale_header_of(const PlannedSale& planned, int till, const std::string& number,
                          const std::string& sold_at) {
  SaleHeader sale;
  sale.order_number = number;
  sale.sold_at = sold_at;
  sale.amount = "9";
  sale.cashier = cashier_of(till);
  // A sale with a card charge is paid by member card; all others are cash. Points are added only
  // when there is a member.
  sale.payment_kind = planned.charge.empty() ? "现金付款" : "会员卡付款";
  sale.member_id = planned.member;
  sale.points_earned = planned.points;
  sale.add_points = !planned.member.empty();
  sale.reminder_start = "2030年1月1日";
  sale.reminder_due = "2030年1月8日";
  return sale;
}

// With no charge, nothing is sent for a card charge.
std::optional<CardCharge> card_charge_of(const PlannedSale& planned) {
  if (planned.charge.empty()) return std::nullopt;
  return CardCharge{planned.charge};
}

// When the send found that an earlier sending was already stored, the press is logged as
// StoredEarlier under the number the outcome names. Otherwise the press is logged by its outcome.
void SaleLog::add(const std::string& sent_under, const PaidSale& paid) {
  if (!paid.earlier_stored) {
    add(sent_under, paid.outcome);
    return;
  }
  presses.push_back({Told::StoredEarlier, sent_under, paid.outcome.order_number,
                     paid.earlier_stored_text});
}

void SaleLog::add(const std::string& sent_under, const SaleOutcome& outcome) {
  // For example, ok with already_stored becomes AlreadyStored, and not ok with unknown becomes
  // Unknown.
  const Told told = outcome.ok ? (outcome.already_stored ? Told::AlreadyStored : Told::Stored)
                               : (outcome.unknown ? Told::Unknown : Told::Failed);
  presses.push_back({told, sent_under, outcome.order_number, outcome.error});
}

// Only the last press decides. Failed then Stored counts as stored, and an empty log does not.
bool SaleLog::stored() const {
  return !presses.empty() && presses.back().told != Told::Failed &&
         presses.back().told != Told::Unknown;
}

// Prefers the number the outcome named over the one sent. The result is empty when the sale is not
// stored, which check_sales prints as "no number".
std::string SaleLog::stored_under() const {
  if (!stored()) return {};
  const Press& last = presses.back();
  return last.named.empty() ? last.sent_under : last.named;
}

// Every number sent under, plus every non-empty named number, with duplicates removed.
std::set<std::string> SaleLog::numbers() const {
  std::set<std::string> out;
  for (const Press& press : presses) {
    out.insert(press.sent_under);
    if (!press.named.empty()) out.insert(press.named);
  }
  return out;
}

// The first Unknown or AlreadyStored press decides the answer. Failed followed by AlreadyStored
// gives true; Unknown followed by AlreadyStored gives false.
bool SaleLog::stored_by_a_press_told_failed() const {
  // A press told unknown may have stored the sale, which a later press
  // then finds; with none before, the rows found were written by a press
  // the till said had stored nothing.
  for (const Press& press : presses) {
    if (press.told == Told::Unknown) return false;
    if (press.told == Told::AlreadyStored) return true;
  }
  return false;
}

std::string SaleLog::text() const {
  // kTold is indexed by the Told value, so its order has to match the order of Told's enumerators.
  static const char* const kTold[] = {"stored", "already stored", "stored earlier", "failed",
                                      "unknown"};
  std::string out;
  for (std::size_t i = 0; i < presses.size(); ++i) {
    const Press& press = presses[i];
    out += "    press " + std::to_string(i + 1) + " under " + press.sent_under + ": " +
           kTold[static_cast<int>(press.told)];
    if (!press.named.empty() && press.named != press.sent_under) out += " as " + press.named;
    if (!press.error.empty()) out += " (" + press.error + ")";
    out += "\n";
  }
  return out;
}

// Each planned line becomes one cart line carrying its goods id and quantity; every other cell is
// fixed.
void start_sale(Sale& sale, const std::string& number, const PlannedSale& planned) {
  sale.start(number);
  std::vector<CartLine> lines;
  for (const auto& [id, quantity] : planned.lines)
    lines.push_back(
        {"G", "商品", "3", "1", std::to_string(quantity), "3", "3", id, "", "1", "3", ""});
  sale.set_lines(lines, 0);
}

PaidSale press_pay(const DbHandle& db, Sale& sale, const PlannedSale& planned, int till,
                   const std::string& now, SaleLog& log) {
  SaleToSend to_send;
  to_send.header = sale_header_of(planned, till, sale.order_number(), sale.sending_time(now));
  to_send.lines = &sale.lines();
  to_send.charge = card_charge_of(planned);
  // Passing the sale's unsettled sending lets send_till_sale look for it before anything is sent.
  to_send.earlier = sale.unsettled_sending();
  const PaidSale paid = send_till_sale(db, to_send);
  const std::string& sent_under = to_send.header.order_number;
  log.add(sent_under, paid);
  // If an earlier sending was found stored, the sale now holds only the named number with nothing
  // pending. Otherwise it learns the number it sent under, the number it was told and whether the
  // outcome is unsettled, ready for the next press.
  if (paid.earlier_stored) sale.set_unsettled_sending(paid.outcome.order_number, std::nullopt);
  else sale.sending_learnt(sent_under, paid.outcome.order_number, paid.unsettled);
  return paid;
}

// gave_up is left out because giving up is not a failure in itself. unstored_wrote is counted.
int Tally::faults() const {
  return lost + doubled + half + failed_but_stored + unstored_wrote + stray + wrong_stock +
         wrong_account;
}

std::string Tally::text() const {
  // snprintf cuts the text at 319 characters if the figures make it longer.
  char out[320];
  std::snprintf(out, sizeof out,
                "lost %d, doubled %d, half-written %d, told failed but stored %d, given up %d "
                "(of which wrote something %d), rows of no sale %d, wrong stock %d, "
                "wrong member accounts %d",
                lost, doubled, half, failed_but_stored, gave_up, unstored_wrote, stray,
                wrong_stock, wrong_account);
  return out;
}

namespace {

// Rows of the sales table are a cashier's under a number: numbers drawn
// again may meet at two tills.
using Key = std::pair<std::string, std::string>;  // order number, cashier

struct StoredRows {
  int rows = 0;
  // Comes from count(distinct xssj7). A sale sent twice with different times shows 2 here.
  int times = 0;  // distinct sale times among them
};

std::string read_one(const DbHandle& db, const std::string& sql) {
  std::string value;
  db_read_field(db_query(db, sql), 0, value);
  return value;
}

}  // namespace

// The steps are: read the rows grouped by key, map where each told-stored sale should lie,
// classify each planned sale, flag rows under numbers no till knew, then compare stock and
// accounts.
Tally check_sales(const DbHandle& db, const std::vector<std::vector<PlannedSale>>& plan,
                  const std::vector<std::vector<SaleLog>>& logs,
                  const std::vector<std::string>& goods, const std::vector<std::string>& members,
                  const std::string& where, bool tell_sales) {
  Tally tally;
  std::map<Key, StoredRows> stored;
  // Reminder rows are grouped by number alone, so rows two tills stored under the same number add
  // together here.
  std::map<std::string, int> reminders;  // the reminder rows name the number alone
  {
    DbRows rows = db_query(db,
                           "select xsdh7, syyxm7, count(distinct xssj7), count(*) from xsdh "
                           "group by xsdh7, syyxm7");
    for (std::uint64_t i = 0; rows && i < db_row_count(rows); ++i, db_next_row(rows)) {
      std::string order, cashier, times, count;
      db_read_field(rows, 0, order);
      db_read_field(rows, 1, cashier);
      db_read_field(rows, 2, times);
      db_read_field(rows, 3, count);
      stored[{order, cashier}] = {std::stoi(count), std::stoi(times)};
    }
    DbRows tixo = db_query(db, "select tixodh, count(*) from tixo group by tixodh");
    for (std::uint64_t i = 0; tixo && i < db_row_count(tixo); ++i, db_next_row(tixo)) {
      std::string order, count;
      db_read_field(tixo, 0, order);
      db_read_field(tixo, 1, count);
      reminders[order] = std::stoi(count);
    }
  }
  // A key with no rows reads as zero rows at zero times.
  const auto rows_at = [&](const Key& key) {
    const auto found = stored.find(key);
    return found == stored.end() ? StoredRows{} : found->second;
  };
  const auto reminders_at = [&](const std::string& number) {
    const auto found = reminders.find(number);
    return found == reminders.end() ? 0 : found->second;
  };

  // Where each sale told stored lies, and every number a till sent under or
  // was told: a sale's rows are looked for only there.
  std::map<Key, int> lying_there;
  std::set<Key> numbers_told;
  std::set<std::string> cashiers;
  for (std::size_t t = 0; t < plan.size(); ++t) {
    const std::string cashier = cashier_of(static_cast<int>(t));
    cashiers.insert(cashier);
    for (const SaleLog& log : logs[t]) {
      for (const std::string& number : log.numbers()) numbers_told.insert({number, cashier});
      // A count above 1 means two sales of one till were told stored under the same number. That
      // is flagged as doubled below.
      if (log.stored()) ++lying_there[{log.stored_under(), cashier}];
    }
  }

  std::map<std::string, double> stock, points, balance;
  for (std::size_t t = 0; t < plan.size(); ++t) {
    const std::string cashier = cashier_of(static_cast<int>(t));
    for (std::size_t s = 0; s < plan[t].size(); ++s) {
      const PlannedSale& sale = plan[t][s];
      const SaleLog& log = logs[t][s];
      const int lines = static_cast<int>(sale.lines.size());
      const std::string under = log.stored_under();
      // Rows under a number this sale was sent under or told of where no
      // sale was told stored: only this sale can have written them.
      int elsewhere = 0;
      // Only numbers that no told-stored sale claims are counted, so these rows can only be this
      // sale's.
      for (const std::string& number : log.numbers())
        if (number != under && !lying_there.count({number, cashier}))
          elsewhere += rows_at({number, cashier}).rows + reminders_at(number);
      const StoredRows got = rows_at({under, cashier});
      // Reminder rows are not looked up when the sale has no number.
      const int got_reminders = under.empty() ? 0 : reminders_at(under);
      const auto tell = [&](const char* what) {
        // Only the node given tell_sales prints details, so each failing sale is printed once.
        if (!tell_sales) return;
        std::printf("  %s of %s: %s, %d lines; under %s %d rows at %d time(s), %d reminders; "
                    "%d rows elsewhere\n%s",
                    order_of(static_cast<int>(t), static_cast<int>(s)).c_str(), cashier.c_str(),
                    what, lines, under.empty() ? "no number" : under.c_str(), got.rows, got.times,
                    got_reminders, elsewhere, log.text().c_str());
      };
      // A sale that was given up is a fault only if it left rows under one of its numbers.
      if (!log.stored()) {
        ++tally.gave_up;
        if (elsewhere) {
          ++tally.unstored_wrote;
          tell("given up, yet written");
        }
        continue;
      }
      // This is counted without stopping, so the same sale can also be lost, doubled or
      // half-written.
      if (log.stored_by_a_press_told_failed()) {
        ++tally.failed_but_stored;
        tell("stored by a press told failed");
      }
      // With no rows, the sale is lost; if reminder rows lie under its number, it is also
      // half-written.
      if (got.rows == 0) {
        ++tally.lost;
        if (got_reminders) ++tally.half;
        tell("lost");
        continue;
      }
      // For example, a 4-line sale with 8 rows at 2 times is doubled. With 3 rows and 4 reminders
      // it is half-written.
      if (elsewhere || got.times > 1 || got.rows > lines || got_reminders > lines ||
          lying_there[{under, cashier}] > 1) {
        ++tally.doubled;
        tell("doubled");
      } else if (got.rows != lines || got_reminders != lines) {
        ++tally.half;
        tell("half-written");
      }
      // The sale counts once, wherever it lies and whoever stored it.
      for (const auto& [id, quantity] : sale.lines) stock[id] += quantity;
      if (!sale.member.empty()) {
        points[sale.member] += text_to_number(sale.points);
        if (!sale.charge.empty()) balance[sale.member] += text_to_number(sale.charge);
      }
    }
  }
  // Rows of cashiers who are not tills are skipped. Till rows are stray only when no press sent
  // under or was told that number.
  for (const auto& [key, rows] : stored) {
    if (!cashiers.count(key.second) || numbers_told.count(key)) continue;
    ++tally.stray;
    std::printf("%s: %d rows of %s under %s, a number no till sent or was told\n", where.c_str(),
                rows.rows, key.second.c_str(), key.first.c_str());
  }

  // Compared as text through number_text. For example, 5 sold means the stored value must equal
  // number_text(kStartStock − 5).
  for (const std::string& id : goods) {
    const std::string now = read_one(db, "select jhl2 from spzj where spzjid2=" + id);
    const std::string want = number_text(static_cast<double>(kStartStock) - stock[id]);
    if (now != want) {
      ++tally.wrong_stock;
      std::printf("%s: goods %s stock %s, expected %s\n", where.c_str(), id.c_str(), now.c_str(),
                  want.c_str());
    }
  }
  // Points start at 0, so two sales giving "3.5" and "1.5" points expect number_text(5). The
  // balance expected is kStartBalance minus the charges.
  for (const std::string& id : members) {
    const std::string jf = read_one(db, "select jf6 from xzhy where xzhyid6=" + id);
    const std::string ye = read_one(db, "select ye6 from xzhy where xzhyid6=" + id);
    const std::string want_jf = number_text(points[id]);
    const std::string want_ye = number_text(static_cast<double>(kStartBalance) - balance[id]);
    if (jf != want_jf || ye != want_ye) {
      ++tally.wrong_account;
      std::printf("%s: member %s points %s (expected %s), balance %s (expected %s)\n",
                  where.c_str(), id.c_str(), jf.c_str(), want_jf.c_str(), ye.c_str(),
                  want_ye.c_str());
    }
  }
  // Prints a summary line for each node, even when nothing was found.
  std::printf("%s: %s\n", where.c_str(), tally.text().c_str());
  return tally;
}

}  // namespace kasvel::chain
