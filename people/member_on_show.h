#pragma once
// The window that shows one member, as the points panel opened over it sees
// it: the member it holds, what the cashier typed for a recharge, its
// document number and its ticket printer. MemberServiceWindow is the one.

#include "members.h"

#include <string>

namespace kasvel {

class PrintUnit;

// What the window shows, as values.
struct ShownMember {
  // The member as last read from the members table (balance and points as
  // stored); the card is "" when no member is shown.
  Member member;
  // The recharge amount and bonus, as typed: they are logged and printed as
  // typed.
  std::string recharge;
  std::string bonus;
  std::string document;  // the document number
};

class MemberOnShow {
 public:
  virtual ~MemberOnShow() = default;

  virtual ShownMember shown() const = 0;
  // A new document number in place of the one shown.
  virtual void new_document_number() = 0;
  // Reads the member shown again by row id, so that the window holds and
  // shows what is stored now; when the database does not answer, it keeps
  // what it shows and tells the cashier so.
  virtual void refresh_shown_member() = 0;
  // The printer unit tickets about this member print on.
  virtual PrintUnit& ticket_unit() = 0;
};

}  // namespace kasvel
