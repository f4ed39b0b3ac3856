#pragma once
// One update, from the archive's address to the new program in place. Runs
// on the updater's download thread; it reports to the window only through
// the two callbacks and its outcome, and touches no widget.
//
// Order matters: the running till is ended only once the archive is known
// to be the maker's (signature) and sound (every entry checked), so a
// failed or forged download never costs the shop its till.

#include "processes.h"
#include "resumable_download.h"

#include <QString>

#include <atomic>
#include <filesystem>
#include <functional>
#include <string>

namespace kasvel {

struct UpdateJob {
  std::filesystem::path run_dir;
  QString address_file_url;     // text file holding the archive's address
  std::string public_key_text;  // base64 of the maker's Ed25519 key
  int end_grace_ms = 5000;      // how long the till may take to end itself
};

// The files of an update in the run directory.
std::filesystem::path update_archive_path(const std::filesystem::path& run_dir);  // kasvel.zip
std::filesystem::path update_partial_path(const std::filesystem::path& run_dir);  // kasvel.zip.tmp

// Where the signature of an archive lies: beside it, its name + ".sig".
QString signature_address(const QString& archive_address);

struct UpdateOutcome {
  enum class Result { Installed, Failed, Cancelled };
  // What is left to the shop after a failure: trying again (a download or
  // a check that may go through next time), or updating by hand (the
  // archive itself cannot go into the run directory).
  enum class Remedy { TryAgain, ByHand };
  Result result = Result::Failed;
  Remedy remedy = Remedy::TryAgain;
  std::string message;  // for a message box ("" for none)
  // The till was ended for the update, which then failed with the old
  // release in place: the old till is to be started again.
  bool restart_old_till = false;
};

struct UpdateReport {
  std::function<void(const DownloadProgress&)> progress;
  std::function<void(const std::string& caption)> stage;
};

UpdateOutcome run_update(const UpdateJob& job, Processes& processes,
                         const std::atomic<bool>& cancel, const UpdateReport& report);

}  // namespace kasvel
