#include "text_box.h"

namespace kasvel {

TextBox::TextBox(QWidget* parent) : QLineEdit(parent) {
  // Typing, pasting, undo and redo come through textEdited; programmatic
  // changes come only through set_text.
  connect(this, &QLineEdit::textEdited, this, [this](const QString& t) { emit changed(t); });
}

TextBox::TextBox(const QString& object_name, QWidget* parent) : TextBox(parent) {
  setObjectName(object_name);
}

void TextBox::set_text(const QString& text) {
  setText(text);
  emit changed(text);
}

void set_text(QLineEdit* box, const QString& text) {
  if (auto* t = qobject_cast<TextBox*>(box))
    t->set_text(text);
  else
    box->setText(text);
}

}  // namespace kasvel
