/*
 * The updater's window builds a fixed form, reads the installed and offered versions and the GBK
 * notes, and runs run_update on a QThread when the update button is pressed. The worker reaches
 * the widgets only through queued invokeMethod calls that a QPointer guards, so widgets change on
 * the GUI thread alone and reports for a deleted window are dropped. A non-null m_worker marks a
 * running update. finish_update clears it on QThread::finished, and stop_download clears it on
 * cancel, close or destruction, after setting m_stop. The worker writes m_outcome, and the window
 * reads it only after wait().
 */
#include "updater_window.h"

#include "gbk.h"
#include "numbers.h"
#include "qt_text.h"
#include "run_directory.h"
#include "texts.h"
#include "shop_settings.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMessageBox>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QThread>
#include <QTimer>

namespace kasvel {
namespace {

// Rules pick controls by object name, so renaming a control in create_controls changes its look;
// the red bold rule covers the two version labels.
constexpr const char* kStyle = R"(
#UpdaterWindow { background: #f5f8fc; }
QPushButton { font-size: 14px; color: #1f4e79; background: #ffffff;
              border: 1px solid #9db7d3; border-radius: 4px; }
QPushButton:disabled { color: #8a9bb0; background: #eef2f7; }
#按钮EX1 { font-size: 20px; color: #ffffff; background: #2b7bd6; border: none; }
#按钮EX1:disabled { background: #8fb6e3; color: #f0f4f9; }
QLabel { font-size: 14px; color: #333333; }
#标签EX4, #标签EX3 { color: #c0392b; font-weight: bold; }
#标签EX5 { font-size: 12px; color: #555555; }
QProgressBar { border: none; background: #dde6f0; }
QProgressBar::chunk { background: #2ecc71; }
)";

// A diagonal blue gradient with two centred white lines: the title at 40 px bold in the band y
// 40..100, the subtitle at 18 px in y 110..150.
QPixmap banner_picture(int width, int height) {
  QPixmap picture(width, height);
  QPainter p(&picture);
  QLinearGradient shade(0, 0, width, height);
  shade.setColorAt(0, QColor(0x1d, 0x5f, 0xb4));
  shade.setColorAt(1, QColor(0x39, 0xa0, 0xe8));
  p.fillRect(picture.rect(), shade);
  p.setPen(Qt::white);
  QFont f = p.font();
  f.setPixelSize(40);
  f.setBold(true);
  p.setFont(f);
  p.drawText(QRect(0, 40, width, 60), Qt::AlignCenter, "收银系统  在线升级");
  f.setPixelSize(18);
  f.setBold(false);
  p.setFont(f);
  p.drawText(QRect(0, 110, width, 40), Qt::AlignCenter, "下载新版本，校验后自动安装并重新启动收银程序");
  return picture;
}

QLabel* make_label(const char* name, const QString& text, QWidget* parent, QRect place) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromUtf8(name));
  label->setGeometry(place);
  return label;
}

QPushButton* make_button(const char* name, const QString& text, QWidget* parent, QRect place) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromUtf8(name));
  button->setGeometry(place);
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// "12.5" for 12800 bytes: kilobytes to two decimals, trailing zeros dropped.
std::string kilobytes(std::int64_t bytes) {
  // Example: 12800 / 1024 = 12.5, shown as "12.5"; 1000 bytes gives 0.9765..., rounded to 0.98.
  return number_text(round_half_away(static_cast<double>(bytes) / 1024.0, 2));
}

}  // namespace

UpdaterWindow::UpdaterWindow(UpdaterServices services, std::filesystem::path run_dir,
                             QWidget* parent)
    : QWidget(parent, Qt::Window), m_services(services), m_run_dir(std::move(run_dir)) {
  setObjectName("UpdaterWindow");
  // Every control in create_controls is placed absolutely within this fixed 661×366 area.
  setFixedSize(661, 366);
  setWindowTitle("收银系统在线升级");
  setStyleSheet(kStyle);
  create_controls();
}

// Joins a running worker before the members go, so run_update never writes m_outcome of a
// destroyed window; this blocks until run_update next checks m_stop.
UpdaterWindow::~UpdaterWindow() { stop_download(); }

void UpdaterWindow::create_controls() {
  m_banner = make_label("图片框EX1", {}, this, {0, 0, 664, 192});
  m_banner->setPixmap(banner_picture(664, 192));

  m_progress = new QProgressBar(this);
  m_progress->setObjectName("进度条EX1");
  m_progress->setGeometry(0, 192, 661, 10);
  // A range of 0..10000 holds hundredths of a percent; show_download_progress scales its counts to
  // it.
  m_progress->setRange(0, 10000);
  m_progress->setValue(0);
  m_progress->setTextVisible(false);

  m_update = make_button("按钮EX1", "确定更新", this, {192, 224, 408, 56});
  m_backup = make_button("按钮EX4", "备用下载", this, {72, 224, 112, 24});
  m_cancel = make_button("按钮EX3", "取消返回", this, {72, 258, 112, 24});
  connect(m_update, &QPushButton::clicked, this, &UpdaterWindow::start_update);
  connect(m_backup, &QPushButton::clicked, this, &UpdaterWindow::open_backup_page);
  connect(m_cancel, &QPushButton::clicked, this, &UpdaterWindow::cancel_update);

  make_label("标签EX1", "本地软件版本：", this, {128, 320, 120, 22});
  m_local_version = make_label("标签EX4", {}, this, {248, 320, 88, 22});
  make_label("标签EX2", "服务器软件版本：", this, {336, 320, 112, 22});
  m_server_version = make_label("标签EX3", {}, this, {448, 320, 150, 22});
  // The progress text grows to the left from the window's right edge.
  m_state = make_label("标签EX5", "升级状态", this, {200, 344, 453, 20});
  m_state->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  // Below the visible area, as the form has them: the notes box and
  // controls that take no part in the update.
  m_notes = new QPlainTextEdit(this);
  m_notes->setObjectName("编辑框EX1");
  m_notes->setGeometry(624, 376, 200, 100);
  m_notes->setReadOnly(true);
  QPushButton* second_cancel = make_button("按钮EX2", "取消返回", this, {72, 400, 112, 24});
  connect(second_cancel, &QPushButton::clicked, this, &UpdaterWindow::cancel_update);
  auto* plain_progress = new QProgressBar(this);
  plain_progress->setGeometry(0, 440, 661, 10);
  make_label({}, "正在初始化程序，请稍等！", this, {0, 460, 300, 20});
  make_label({}, "收银管理系统", this, {0, 490, 300, 20});
}

void UpdaterWindow::load_update_info() {
  // Disabled while the blocking requests run, so start_update cannot compare versions not yet
  // read.
  m_update->setEnabled(false);
  m_update->setText("正在拉取更新信息......");
  m_installed_version = read_whole_text(m_run_dir / "renewo.txt");
  m_local_version->setText(qs(m_installed_version));

  const QByteArray page = m_services.http.get(qs(ShopSettings(m_run_dir).announcement_page()));
  // The page bytes are decoded as UTF-8 before the version is cut out of them.
  const std::string text = QString::fromUtf8(page).toStdString();
  m_offered_version = text_between(text, "当前服务器版本：", "-");
  m_server_version->setText(qs(m_offered_version));

  // The notes file is GBK, the shop computers' code page.
  const QByteArray notes = m_services.http.get(qs(ShopSettings(m_run_dir).update_notes_page()));
  m_notes->setPlainText(qs(gbk_to_utf8(std::string_view(notes.constData(), notes.size()))));

  m_update->setEnabled(true);
  m_update->setText("确定更新");
}

void UpdaterWindow::show_no_update_notice() {
  auto* box = new QMessageBox(QMessageBox::Warning, "告警 :", "程序没有更新文件，请稍后尝试！",
                              QMessageBox::NoButton, this);
  box->setObjectName("告警");
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setModal(false);
  box->show();
  // The notice is non-modal and deleted on close, so it vanishes by itself after 2 s; the timer is
  // bound to the box, so closing the box early also drops the timer.
  QTimer::singleShot(2000, box, &QMessageBox::close);
}

void UpdaterWindow::start_update() {
  if (update_running()) return;
  // A plain string comparison: any difference, older or newer, starts an update; equal strings,
  // two empty ones included, only show the notice.
  if (m_installed_version == m_offered_version) {
    show_no_update_notice();
    return;
  }
  m_update->setEnabled(false);
  m_backup->hide();
  m_cancel->hide();
  m_update->setText("正在更新中，请稍候......");

  UpdateJob job;
  job.run_dir = m_run_dir;
  job.address_file_url = qs(ShopSettings(m_run_dir).update_address_file());
  job.public_key_text = ShopSettings(m_run_dir).update_public_key();
  job.end_grace_ms = m_end_grace_ms;
  // Reset before each run, since an earlier cancel left it true.
  m_stop = false;
  // The queued lambdas check this pointer on the GUI thread, so progress that arrives after the
  // window is deleted is dropped.
  QPointer<UpdaterWindow> self(this);
  UpdateReport report;
  report.progress = [self](const DownloadProgress& p) {
    QMetaObject::invokeMethod(self, [self, p] {
      if (self) self->show_download_progress(p);
    }, Qt::QueuedConnection);
  };
  report.stage = [self](const std::string& caption) {
    const QString text = qs(caption);
    QMetaObject::invokeMethod(self, [self, text] {
      if (self) self->show_stage(text);
    }, Qt::QueuedConnection);
  };
  Processes& processes = m_services.processes;
  // The worker captures this and writes m_outcome directly; finish_update reads it only after
  // wait(), which orders the write before the read.
  m_worker = QThread::create([this, job, report, &processes] {
    m_outcome = run_update(job, processes, m_stop, report);
  });
  // finished is delivered to this window's thread, so finish_update runs on the GUI thread.
  connect(m_worker, &QThread::finished, this, &UpdaterWindow::finish_update);
  m_worker->start();
}

bool UpdaterWindow::update_running() const { return m_worker != nullptr; }

void UpdaterWindow::show_download_progress(const DownloadProgress& progress) {
  m_state->setText(qs("  文件大小:" + kilobytes(progress.total) + "KB  已下载:" +
                      kilobytes(progress.count) + "KB  "));
  int position = 0;
  if (progress.total > 0)
    position = static_cast<int>(std::min<std::int64_t>(progress.count * 10000 / progress.total, 10000));
  m_progress->setValue(position);
  m_update->setEnabled(false);
  m_backup->hide();
  m_cancel->hide();
}

void UpdaterWindow::show_stage(const QString& caption) { m_update->setText(caption); }

void UpdaterWindow::finish_update() {
  // The guard covers the case where stop_download has already cleared m_worker before the queued
  // finished arrives.
  if (!m_worker) return;
  m_worker->wait();
  // deleteLater lets the delivery of the finished signal that called this slot complete before the
  // thread object goes.
  m_worker->deleteLater();
  m_worker = nullptr;
  const UpdateOutcome outcome = m_outcome;
  switch (outcome.result) {
    // Nothing is shown for a cancelled run.
    case UpdateOutcome::Result::Cancelled:
      break;
    case UpdateOutcome::Result::Installed:
      m_update->setText("解压完成，正在运行主程序...");
      // After the delay the new till starts and the window closes.
      QTimer::singleShot(m_restart_delay_ms, this, &UpdaterWindow::restart_program);
      break;
    case UpdateOutcome::Result::Failed: {
      // A download that can be tried again may be; an archive that does not
      // unpack needs the maker or the backup download.
      const bool again = outcome.remedy == UpdateOutcome::Remedy::TryAgain;
      m_update->setText(again ? "更新失败，请重新更新！" : "解压失败，请手动更新！");
      // With Remedy ByHand the update button stays disabled, and only cancel and the backup page
      // remain.
      m_update->setEnabled(again);
      m_cancel->show();
      m_backup->show();
      // The till ended for the update runs again on the old release.
      if (outcome.restart_old_till)
        m_services.processes.start_detached((m_run_dir / "kasvel").string(), {});
      if (!outcome.message.empty()) m_services.messages.tell(outcome.message);
      break;
    }
  }
  // Emitted for each outcome that reaches here, after buttons and messages are set; it is not
  // emitted once stop_download has cleared the worker.
  emit update_finished();
}

void UpdaterWindow::restart_program() {
  // The till is started detached, so it is not bound to the updater's process, which closes next.
  m_services.processes.start_detached((m_run_dir / "kasvel").string(), {});
  close();
}

void UpdaterWindow::open_backup_page() {
  m_services.processes.open_document(ShopSettings(m_run_dir).backup_download_page());
}

void UpdaterWindow::stop_download() {
  if (!m_worker) return;
  // The flag comes first, then the wait: run_update checks the flag between steps, so the wait
  // lasts until its next check.
  m_stop = true;
  m_worker->wait();
  // A plain delete works here because the thread has ended; the queued finished call then finds
  // m_worker null and returns.
  delete m_worker;
  m_worker = nullptr;
}

void UpdaterWindow::cancel_update() {
  stop_download();
  close();
}

// Closing the window by any route stops a running update first.
void UpdaterWindow::closeEvent(QCloseEvent* event) {
  stop_download();
  QWidget::closeEvent(event);
}

}  // namespace kasvel
