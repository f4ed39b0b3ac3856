#pragma once
// The window that shows one member, as the points panel opened over it sees
// it: the member shown, the texts of its recharge boxes, its document
// number and its ticket printer. MemberServiceWindow is the one.

#include "members.h"

#include <string>

namespace kasvel {

class PrintUnit;

class MemberOnShow {
 public:
  virtual ~MemberOnShow() = default;

  // The member as the boxes show it; the card is "" when none is shown.
  virtual Member shown_member() const = 0;
  // The recharge amount and bonus boxes, as they read now.
  virtual std::string recharge_text() const = 0;
  virtual std::string bonus_text() const = 0;
  // The document number shown, and a new one in its place.
  virtual std::string document_text() const = 0;
  virtual void new_document_number() = 0;
  // Reads the shown member again by row id, so the boxes show what is
  // stored now.
  virtual void refresh_shown_member() = 0;
  // The printer unit tickets about this member print on.
  virtual PrintUnit& ticket_unit() = 0;
};

}  // namespace kasvel
