#include "login_window.h"

#include "database.h"
#include "event_pump.h"
#include "gbk.h"
#include "http.h"
#include "local_server.h"
#include "message_box.h"
#include "network_state.h"
#include "network_work_pool.h"
#include "offline_notice_window.h"
#include "please_wait.h"
#include "processes.h"
#include "qt_text.h"
#include "reentry_guard.h"
#include "run_directory.h"
#include "shop_settings.h"
#include "single_instance.h"
#include "startup.h"
#include "texts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPalette>
#include <QPushButton>
#include <QPointer>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <atomic>

namespace kasvel {

namespace {

constexpr const char* kInitialStatus = "正在加载数据资料中,请稍候...";
constexpr const char* kInitialMarquee = "|→  正在加载公告中......";
constexpr const char* kOnlineText = "连接状态：成功  ";
constexpr const char* kOfflineText = "连接状态：网络已断开";
constexpr int kKeepAliveMs = 1200000;
constexpr int kMarqueeMs = 30;


// Waits without delivering user input: a second click on the login button
// must not start a second login while the first is on its way.
void wait_ms(int ms) {
  if (ms <= 0) return;
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec(QEventLoop::ExcludeUserInputEvents);
}

// A default shop logo, written when the run directory has none.
void write_default_logo(const std::filesystem::path& file) {
  QImage logo(300, 300, QImage::Format_RGB32);
  logo.fill(QColor(0x1E, 0x88, 0xE5));
  QPainter p(&logo);
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setPixelSize(64);
  f.setBold(true);
  p.setFont(f);
  p.drawText(logo.rect(), Qt::AlignCenter, "收银");
  p.end();
  logo.save(QString::fromStdString(file.string()), "JPG", 90);
}

// The text colour and pixel size of a control. Set through its palette and
// font rather than a style sheet: a style sheet makes Qt parse and apply
// style rules to every control before the window's first picture, which the
// cashier waits for at every start.
void set_look(QWidget* widget, int pixel_size, const QColor& colour = {}, bool bold = false) {
  QFont font = widget->font();
  font.setPixelSize(pixel_size);
  font.setBold(bold);
  widget->setFont(font);
  if (colour.isValid()) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
  }
}

class ClickableLabel : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> on_release;

 protected:
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) grey();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    grey();
    if (on_release) on_release();
  }

 private:
  void grey() {
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, QColor(0xC0, 0xC0, 0xC0));
    setPalette(palette);
  }
};

}  // namespace


LoginWindow::LoginWindow(Services& services, LoginNeeds needs, QWidget* parent)
    : QWidget(parent), m_services(services), m_needs(std::move(needs)) {
  setObjectName("LoginWindow");
  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setFixedSize(550, 400);
  create_controls();
  init_login_window();
}

void LoginWindow::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  QLinearGradient background(0, 0, 0, height());
  background.setColorAt(0, QColor(0x15, 0x65, 0xC0));
  background.setColorAt(1, QColor(0xE3, 0xF2, 0xFD));
  painter.fillRect(rect(), background);
  // Posted: it runs once the picture is handed to the screen.
  if (!m_startup_armed) {
    m_startup_armed = true;
    QTimer::singleShot(0, this, [this] { start_startup_thread(); });
  }
}

LoginWindow::~LoginWindow() {
  // Hidden while still whole: a shown window loses the keyboard focus here,
  // and the account box's editingFinished keeps the account name as at any
  // close. Hidden later, by QWidget's destructor, that signal would reach a
  // window already half destroyed; from here on the box reaches it no more.
  hide();
  m_account->disconnect(this);
  // The worker may still be connecting or asking something. It must finish
  // before the window goes, and what it hands over now is dropped; events
  // are served meanwhile so that a hand-over it waits for cannot hang us.
  m_closing = true;
  *m_renewal_stop = true;
  if (m_worker) {
    while (!m_worker->wait(20)) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    delete m_worker;
  }
  // The shared windows live exactly as long as this one.
  delete m_offline;
  delete m_till;
}

void LoginWindow::create_controls() {
  auto label = [this](const char* name, const QString& text, QRect geometry) {
    auto* l = new QLabel(text, this);
    l->setObjectName(name);
    l->setGeometry(geometry);
    l->setAttribute(Qt::WA_TranslucentBackground);
    return l;
  };
  m_shop_name = label("透明标签4", "", {0, 40, 550, 40});
  m_shop_name->setAlignment(Qt::AlignCenter);
  set_look(m_shop_name, 26, Qt::white, true);
  m_marquee = label("透明标签1", kInitialMarquee, {200, 95, 912, 24});
  set_look(m_marquee, 14, QColor(0xFF, 0xF5, 0x9D));
  label("透明标签5", "登陆账号", {110, 160, 80, 32});
  label("透明标签6", "登陆密码", {110, 205, 80, 32});
  m_account = new QLineEdit(this);
  m_account->setObjectName("编辑框1");
  m_account->setGeometry(195, 160, 240, 32);
  m_password = new QLineEdit(this);
  m_password->setObjectName("编辑框2");
  m_password->setEchoMode(QLineEdit::Password);
  m_password->setGeometry(195, 205, 240, 32);
  for (QLineEdit* box : {m_account, m_password}) {
    set_look(box, 16);
    box->setTextMargins(4, 0, 4, 0);
  }
  m_login_big = new QPushButton("登  录", this);
  m_login_big->setObjectName("图形按钮3");
  m_login_big->setGeometry(195, 255, 240, 40);
  set_look(m_login_big, 18);
  m_login_small = new QPushButton("登录", this);
  m_login_small->setObjectName("按钮1");
  m_login_small->setGeometry(445, 255, 60, 40);
  m_switch = new QPushButton("本地", this);
  m_switch->setObjectName("图形按钮4");
  m_switch->setCheckable(true);
  m_switch->setGeometry(20, 255, 80, 40);
  m_status = label("透明标签3", kInitialStatus, {0, 310, 550, 24});
  m_status->setAlignment(Qt::AlignCenter);
  m_bottom_line = new ClickableLabel(this);
  m_bottom_line->setObjectName("透明标签2");
  m_bottom_line->setGeometry(0, 370, 550, 24);
  m_bottom_line->setAlignment(Qt::AlignCenter);
  static_cast<ClickableLabel*>(m_bottom_line)->on_release = [this] {
    m_services.processes.open_document(m_services.settings().announcement_page());
  };
  m_local_version = label("标签1", "", {10, 340, 120, 20});
  m_server_version = label("标签2", "", {420, 340, 120, 20});
  m_role = label("权限", "", {140, 340, 270, 20});
  m_role->setAlignment(Qt::AlignCenter);
  // Outside the visible area: the cashier window copies it.
  m_connection = label("透明标签20", "连接状态：", {0, 420, 300, 20});

  auto* minimise = new QPushButton("—", this);
  minimise->setObjectName("图形按钮1");
  minimise->setGeometry(490, 4, 26, 26);
  minimise->setFlat(true);
  auto* close = new QPushButton("✕", this);
  close->setObjectName("图形按钮2");
  close->setGeometry(520, 4, 26, 26);
  close->setFlat(true);

  m_clock = new QTimer(this);
  m_clock->setObjectName("时钟3");
  m_marquee_timer = new QTimer(this);
  m_marquee_timer->setObjectName("时钟1");
  m_keep_alive = new QTimer(this);
  m_keep_alive->setObjectName("时钟2");

  connect(m_login_big, &QPushButton::clicked, this, [this] { log_in(); });
  connect(m_login_small, &QPushButton::clicked, this, [this] { log_in(); });
  // The account name is kept when the cashier leaves the box or logs in, not
  // at every keystroke: each write replaces viru.ini on the disk.
  connect(m_account, &QLineEdit::editingFinished, this, [this] { remember_account_name(); });
  connect(m_account, &QLineEdit::returnPressed, m_password, [this] { m_password->setFocus(); });
  connect(m_password, &QLineEdit::returnPressed, this, [this] {
    if (m_login_big->isEnabled()) log_in();
  });
  connect(m_switch, &QPushButton::clicked, this, [this] { switch_database_server(); });
  connect(minimise, &QPushButton::clicked, this, [this] { showMinimized(); });
  connect(close, &QPushButton::clicked, this, [this] { close_program(); });
  connect(m_clock, &QTimer::timeout, this, [this] { update_clock_and_network(); });
  connect(m_marquee_timer, &QTimer::timeout, this, [this] { scroll_announcement(); });
  connect(m_keep_alive, &QTimer::timeout, this, [this] { keep_databases_alive(); });
}

void LoginWindow::close_program() {
  // The start window going away ends the program.
  hide();
  QCoreApplication::quit();
}

void LoginWindow::init_login_window() {
  pump_pending_input();
  if (!m_instance.acquire()) {
    m_services.messages.ask("程序已经运行，请不要重复运行！", "友情提醒:", Buttons::Ok,
                            Icon::Warning);
    m_services.processes.exit_now();
    return;
  }
  m_offline = new OfflineNoticeWindow();
  m_offline->hide();
  m_local_version->setText(kProgramVersion);
  if (!std::filesystem::exists(m_services.session.file("seething.txt")))
    write_file_atomically(m_services.session.file("seething.txt"), "", 0600);
  if (!std::filesystem::exists(m_services.session.file("pclogo.jpg")))
    write_default_logo(m_services.session.file("pclogo.jpg"));
  m_shop_name->setText(qs(m_services.settings().shop_name()));
  m_bottom_line->setText(qs(m_services.settings().shop_name()) + "  版本：" + kProgramVersion);
  m_clock->start(1000);
  set_remote_db_password(build_remote_db_password(
      m_services.settings(), read_whole_text(m_services.session.file("httpso.sxs"))));
  setWindowTitle(qs(m_services.settings().shop_name()));
  m_account->setText(qs(m_services.settings().last_account()));
  remember_account_name();  // the set above counts as a change, also when equal
  if (!m_account->text().isEmpty()) m_password->setFocus();
  else m_account->setFocus();
  m_switch->setChecked(!m_services.settings().remote_mode());
  m_switch->setText(m_switch->isChecked() ? "本地" : "服务器");
  set_login_buttons_enabled(false);
  // The worker starts after the first picture (paintEvent); this is for a
  // window that is never drawn.
  QTimer::singleShot(1000, this, [this] { start_startup_thread(); });
}

void LoginWindow::remember_account_name() {
  const std::string name = m_account->text().toStdString();
  if (m_services.settings().last_account() != name) m_services.settings().set_last_account(name);
}

void LoginWindow::set_login_buttons_enabled(bool enabled) {
  m_login_big->setEnabled(enabled);
  m_login_small->setEnabled(enabled);
}

void LoginWindow::set_status(const QString& text) { m_status->setText(text); }

QString LoginWindow::account() const { return m_account->text(); }
QString LoginWindow::role() const { return m_role->text(); }
QString LoginWindow::announcement() const { return m_marquee->text(); }
QString LoginWindow::connection_text() const { return m_connection->text(); }
QColor LoginWindow::connection_colour() const {
  return m_connection->palette().color(QPalette::WindowText);
}

void LoginWindow::on_window_thread(std::function<void()> f, bool wait) {
  QPointer<LoginWindow> self(this);
  auto guarded = [self, f = std::move(f)] {
    if (self && !self->m_closing) f();
  };
  if (QThread::currentThread() == thread()) {
    guarded();
    return;
  }
  QMetaObject::invokeMethod(qApp, guarded,
                            wait ? Qt::BlockingQueuedConnection : Qt::QueuedConnection);
}

void LoginWindow::start_startup_thread() {
  if (m_worker || m_closing) return;
  m_startup_armed = true;
  m_worker = QThread::create([this] {
    // A window closed while the start waits on a dead link ends it within a
    // moment, not after the connects' time-outs.
    const DbStopWhen stopping(m_closing);
    prepare_startup();
  });
  connect(m_worker, &QThread::finished, this, [this] {
    m_startup_finished = true;
    emit startup_done();
  });
  m_worker->start();
}

// Runs on the worker thread: the view touches widgets only through
// on_window_thread.
void LoginWindow::prepare_startup() {
  class WindowView : public StartupView {
   public:
    explicit WindowView(LoginWindow& w) : m_w(w) {}
    void set_login_enabled(bool enabled) override {
      m_w.on_window_thread([w = &m_w, enabled] { w->set_login_buttons_enabled(enabled); });
    }
    void show_status(const std::string& text) override {
      m_w.on_window_thread([w = &m_w, text] { w->set_status(qs(text)); });
    }
    void show_announcement(const std::string& announcement,
                           const std::string& server_version) override {
      m_announcement_told = true;
      m_w.on_window_thread([w = &m_w, announcement, server_version] {
        w->m_marquee->setText(qs(announcement));
        w->m_services.status.announcement = announcement;
        w->setWindowTitle(qs(w->m_services.settings().shop_name()) + "   登陆页面");
        w->m_server_version->setText(qs(server_version));
      });
    }
    void tell_accounts_unreadable() override {
      m_w.on_window_thread(
          [w = &m_w] {
            w->m_services.messages.ask("SQL语句错误", "提示：", Buttons::Ok, Icon::Warning);
          },
          true);
    }
    // Ready once the announcement was told, whatever it says: a page whose
    // news reads like the marquee's loading text is news all the same.
    void show_ready() override {
      m_w.on_window_thread([w = &m_w, ready = m_announcement_told] {
        w->set_status(kInitialStatus);
        if (ready) {
          w->set_login_buttons_enabled(true);
          w->set_status("欢迎使用，请登录！");
        }
      });
    }
    bool ask_update(const std::string& version) override {
      int answer = answer::kNo;
      m_w.on_window_thread(
          [w = &m_w, &answer, version] {
            // Yes ends the program: a cashier pressing Enter at every
            // start must not end it.
            answer = w->m_services.messages.ask_with_default(
                "程序有更新文件需要更新，最新版本：" + version + "  请立即更新！", kNoticeTitle,
                Buttons::YesNo, Icon::Question, answer::kNo);
          },
          true);
      return answer == answer::kYes;
    }
    void finish(const std::string& port_taken) override {
      m_w.on_window_thread([w = &m_w, port_taken] {
        w->m_keep_alive->start(kKeepAliveMs);
        w->m_marquee_timer->start(kMarqueeMs);
        // Last, so that no other news on the status line hides it.
        if (!port_taken.empty()) w->set_status(qs(port_taken));
      });
    }

   private:
    LoginWindow& m_w;
    bool m_announcement_told = false;
  };
  WindowView view(*this);
  run_startup(m_services, m_needs, view);
}

void LoginWindow::log_in() {
  // A second click while the first login waits does nothing.
  ReentryGuard guard(m_logging_in);
  if (!guard) return;

  remember_account_name();
  bool remote = m_services.settings().remote_mode();
  pump_pending_input();
  DbSlot& store = m_services.databases.store_db;
  const std::string account = m_account->text().toStdString();
  const std::string password = m_password->text().toStdString();
  // The connect and the account's check wait on the network: the window
  // stays drawn meanwhile, as a sale does.
  LoginNeeds::Login login;
  {
    PleaseWait wait(m_services.please_wait, m_services.databases);
    wait.run_serving_windows([&] {
      store.replace(connect_database(m_services.session.run_dir, remote, DbTarget::Store));
      login = m_needs.log_in(store.get(), account, password);
    });
  }
  if (login.result == LoginNeeds::Result::Failed) {
    // A foreign server on our address and port is named as the cause: the
    // cashier cannot mend that by trying again.
    if (!remote && local_server_state(m_services.processes, m_services.session.run_dir) == LocalServerState::PortTaken)
      set_status(qs("登录失败，" + local_port_taken_text(m_services.session.run_dir)));
    else
      set_status("登录失败，数据库未连接！");
    return;
  }
  m_role->setText(qs(login.role));
  if (login.result != LoginNeeds::Result::LoggedIn) {
    set_status("登录失败，帐号或密码错误");
    return;
  }
  m_services.session.cashier = account;
  m_services.session.role = login.role;
  set_status(qs("欢迎你回来 " + account));
  wait_ms(m_login_pause_ms);
  hide();
  m_marquee_timer->stop();
  pump_pending_input();
  if (m_till_factory) {
    m_till = m_till_factory(*this);
    if (m_till) m_till->show();
  }
  m_connection->setText("连接状态：成功");
  m_services.status.connection_text = "连接状态：成功";
}

void LoginWindow::update_clock_and_network() {
  pump_pending_input();
  bool online = m_services.network.is_online();
  m_connection->setText(online ? kOnlineText : kOfflineText);
  m_services.status.connection_text = online ? kOnlineText : kOfflineText;
  m_services.status.online = online;
  QPalette pal = m_connection->palette();
  pal.setColor(QPalette::WindowText, online ? QColor(0, 0xFF, 0) : QColor(0xFF, 0, 0));
  m_connection->setPalette(pal);

  if (isHidden() && m_till) {
    if (m_offline) m_offline->setVisible(!online);
    m_till->set_cashier_controls_enabled(online);
  }
}

void LoginWindow::scroll_announcement() {
  if (m_marquee->x() + m_marquee->width() == 0) m_marquee->move(width(), m_marquee->y());
  m_marquee->move(m_marquee->x() - 1, m_marquee->y());
}

void LoginWindow::keep_databases_alive() {
  pump_pending_input();
  if (!m_services.network.is_online() || m_renewing) return;
  m_renewing = true;
  QPointer<LoginWindow> self(this);
  // The network work pool: the application waits for its workers before it
  // ends.
  network_work_pool().start([self, run_dir = m_services.session.run_dir,
                                        stop = m_renewal_stop] {
    auto renewed =
        std::make_shared<RenewedConnections>(open_renewed_connections(run_dir, *stop));
    QMetaObject::invokeMethod(
        qApp,
        [self, renewed] {
          // A window gone meanwhile leaves them unused: they close here.
          if (!self) return;
          self->m_renewing = false;
          put_renewed_connections(self->m_services.databases, std::move(*renewed));
          emit self->connections_renewed();
        },
        Qt::QueuedConnection);
  });
}

void LoginWindow::switch_database_server() {
  m_switch->setText(m_switch->isChecked() ? "本地" : "服务器");
  if (m_services.messages.ask("确定切换服务器吗？", kNoticeTitle, Buttons::YesNo, Icon::Question) !=
      answer::kYes)
    return;
  if (m_switch->isChecked()) {
    m_services.settings().set_remote_mode("假");
    write_file_atomically(m_services.session.file("ipconfig.txt"), "127.0.0.1");
    const LocalServerState state = local_server_state(m_services.processes, m_services.session.run_dir);
    if (state == LocalServerState::Absent) {
      start_local_server(m_services);
      Databases& databases = m_services.databases;
      PleaseWait wait(m_services.please_wait, databases);
      wait.run_serving_windows([&] {
        const std::string& run_dir = m_services.session.run_dir;
        databases.store_db.replace(connect_database(run_dir, false, DbTarget::Store));
        databases.lookup_db.replace(connect_database(run_dir, false, DbTarget::Store));
        databases.spare_db.replace(connect_database(run_dir, false, DbTarget::Store));
      });
    } else if (state == LocalServerState::PortTaken) {
      m_services.messages.tell(local_port_taken_text(m_services.session.run_dir), kNoticeTitle, Icon::Warning);
    }
    m_services.messages.tell("已切换到本地存储，点击确定后请勿操作，程序将自动重启！");
  } else {
    m_services.settings().set_remote_mode("真");
    // The address of the shop's remote database server (a setting of ours).
    std::string address = m_services.settings().remote_server_address();
    write_file_atomically(m_services.session.file("ipconfig.txt"), utf8_to_gbk(address).value_or(address));
    m_services.messages.tell("已切换到服务器，点击确定后请勿操作，程序将自动重启！");
  }
  restart_program(m_services.processes, 5);
}

void restart_program(Processes& processes, int delay_seconds) {
  if (delay_seconds <= 0) delay_seconds = 2;
  QString program = QCoreApplication::applicationFilePath();
  // The program is started again from where it was started; when its file
  // is gone the restart does not happen and the program keeps running.
  if (program.isEmpty() || !QFileInfo::exists(program)) return;
  // The path goes in as an argument, never into the script's text, so no
  // character of it can change what the shell runs.
  if (!processes.start_detached(
          "/bin/sh", {"-c", "sleep " + std::to_string(delay_seconds) + "; exec \"$0\"",
                      program.toStdString()}))
    return;
  processes.exit_now();
}

}  // namespace kasvel
