/*
 * Member rules that need no window. They cover dispatching a look-up mode to its search,
 * generating card numbers, folding classes by name, checking and summing recharges and points
 * changes with their texts, and the printed lines of the points ticket and the temporary card.
 */
#include "member_rules.h"

#include "numbers.h"
#include "texts.h"
#include "ticket_layout.h"

#include <map>

namespace kasvel {

MemberLookup find_member(const DbHandle& db, MemberSearch mode, std::string_view text) {
  switch (mode) {
    case MemberSearch::Card: return find_member_by_card(db, text);
    case MemberSearch::Phone: return find_member_by_phone(db, text);
    case MemberSearch::IdNumber: return find_member_by_id_number(db, text);
  }
  // Reached only for a mode value outside the three enumerators; the result is an empty lookup.
  return {};
}

std::string generated_card_number(std::string_view prefix) {
  // With the prefix "VIP" the result is "VIP" followed by nine digits, twelve characters in all.
  return std::string(prefix) + random_digits(9, 0);
}

std::vector<MemberClass> classes_as_named(std::vector<MemberClass> classes) {
  std::map<std::string, MemberClass> first;
  // try_emplace keeps the first class stored under each name, and every later class of that name
  // is overwritten by a copy of it. Classes {1 "金卡" 0.9, 2 "金卡" 0.8} become two copies of class 1
  // with factor 0.9, and the list keeps its length and order.
  for (MemberClass& c : classes) c = first.try_emplace(c.name, c).first->second;
  return classes;
}

std::string discount_text(std::string_view factor) { return std::string(factor) + "折"; }

RechargeFault recharge_fault(std::string_view amount, std::string_view bonus) {
  // The amount is checked first, so when both texts are wrong the fault names the amount box.
  if (!text_is_number(amount)) return RechargeFault::Amount;
  if (!bonus.empty() && !text_is_number(bonus)) return RechargeFault::Bonus;
  return RechargeFault::None;
}

double recharge_total(std::string_view amount, std::string_view bonus) {
  return text_to_number(amount) + text_to_number(bonus);
}

std::string coming_balance_text(std::string_view balance, std::string_view amount,
                                std::string_view bonus) {
  // Balance "100", amount "50" and bonus "10" give 160 as number_text writes it.
  return number_text(text_to_number(balance) + text_to_number(bonus) + text_to_number(amount));
}

std::string recharge_event_text(RechargeKind kind) {
  return kind == RechargeKind::Cash ? "操作事件：会员充值（现金）" : "操作事件：会员充值（银联）";
}

std::string recharge_question(std::string_view card) {
  return "您确定要给会员[" + std::string(card) + "]充值吗？";
}

bool points_value_valid(std::string_view value) { return text_is_number(value); }

double points_change(PointsKind kind, std::string_view value) {
  const double n = text_to_number(value);
  // A deduction flips the sign: "20" gives -20 and "-20" gives +20.
  return kind == PointsKind::Add ? n : -n;
}

std::string points_question(PointsKind kind, std::string_view card) {
  return "您确定要给会员[" + std::string(card) + "]" +
         (kind == PointsKind::Add ? "增加积分吗？" : "扣除积分吗？");
}

std::string points_event_text(PointsKind kind, std::string_view value) {
  // The sign is part of the fixed text and the value follows as typed, so a deduction of "5" is
  // logged ending in "-5".
  return (kind == PointsKind::Add ? "操作事件：会员积分（增加） +" : "操作事件：会员积分（扣除） -") +
         std::string(value);
}

std::string points_done_text(PointsKind kind) {
  return kind == PointsKind::Add ? "积分增加成功！" : "积分扣除成功！";
}

std::string points_failed_text(PointsKind kind, std::string_view cause) {
  return (kind == PointsKind::Add ? "积分增加失败：" : "积分扣除失败：") + std::string(cause) + "！";
}

std::vector<std::string> points_ticket_lines(const PointsTicketTexts& t) {
  std::vector<std::string> lines = {
      " " + t.shop_name + (t.kind == PointsKind::Add ? "-会员积分(增加)" : "-会员积分(扣除)")};
  add_ticket_head(lines, t.cashier, t.document, t.time);
  // The balance and points come from the Member passed in, which the points window fills from the
  // member as re-read after the change.
  lines.insert(lines.end(), {kTicketSeparator, std::string(15, ' '),
                             "会员信息：尊贵的会员 " + t.member.name,
                             "卡号：" + t.member.card + " 等级：" + t.member.member_class,
                             "充值金额：" + t.recharge + "   送：" + t.bonus,
                             "卡内余额：" + t.member.balance, "卡内积分：" + t.member.points,
                             "加盟热线：" + t.hotline});
  return lines;
}

std::vector<std::string> temporary_card_lines(const TemporaryCardTexts& t) {
  std::vector<std::string> lines{" "};
  // One line of a single space plus nine lines of three spaces make the ten blank lines before the
  // shop name.
  lines.insert(lines.end(), 9, "   ");
  lines.push_back("   " + t.shop_name + "-临时会员卡");
  lines.push_back(" ");
  lines.push_back("   ");
  // A temporary card has no document, so its head is built without a document number.
  add_ticket_head(lines, t.cashier, std::nullopt, t.time);
  // All three custom lines are printed, each on a line of its own, empty ones included.
  for (const std::string& custom : t.custom) lines.push_back(custom);
  lines.push_back("客服电话：" + t.service_phone);
  lines.push_back("加盟热线：" + t.hotline);
  lines.push_back(std::string(17, ' '));
  return lines;
}

}  // namespace kasvel
