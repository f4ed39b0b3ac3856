#pragma once
// The till's start before anyone logs in, apart from any window: the run
// directory's own server, the version file and the updater, the
// announcement, the connections, and the offer of an update. The login runs
// it on a worker thread and shows what it says through its StartupView; a
// test runs it with a view of its own.

#include "login_needs.h"
#include "services.h"

#include <string>
#include <string_view>

namespace kasvel {

class StartupView {
 public:
  virtual ~StartupView() = default;
  virtual void set_login_enabled(bool enabled) = 0;
  virtual void show_status(const std::string& text) = 0;
  // What the announcement page says: its news and the release it names
  // (both "" for a page that could not be read).
  virtual void show_announcement(const std::string& announcement,
                                 const std::string& server_version) = 0;
  // The staff accounts cannot be read: the start ends here.
  virtual void tell_accounts_unreadable() = 0;
  // The connections are made: the login may begin.
  virtual void show_ready() = 0;
  // Whether the cashier takes the update to `version` now (which ends the
  // program for the updater).
  virtual bool ask_update(const std::string& version) = 0;
  // The last step: the window's timers start; `port_taken` (when not "")
  // is said last on the status line.
  virtual void finish(const std::string& port_taken) = 0;
};

enum class UpdateOffer {
  NoNews,  // the page could not be read or names no release
  Same,    // the page names this release
  Offer,   // the page names another release
};
// Compares the release the page names with this one as versions: numbers
// between the dots compare as numbers ("2.1.3.02" is "2.1.3.2"), blanks
// around the text do not count.
UpdateOffer update_offer(std::string_view own_version, std::string_view server_version);

// Runs the start on the calling thread, telling `view` what it finds.
void run_startup(Services& services, const LoginNeeds& needs, StartupView& view);

}  // namespace kasvel
