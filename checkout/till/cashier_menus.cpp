// The till's navigation: pop-up menus raised by the labels of the top strip,
// built from the entries the program registered, and the picture buttons and
// pictures that open other windows.

#include "administrator_allowed.h"
#include "cashier_window.h"
#include "delivery_slip.h"
#include "line_edit_window.h"
#include "menu_entry.h"
#include "qt_text.h"
#include "till_window_names.h"
#include "uniform_discount_window.h"
#include "text_box.h"
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>

#include <functional>

namespace kasvel {
namespace {

// Label of the top strip → the menu it pops up.
constexpr std::pair<const char*, const char*> kMenuLabels[] = {
    {"透明标签110", "会员管理"}, {"透明标签111", "员工管理"}, {"透明标签16", "活动管理"},
    {"透明标签112", "商品管理"}, {"透明标签114", "销售查询"}, {"透明标签115", "A4打印管理"},
    {"透明标签215", "系统设置"}, {"透明标签113", "同步订单st"}};
// The menu the side bar's panel pops up for its list.
constexpr const char* kPanelListMenu = "跨境购物窗";

// Lays the entries (in the order they stand) into `top`: a separator between
// two groups, a submenu where its first entry stands.
void lay_out_menu(QMenu& top, const std::vector<MenuEntry>& entries,
                  const std::function<void(QAction&, const MenuEntry&)>& connect_entry) {
  const MenuEntry* previous = nullptr;
  for (const MenuEntry& e : entries) {
    if (previous && previous->at.group != e.at.group) top.addSeparator();
    previous = &e;
    QMenu* parent = &top;
    if (!e.at.submenu.empty()) {
      const QString submenu = qs(e.at.submenu);
      parent = top.findChild<QMenu*>(submenu, Qt::FindDirectChildrenOnly);
      if (!parent) {
        parent = top.addMenu(submenu);
        parent->setObjectName(submenu);
      }
    }
    const QString text = qs(e.caption);
    // The grave accent some entries carry in their name is not shown.
    const QString shown = text.startsWith('`') ? text.mid(1) : text;
    QAction* action =
        parent->addAction(e.shortcut.empty() ? shown : shown + '\t' + qs(e.shortcut));
    action->setObjectName(text);
    action->setVisible(!e.hidden);
    if (e.does.action != MenuAction::None) connect_entry(*action, e);
  }
}

}  // namespace

bool CashierWindow::open_window(std::string_view name, bool admin) {
  if (admin && !administrator_allowed(m_services)) return false;
  return m_services.windows.open(name, this);
}

void CashierWindow::open_about_window() {
  open_window(till_windows::kAboutWindow);
  // The cashier goes on scanning once the about window is closed.
  focus_barcode_box();
}

QMenu* CashierWindow::menu(const QString& name) const {
  for (QMenu* m : m_menus)
    if (m->objectName() == name) return m;
  return nullptr;
}

void CashierWindow::create_menus() {
  std::vector<const char*> names;
  for (const auto& [label, menu_name] : kMenuLabels) names.push_back(menu_name);
  names.push_back(kPanelListMenu);
  auto connect_entry = [this](QAction& action, const MenuEntry& e) {
    connect(&action, &QAction::triggered, this, [this, e] { choose_menu_entry(e); });
  };
  for (const char* name : names) {
    const QString text = QString::fromUtf8(name);
    auto* top = new QMenu(text, this);
    top->setObjectName(text);
    m_menus.push_back(top);
    lay_out_menu(*top, m_services.windows.menu_entries(name), connect_entry);
  }
}

void CashierWindow::choose_menu_entry(const MenuEntry& entry) {
  if (entry.administrator && !administrator_allowed(m_services)) return;
  const std::string& target = entry.does.target;
  switch (entry.does.action) {
    case MenuAction::OpenWindow:
      m_services.windows.open(target, this);
      if (entry.refocus_host) focus_barcode_box();
      break;
    case MenuAction::ShowWindow:
      m_services.windows.show(target, this);
      break;
    case MenuAction::HostStep:
      run_till_step(target);
      break;
    case MenuAction::Notice:
      m_services.toast.show(target);
      break;
    case MenuAction::None:
      break;
  }
}

void CashierWindow::run_till_step(std::string_view step) {
  if (step == till_steps::kHoldCart)
    hold_cart();
  else if (step == till_steps::kOnlinePaidSlip)
    print_delivery_slip(true);
  else if (step == till_steps::kCashOnDeliverySlip)
    print_delivery_slip(false);
  else if (step == till_steps::kExitProgram)
    exit_program();
}

void CashierWindow::print_delivery_slip(bool online_paid) {
  kasvel::print_delivery_slip(*this, online_paid);
}

void CashierWindow::open_line_edit() {
  const int selected = selected_cart_line();
  if (selected < 0 || m_sale.lines()[static_cast<std::size_t>(selected)].barcode.empty()) return;
  LineEditWindow window(*this, selected);
  m_services.opener.open_modal(window);
}

void CashierWindow::open_uniform_discount() {
  UniformDiscountWindow window(*this);
  m_services.opener.open_modal(window);
}

bool CashierWindow::eventFilter(QObject* watched, QEvent* event) {
  const QString name = watched->objectName();
  if (watched == m_card && event->type() == QEvent::FocusIn) {
    // The card box only receives numbers from the member window; the cashier
    // keeps scanning.
    m_barcode->setFocus();
    return false;
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_barcode) recall_last_entry(key->key());
    if (watched == m_cart && !key->text().isEmpty() && key->text().at(0).isPrint()) {
      // A scan that starts while the cart has the focus lands in the barcode
      // box, first character included.
      m_barcode->setFocus();
      m_barcode->insert(key->text());
      return true;
    }
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool inside = widget && widget->rect().contains(mouse->position().toPoint());
    if (mouse->button() == Qt::LeftButton && inside) {
      for (const auto& [label, menu_name] : kMenuLabels) {
        if (name == label) {
          if (QMenu* m = menu(menu_name)) m->popup(mouse->globalPosition().toPoint());
          return true;
        }
      }
      if (name == "图片框7") {
        open_about_window();
        return true;
      }
    }
  }
  if (event->type() == QEvent::MouseButtonPress && (name == "图片框5" || name == "透明标签3")) {
    if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      settle_sale();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kasvel
