#pragma once
// Adds a supplier name. Opened from the new-product window, whose supplier
// box it refills; it closes itself after a successful add.

#include "services.h"

#include <QDialog>

namespace kasvel {

class TextBox;

class SupplierWindow : public QDialog {
  Q_OBJECT

 public:
  explicit SupplierWindow(Services& services, QWidget* parent = nullptr);

  void add_supplier();

 signals:
  // A supplier was added: the goods windows refill their supplier boxes.
  void supplier_added();

 private:
  Services& m_services;
  TextBox* m_name = nullptr;
  bool m_busy = false;
};

}  // namespace kasvel
