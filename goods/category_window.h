#pragma once
// Goods categories: add a name, list them, delete the ticked ones. Opened
// from the new-product window, whose category box it refills after an add.

#include "services.h"

#include <QDialog>

class QCheckBox;
class QMenu;
class QTreeWidget;

namespace kasvel {

class TextBox;

class CategoryWindow : public QDialog {
  Q_OBJECT

 public:
  explicit CategoryWindow(Services& services, QWidget* parent = nullptr);

  // Handlers (public so the opener and tests reach them).
  void reload_category_list();
  void add_category();
  void delete_ticked_categories();
  void tick_all();
  void invert_ticks();
  void untick_all();

 signals:
  // A category was added: the goods windows refill their category boxes.
  void category_added();

 private:
  Services& m_services;
  void create_controls();
  void show_list_menu(const QPoint& at);

  TextBox* m_name = nullptr;
  QTreeWidget* m_list = nullptr;
  QMenu* m_menu = nullptr;
  QCheckBox* m_all = nullptr;
  bool m_busy = false;
};

}  // namespace kasvel
