#include "web_user_window_setup.h"

#include "services.h"

#include <QDialog>

namespace kasvel {

void begin_web_user_window(QDialog& window, Services& services, const char* object_name,
                           QSize size) {
  window.setObjectName(QString::fromUtf8(object_name));
  window.setFixedSize(size);
  window.setStyleSheet("QLabel, QLineEdit, QComboBox, QPushButton { font-size: 15px; }");
  services.databases.shop_db.renew(connect_database(
      services.session.run_dir, services.settings().remote_mode(), DbTarget::Shop));
}

}  // namespace kasvel
