#pragma once
// What every web-user window (login, card binding, registration, consignee
// data) does first: its name, its fixed size, the common look, and, once it
// is shown, the web shop's connection opened afresh (its first read, before
// any the window sets), so a connection lost meanwhile does not stay lost.
// A failed connect keeps the connection there, and the window's statements
// then report their failure.

#include <QSize>

class QDialog;

namespace kasvel {

struct Services;

void begin_web_user_window(QDialog& window, Services& services, const char* object_name,
                           QSize size);

}  // namespace kasvel
