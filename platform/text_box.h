#pragma once
// An edit box whose text-changed handlers run exactly once for every change,
// whether the user typed it or a routine set it, and also when a routine sets
// the same text again. A plain line edit signals only real changes, and only
// after the fact for some setters; the windows rely on their handlers running
// at once, before the routine that set the text goes on.

#include <QLineEdit>

namespace kasvel {

class TextBox : public QLineEdit {
  Q_OBJECT

 public:
  explicit TextBox(QWidget* parent = nullptr);
  TextBox(const QString& object_name, QWidget* parent);

  // Sets the text and runs the handlers of `changed` before returning.
  void set_text(const QString& text);
  void set_text(const std::string& utf8) { set_text(QString::fromStdString(utf8)); }
  void set_text(const char* utf8) { set_text(QString::fromUtf8(utf8)); }
  std::string text_utf8() const { return text().toStdString(); }

 signals:
  // Raised once per change: typed by the user or set through set_text.
  void changed(const QString& text);
};

// set_text on a TextBox; a plain QLineEdit gets setText (its own signals).
void set_text(QLineEdit* box, const QString& text);

}  // namespace kasvel
