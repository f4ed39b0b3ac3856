#pragma once
// What the window benchmarks hold the till against on screen: a plain
// window with Qt's own list and labels where the till has its cart and its
// labels (same place, size, font, columns), and the means to know when a
// widget has drawn. The till's controls are found by their names: the bench
// has to know when they are on screen, which no value of the till tells.

#include "cart.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QTreeView>
#include <QTreeWidget>
#include <QWidget>

namespace kasvel::bench {

inline QTreeView* till_cart(QWidget* till) { return till->findChild<QTreeView*>("超级列表框1"); }

// Brings a top-level window to the top and lets it draw there, outside the
// clock, until the X server has taken all it was sent: what it still copies
// from earlier drawing must not fall on the next measurement.
inline void on_top(QWidget* window) {
  window->raise();
  window->activateWindow();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  QGuiApplication::sync();
  QCoreApplication::processEvents();
}

// Tells when a widget has painted since it was last reset.
class WidgetPaintWatcher : public QObject {
 public:
  explicit WidgetPaintWatcher(QWidget* widget) { widget->installEventFilter(this); }
  void reset() { m_painted = false; }
  void wait_until_drawn() {
    for (int spins = 0; spins < 100000 && !m_painted; ++spins)
      QCoreApplication::processEvents(QEventLoop::AllEvents);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) m_painted = true;
    return false;
  }

 private:
  bool m_painted = false;
};

// A frameless window over the till's place with a plain list like its cart.
inline QTreeWidget* make_plain_cart(QWidget* till) {
  QTreeView* cart = till_cart(till);
  auto* window = new QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint);
  window->setGeometry(till->geometry());
  auto* list = new QTreeWidget(window);
  list->setGeometry(cart->geometry());
  list->setFont(cart->font());
  list->setColumnCount(kCartColumns);
  QStringList titles;
  for (int c = 0; c < kCartColumns; ++c)
    titles << cart->model()->headerData(c, Qt::Horizontal).toString();
  list->setHeaderLabels(titles);
  list->setRootIsDecorated(false);
  list->setUniformRowHeights(true);
  for (int c = 0; c < kCartColumns; ++c) {
    list->setColumnHidden(c, cart->isColumnHidden(c));
    list->setColumnWidth(c, cart->columnWidth(c));
  }
  return list;
}

// A plain label in the plain window, where the till's label `name` is.
inline QLabel* plain_label_like(QWidget* till, QWidget* plain_window, const char* name) {
  auto* original = till->findChild<QLabel*>(name);
  auto* label = new QLabel(plain_window);
  label->setGeometry(QRect(original->mapTo(till, QPoint(0, 0)), original->size()));
  label->setFont(original->font());
  label->setAlignment(original->alignment());
  label->setText(original->text());
  return label;
}

}  // namespace kasvel::bench
