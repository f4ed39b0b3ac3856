#pragma once
// A web-user window that opens a further one on the same order: the login
// (card binding, consignee data) and the registration (consignee data).
// The window it opens gets it as `from`, works on its order and tells it
// when its own part was done, since then the step it came from is finished
// too: a bound card ends the login, stored consignee data the registration.

namespace kasvel {

class WebUserOrder;

class WebUserStep {
 public:
  virtual ~WebUserStep() = default;

  virtual WebUserOrder& web_user_order() = 0;
  // The window opened from this step did its part; this one closes once
  // that window has closed.
  virtual void next_step_done() = 0;
};

}  // namespace kasvel
