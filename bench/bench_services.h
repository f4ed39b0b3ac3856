#pragma once
// A services value for the benchmarks that drive windows: the system clock,
// message boxes that answer OK at once, and printers, processes and
// windows that record instead of acting; the sound layer, the toast and the
// please-wait notice are the program's own, so their time counts.

#include "fake_platform.h"
#include "keyboard_hook.h"
#include "please_wait_window.h"
#include "recording_opener.h"
#include "recording_printer.h"
#include "sound.h"
#include "scripted_file_dialogs.h"
#include "scripted_message_box.h"
#include "services.h"
#include "toast_window.h"

namespace kasvel::bench {

struct BenchServices {
  BenchServices() {
    session.cashier = "bench";
    session.role = "管理员";
  }
  Session session;
  Databases databases;
  test::ScriptedMessageBox messages;
  test::RecordingOpener opener;
  WindowRegistry windows{opener};
  test::RecordingPrinter printer;
  SystemClock clock;
  test::RecordingProcesses processes;
  DeviceSound sound;  // the real one: the chime is part of a sale's cost
  QtHttp http;
  test::FakeNetworkState network;
  test::ScriptedFileDialogs files;
  ProgramStatus status;
  ScreenToast toast{0};  // shown and drawn, not held on screen
  ScreenWaitNotice please_wait;
  BoxesOverTheNotice boxes_over_notice{messages, please_wait};  // as the program shows them
  KeyboardHook keyboard{KasvelApplication::instance()};
  EspeakSpeech speech{sound};
  Services services{session, databases, boxes_over_notice, opener, windows, printer,
                    clock,   processes, sound,    http,   network, files,
                    status,  toast,     please_wait, keyboard, speech};
};

}  // namespace kasvel::bench
