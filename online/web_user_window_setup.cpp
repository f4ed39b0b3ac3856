#include "web_user_window_setup.h"

#include "first_read.h"
#include "services.h"
#include "shop_connection.h"

#include <QDialog>

namespace kasvel {

void begin_web_user_window(QDialog& window, Services& services, const char* object_name,
                           QSize size) {
  window.setObjectName(QString::fromUtf8(object_name));
  window.setFixedSize(size);
  window.setStyleSheet("QLabel, QLineEdit, QComboBox, QPushButton { font-size: 15px; }");
  // Not in the constructor: the connect may wait on the network, and the
  // window is on screen first.
  read_once_shown(window, [&services] { renew_shop_connection(services); });
}

}  // namespace kasvel
