#pragma once
// The updater's one window: the installed and the server's version, the
// maker's notes, and the button that downloads, checks and installs the new
// version and starts the till again.

#include "http.h"
#include "message_box.h"
#include "processes.h"
#include "update_job.h"

#include <QWidget>

#include <atomic>
#include <filesystem>
#include <string>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QThread;

namespace kasvel {

struct UpdaterServices {
  MessageBox& messages;
  Processes& processes;
  Http& http;
};

class UpdaterWindow : public QWidget {
  Q_OBJECT

 public:
  UpdaterWindow(UpdaterServices services, std::filesystem::path run_dir,
                QWidget* parent = nullptr);
  ~UpdaterWindow() override;

  // Reads the installed version, the server's version and the notes; the
  // update button is usable afterwards.
  void load_update_info();
  // The update button: nothing when the versions are equal, else the update
  // runs on the download thread.
  void start_update();
  // Opens the maker's page for downloading by hand.
  void open_backup_page();
  // Stops a running download (its partial file stays for the next time)
  // and closes the window.
  void cancel_update();

  bool update_running() const;
  // How long the window waits before starting the new till (2 s), and how
  // long a running till gets to end itself; tests shorten both.
  void set_restart_delay_ms(int ms) { m_restart_delay_ms = ms; }
  void set_end_grace_ms(int ms) { m_end_grace_ms = ms; }

 signals:
  // The download thread has ended and its outcome is shown.
  void update_finished();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void create_controls();
  void show_download_progress(const DownloadProgress& progress);
  void show_stage(const QString& caption);
  void finish_update();
  void restart_program();
  void stop_download();
  void show_no_update_notice();

  UpdaterServices m_services;
  std::filesystem::path m_run_dir;
  // The version in the run directory and the server's, as read; the labels
  // "标签EX4" and "标签EX3" only show them.
  std::string m_installed_version;
  std::string m_offered_version;
  QLabel* m_banner = nullptr;
  QProgressBar* m_progress = nullptr;
  QPushButton* m_update = nullptr;
  QPushButton* m_backup = nullptr;
  QPushButton* m_cancel = nullptr;
  QLabel* m_local_version = nullptr;
  QLabel* m_server_version = nullptr;
  QLabel* m_state = nullptr;
  QPlainTextEdit* m_notes = nullptr;

  QThread* m_worker = nullptr;
  std::atomic<bool> m_stop{false};
  UpdateOutcome m_outcome;
  int m_restart_delay_ms = 2000;
  int m_end_grace_ms = 5000;
};

}  // namespace kasvel
