// The till keeps the keyboard after every window and dialog it opens. No
// window manager runs here: as on a kiosk till, nothing but the program gives
// the keyboard back to the till when a modal window closes. The program's own
// opener, message boxes and file dialogs run for real; each modal window is
// closed (a file dialog answered) as soon as it shows.

#include "cashier_fixture.h"
#include "cart_lines.h"
#include "till_probe.h"
#include "python_workbooks.h"
#include "qt_message_box.h"
#include "checkout_window_names.h"
#include "window_opener.h"

#include <QFileDialog>
#include <QJsonArray>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

namespace kasvel {
namespace {

using namespace test;

// Closes every modal dialog once it has shown; a file dialog asking for a
// file to open is answered with `answer`, every other dialog is cancelled.
class DialogCloser : public QObject {
 public:
  explicit DialogCloser(QString answer) : m_answer(std::move(answer)) {
    qApp->installEventFilter(this);
  }
  ~DialogCloser() override { qApp->removeEventFilter(this); }

  std::vector<std::string> closed;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (event->type() == QEvent::Show && dialog && dialog->isWindow() && dialog->isModal()) {
      QPointer<QDialog> open(dialog);
      QTimer::singleShot(0, this, [this, open] {
        if (!open || !open->isVisible()) return;
        closed.push_back(std::string(open->metaObject()->className()) + " " +
                         open->objectName().toStdString());
        auto* files = qobject_cast<QFileDialog*>(open.data());
        if (files && files->acceptMode() == QFileDialog::AcceptOpen) {
          files->selectFile(m_answer);
          static_cast<QDialog*>(files)->accept();  // QFileDialog::accept, by the base
        } else {
          open->reject();
        }
      });
    }
    return false;
  }

 private:
  QString m_answer;
};

class CashierFocusTest : public CashierFixture {
 protected:
  // The program's own services, with the test's session, databases and
  // devices.
  ExecOpener exec_opener;
  QtMessageBox real_messages;
  QtFileDialogs real_files;
  WindowRegistry real_windows{exec_opener};
  Services program{tsv.session, tsv.databases, real_messages, exec_opener, real_windows,
                   tsv.printer, tsv.clock,     tsv.processes, tsv.sound,   tsv.http,
                   tsv.network, real_files,    tsv.status,    tsv.toast,   tsv.please_wait,
                   tsv.keyboard, tsv.speech};
};

TEST_F(CashierFocusTest, EveryMenuEntryLeavesTheHotKeysWorking) {
  QTemporaryDir dir;
  const std::filesystem::path workbook = std::filesystem::path(dir.path().toStdString()) / "g.xlsx";
  write_xlsx_fixture(workbook, QJsonArray{QJsonArray{"条码"}, QJsonArray{"6901", "1", "可乐", "2"}});
  register_program_windows(real_windows, program);
  int payments = 0;
  real_windows.add(std::string(checkout_names::kPaymentWindow), [&](QWidget*) -> QDialog* {
    ++payments;
    return nullptr;
  });

  window = new CashierWindow(program);
  window->resize(1920, 1080);
  TillProbe::layout_cashier_window(*window);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window));

  DialogCloser closer(QString::fromStdString(workbook.string()));
  std::vector<QAction*> entries;
  for (QMenu* menu : window->findChildren<QMenu*>())
    for (QAction* a : menu->actions())
      if (!a->menu() && !a->isSeparator() && a->objectName() != "退出软件") entries.push_back(a);
  ASSERT_GT(entries.size(), 30u);
  for (QAction* entry : entries) {
    SCOPED_TRACE(entry->objectName().toStdString());
    entry->trigger();
    QApplication::processEvents();
    // Something to pay (holding the sale empties the cart).
    if (window->sale().line_count() == 0)
      test::put_lines(window->sale(), {{"1", "可乐", "3", "1", "1", "", "", "7", "10", "2", "0", ""}});
    EXPECT_TRUE(window->isActiveWindow());
    QWidget* keys = QApplication::focusWidget();
    const int before = payments;
    QTest::keyClick(keys ? keys : window.data(), Qt::Key_F12);
    EXPECT_EQ(payments, before + 1) << "F12 did nothing";
  }
  // The import's file dialog was answered and its window opened and closed.
  auto closed = [&](const char* what) {
    return std::count(closer.closed.begin(), closer.closed.end(), what);
  };
  EXPECT_EQ(closed("QFileDialog QFileDialog"), 1);
  EXPECT_EQ(closed("QDialog ProductImportWindow"), 1);
}

}  // namespace
}  // namespace kasvel
