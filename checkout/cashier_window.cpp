/*
 * Builds the till as a frameless, maximised top-level window titled from the "Name" setting, with
 * one centred label naming the current cashier.
 */
#include "cashier_window.h"

#include "login_window.h"
#include "settings.h"

#include <QLabel>
#include <QVBoxLayout>

namespace kasvel {

CashierWindow::CashierWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
  setObjectName("CashierWindow");
  // Closing the window also deletes it.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle(QString::fromStdString(read_setting("Name")) + "   收银台");
  auto* layout = new QVBoxLayout(this);
  auto* welcome = new QLabel(QString::fromStdString("收银员：" + current_cashier()), this);
  welcome->setAlignment(Qt::AlignCenter);
  layout->addWidget(welcome);
  setWindowState(Qt::WindowMaximized);
}

}  // namespace kasvel
