#pragma once
// What the member windows need of the till's sale: the card of the member of
// the sale, and handing another member over to it. The till implements it;
// a member window opened from elsewhere gets none and hands nothing over.

#include <string>

namespace kasvel {

class TillMember {
 public:
  virtual ~TillMember() = default;
  // The card number of the member of the sale in progress, "" for none.
  virtual std::string member_card() const = 0;
  // Their row id: cards are not unique, the id tells who holds this one.
  virtual std::string member_id() const = 0;
  // Makes the member with this card and row id the member of the sale and
  // shows them with their class discount, reloaded by the id (another member
  // may share the card); an empty card means no member (the sale goes back
  // to an ordinary customer).
  virtual void hand_over_member(const std::string& card, const std::string& member_id) = 0;
};

}  // namespace kasvel
