#pragma once
// A services value of doubles for window tests: a scripted message box, a
// recording opener, printer, sound, processes, toast and please-wait notice,
// a manual clock, a fake network state, the real HTTP layer (tests serve
// pages on loopback), the window registry, a keyboard hook fed by the test
// application, and connections to the test's own databases. The session
// is a logged-in administrator unless the test says otherwise.

#include "fake_platform.h"
#include "manual_clock.h"
#include "recording_notices.h"
#include "recording_opener.h"
#include "recording_printer.h"
#include "recording_sound.h"
#include "scripted_file_dialogs.h"
#include "scripted_message_box.h"
#include "services.h"
#include "test_database.h"

namespace kasvel::test {

class TestServices {
 public:
  explicit TestServices(const TestDatabase& db, std::string cashier = "收银员甲",
                        std::string role = "管理员") {
    session.cashier = std::move(cashier);
    session.role = std::move(role);
    session.run_dir = db.run_dir();
    databases.store_db.replace(db.connect_store());
    databases.lookup_db.replace(db.connect_store());
    databases.spare_db.replace(db.connect_store());
    databases.shop_db.replace(db.connect_shop());
  }

  Session session;
  Databases databases;
  ScriptedMessageBox messages;
  RecordingOpener opener;
  WindowRegistry windows{opener};
  RecordingPrinter printer;
  ManualClock clock;
  RecordingProcesses processes;
  RecordingSound sound;
  QtHttp http;
  FakeNetworkState network;
  ScriptedFileDialogs files;
  ProgramStatus status;
  RecordingToast toast;
  RecordingWaitNotice please_wait;
  // The boxes as the program shows them: over the notice, never under it.
  BoxesOverTheNotice boxes_over_notice{messages, please_wait};
  KeyboardHook keyboard{KasvelApplication::instance()};
  EspeakSpeech speech{sound};
  Services services{session, databases, boxes_over_notice, opener, windows, printer,
                    clock,   processes, sound,    http,   network, files,
                    status,  toast,     please_wait, keyboard, speech};

  // The same services with another printer (a real one, printing to PDF).
  Services with_printer(Printer& other) {
    return Services{session, databases, boxes_over_notice, opener, windows, other,
                    clock,   processes, sound,    http,   network, files,
                    status,  toast,     please_wait, keyboard, speech};
  }
};

}  // namespace kasvel::test
