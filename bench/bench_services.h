#pragma once
// A services value for the benchmarks that drive windows: the system clock,
// message boxes that answer OK at once, and printers, sound, processes and
// windows that record instead of acting.

#include "fake_platform.h"
#include "recording_opener.h"
#include "recording_printer.h"
#include "recording_sound.h"
#include "scripted_file_dialogs.h"
#include "scripted_message_box.h"
#include "services.h"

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
  test::RecordingSound sound;
  QtHttp http;
  test::FakeNetworkState network;
  test::ScriptedFileDialogs files;
  ProgramStatus status;
  EspeakSpeech speech{sound};
  Services services{session, databases, messages, opener,  windows, printer,
                    clock,   processes, sound,    http,    network, files, status,
                    speech};
};

}  // namespace kasvel::bench
