#pragma once
// What a window needs from the program: the session, the database
// connections, the platform services, the notices (toast, please-wait) and
// the keyboard hook. The program wires one value in main(); tests wire one
// of doubles. Windows take it in their constructor and keep a reference;
// nothing reaches these through globals.

#include "clock.h"
#include "database.h"
#include "file_dialogs.h"
#include "http.h"
#include "keyboard_hook.h"
#include "message_box.h"
#include "network_state.h"
#include "please_wait.h"
#include "printer.h"
#include "processes.h"
#include "program_status.h"
#include "session.h"
#include "sound.h"
#include "speech.h"
#include "toast.h"
#include "window_opener.h"
#include "window_registry.h"

namespace kasvel {

struct Services {
  Session& session;
  Databases& databases;
  MessageBox& messages;
  WindowOpener& opener;
  WindowRegistry& windows;
  Printer& printer;
  const Clock& clock;
  Processes& processes;
  Sound& sound;
  Http& http;
  NetworkState& network;
  FileDialogs& files;
  ProgramStatus& status;
  Toast& toast;
  WaitNotice& please_wait;
  KeyboardHook& keyboard;
  // Voice prompts, played through `sound`.
  Speech& speech;

  // The shop's settings, read afresh at every call.
  ShopSettings settings() const { return session.settings(); }
};

}  // namespace kasvel
