#pragma once
// What the web-user windows (login, card binding, registration, consignee
// data) need of the cross-border order they find the buyer for.
// CrossBorderOrderWindow is one: it opens the login and the registration
// window with itself as where the request came from, and they pass it on to
// the windows they open.

#include <QString>

namespace kasvel {

class WebUserOrder {
 public:
  virtual ~WebUserOrder() = default;

  // The buyer the login or the registration found: the bound card and the
  // stored user name. It forgets the id of the buyer before.
  virtual void set_web_user(const QString& card, const QString& user_name) = 0;
  // The buyer's id in the web shop, after set_web_user: the order looks the
  // buyer up by it (a name may be shared), or by the name without one.
  virtual void set_web_user_id(const QString& user_id) = 0;
  virtual QString web_user_name() const = 0;
  virtual QString web_user_id() const = 0;
  // Whether a delivery address of the buyer is known.
  virtual bool has_web_user_address() const = 0;

  // Reads the buyer, the buyer's consignee and customs data and the payment
  // kinds afresh, by the user name. False when they could not be read (it
  // was told): whether the buyer has an address is not known then.
  virtual bool load_web_user_for_order() = 0;
  // The submit button: hidden after a registration or a consignee
  // submission failed; shown only while every buyer row is filled.
  virtual void hide_order_submit() = 0;
  virtual void show_order_submit_when_complete() = 0;
};

}  // namespace kasvel
