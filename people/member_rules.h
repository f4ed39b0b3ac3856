#pragma once
// Rules of the member windows that need no window: how a look-up mode finds
// a member, generated card numbers, what a recharge accepts and adds up to,
// and the texts of the temporary member card.

#include "members.h"

#include <string>
#include <string_view>
#include <vector>

namespace kasvel {

enum class MemberSearch { Card, Phone, IdNumber };

// The member whose card, phone or ID-card number is exactly `text`.
MemberLookup find_member(const DbHandle& db, MemberSearch mode, std::string_view text);

// The shop's card prefix followed by nine random digits (they may begin
// with 0). Nothing checks it against the cards already given out.
std::string generated_card_number(std::string_view prefix);

// The classes of a list in id order as their names stand for them in a class
// box. Names are not unique, and a member is stored with the name only: a
// name stands for its first class (the lowest id), whose factor the till
// gives the member, so a later class of the same name is shown as that one.
std::vector<MemberClass> classes_as_named(std::vector<MemberClass> classes);

// A class factor as the registration window shows it: "0.8" -> "0.8折".
std::string discount_text(std::string_view factor);

// What keeps a recharge from being made. It needs an amount, and both the
// amount and the bonus (which may be left empty) must be wholly numbers: a
// text such as "abc" would be counted as 0 and logged as typed, reported as
// a recharge that changed nothing. Negative amounts and 0 are accepted, as
// the shop corrects with them. The fault names the box to correct.
enum class RechargeFault { None, Amount, Bonus };
RechargeFault recharge_fault(std::string_view amount, std::string_view bonus);

// What a recharge adds to the balance: the amount plus the bonus.
double recharge_total(std::string_view amount, std::string_view bonus);

// The balance the member will have: balance + bonus + amount, as number text.
std::string coming_balance_text(std::string_view balance, std::string_view amount,
                                std::string_view bonus);

enum class RechargeKind { Cash, UnionPay };

// The log's event text of a recharge.
std::string recharge_event_text(RechargeKind kind);

// The question before a recharge of the member with this card.
std::string recharge_question(std::string_view card);

// A points adjustment adds points or deducts them; the two differ only in
// the sign of the change and in their texts.
enum class PointsKind { Add, Deduct };

// What keeps a points value from being used: it must be wholly a number
// ("abc" would change nothing and still be logged and printed).
bool points_value_valid(std::string_view value);
// The change of the stored points: +value or -value.
double points_change(PointsKind kind, std::string_view value);
// The question before the change for the member of this card.
std::string points_question(PointsKind kind, std::string_view card);
// The log's event text, the value as typed.
std::string points_event_text(PointsKind kind, std::string_view value);
// The toasts after the change.
std::string points_done_text(PointsKind kind);
// Why a change of points was not stored, with its cause ("会员已不存在").
std::string points_failed_text(PointsKind kind, std::string_view cause);

struct PointsTicketTexts {
  PointsKind kind = PointsKind::Add;
  std::string shop_name;  // [shop] "Name"
  std::string cashier;
  std::string document;
  std::string time;       // long date-time text
  Member member;          // as shown after the change
  std::string recharge;   // the recharge and bonus boxes
  std::string bonus;
  std::string hotline;    // [shop] "Joining hot line"
};

// The lines of the ticket printed after a points change.
std::vector<std::string> points_ticket_lines(const PointsTicketTexts& texts);

struct TemporaryCardTexts {
  std::string shop_name;      // [shop] "Name"
  std::string cashier;
  std::string time;           // long date-time text
  std::string custom[3];      // [shop] "Custom content1" ... "3"
  std::string service_phone;  // [shop] "Customer service phone"
  std::string hotline;        // [shop] "Joining hot line"
};

// The lines of the temporary member card, printed below its QR picture. The
// ten short blank lines at the top leave room for the picture; the card
// number itself is printed only inside the picture.
std::vector<std::string> temporary_card_lines(const TemporaryCardTexts& texts);

}  // namespace kasvel
