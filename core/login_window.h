#pragma once
// The program's start window: login, and the state the till reads of it (the
// connection label, the announcement). After a login it is hidden, never
// closed, until the program ends.

#include "login_needs.h"
#include "offline_notice_window.h"
#include "processes.h"
#include "services.h"
#include "single_instance.h"
#include "till_window.h"
#include "version.h"

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

namespace kasvel {

class LoginWindow : public QWidget {
  Q_OBJECT

 public:
  // Builds the window and runs its start-up: single-instance check, files of
  // the run directory, settings, and the start-up worker. A login fills the
  // session of `services`.
  LoginWindow(Services& services, LoginNeeds needs, QWidget* parent = nullptr);
  ~LoginWindow() override;

  // The window opened after a successful login.
  using TillFactory = std::function<TillWindow*(LoginWindow&)>;
  void set_till_factory(TillFactory factory) { m_till_factory = std::move(factory); }
  // The pause between the welcome text and the till (tests shorten it).
  void set_login_pause_ms(int ms) { m_login_pause_ms = ms; }

  // Handlers (public so tests and other windows reach them).
  void log_in();
  void remember_account_name();
  void update_clock_and_network();
  void scroll_announcement();
  // Renews the connections every 20 minutes: the connects run on a worker
  // (a server that cannot be reached keeps it seconds, never the window),
  // and the window thread only puts the new connections in their slots
  // (connections_renewed). One renewal at a time.
  void keep_databases_alive();
  void switch_database_server();
  void close_program();

  bool startup_finished() const { return m_startup_finished; }
  // The start-up worker runs once the window's first picture is drawn (or a
  // second after the window was made, should it never be drawn): the
  // cashier sees the window without waiting for it.
  bool startup_started() const { return m_worker != nullptr; }
  TillWindow* till() const { return m_till; }
  OfflineNoticeWindow* offline_notice() const { return m_offline; }

  QString account() const;
  QString role() const;
  QString announcement() const;
  QString connection_text() const;
  QColor connection_colour() const;

 protected:
  // The blue fading background.
  void paintEvent(QPaintEvent* event) override;

 public:

 signals:
  void startup_done();
  void connections_renewed();

 private:
  friend class StartupWorker;
  void create_controls();
  void init_login_window();
  void start_startup_thread();
  void prepare_startup();  // runs on the worker thread
  // Runs `f` on the window thread; with `wait`, returns after it ran.
  void on_window_thread(std::function<void()> f, bool wait = false);
  void set_login_buttons_enabled(bool enabled);
  void set_status(const QString& text);

  Services& m_services;
  LoginNeeds m_needs;
  // Held while the window lives: the program's one running copy.
  SingleInstanceLock m_instance{m_needs.instance_lock_path};
  TillFactory m_till_factory;
  int m_login_pause_ms = 1000;
  QLineEdit* m_account = nullptr;
  QLineEdit* m_password = nullptr;
  QLabel* m_shop_name = nullptr;
  QLabel* m_status = nullptr;
  QLabel* m_marquee = nullptr;
  QLabel* m_connection = nullptr;
  QLabel* m_local_version = nullptr;
  QLabel* m_server_version = nullptr;
  QLabel* m_role = nullptr;
  QLabel* m_bottom_line = nullptr;
  QPushButton* m_login_big = nullptr;
  QPushButton* m_login_small = nullptr;
  QPushButton* m_switch = nullptr;
  QTimer* m_clock = nullptr;
  QTimer* m_marquee_timer = nullptr;
  QTimer* m_keep_alive = nullptr;
  QPointer<OfflineNoticeWindow> m_offline;
  QPointer<TillWindow> m_till;
  bool m_startup_finished = false;
  bool m_startup_armed = false;
  bool m_logging_in = false;
  bool m_renewing = false;
  // Set when the window goes: a renewal under way on a worker ends its
  // connects then, also on a dead link, so that the program's end does not
  // wait for their time-outs.
  std::shared_ptr<std::atomic<bool>> m_renewal_stop = std::make_shared<std::atomic<bool>>(false);
  std::atomic<bool> m_closing{false};
  class QThread* m_worker = nullptr;
};

// Ends the process and starts the program again after `delay_seconds`
// (2 when not positive) through a detached shell.
void restart_program(Processes& processes, int delay_seconds = 0);

}  // namespace kasvel
