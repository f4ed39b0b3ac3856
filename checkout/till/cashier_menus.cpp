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
#include "till_menu_entries.h"
#include "window_registry.h"
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>

#include <functional>
#include <map>
#include <string>

namespace kasvel {
namespace {

// The menu the side bar's panel pops up for its list.
constexpr const char* kPanelListMenu = "跨境购物窗";

// Lays the entries (in the order they stand) into `top`: a separator between
// two groups, a submenu where its first entry stands.
void lay_out_menu(QMenu& top, const std::vector<MenuEntry>& entries,
                  const std::function<void(QAction&, const MenuEntry&)>& connect_entry) {
  const MenuEntry* previous = nullptr;
  // The submenus made so far, by the caption the entries give.
  std::map<std::string, QMenu*> submenus;
  for (const MenuEntry& e : entries) {
    if (previous && previous->at.group != e.at.group) top.addSeparator();
    previous = &e;
    QMenu* parent = &top;
    if (!e.at.submenu.empty()) {
      QMenu*& submenu = submenus[e.at.submenu];
      if (!submenu) {
        submenu = top.addMenu(qs(e.at.submenu));
        submenu->setObjectName(qs(e.at.submenu));
      }
      parent = submenu;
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

QMenu* CashierWindow::create_menu(const char* name) {
  auto connect_entry = [this](QAction& action, const MenuEntry& e) {
    // An entry of the till's own that points at no step is shown as one
    // that cannot be chosen, rather than one that silently does nothing.
    if (e.does.action == MenuAction::HostStep && !e.does.step) {
      action.setEnabled(false);
      return;
    }
    connect(&action, &QAction::triggered, this, [this, e] { choose_menu_entry(e); });
  };
  const QString text = QString::fromUtf8(name);
  auto* top = new QMenu(text, this);
  top->setObjectName(text);
  lay_out_menu(*top, m_services.windows.menu_entries(name), connect_entry);
  return top;
}

void CashierWindow::create_menus() {
  for (MenuLabel& l : m_menu_labels) l.menu = create_menu(l.menu_name);
  QMenu* panel_list = create_menu(kPanelListMenu);
  if (m_cross_border) m_cross_border->take_list_menu(*panel_list);
}

const std::vector<MenuEntry>& CashierWindow::till_menu_entries() {
  static const HostStep hold_cart{&CashierWindow::hold_cart};
  static const HostStep online_paid_slip{&CashierWindow::print_online_paid_slip};
  static const HostStep cash_on_delivery_slip{&CashierWindow::print_cash_on_delivery_slip};
  static const HostStep exit_program{&CashierWindow::exit_program};
  static const std::vector<MenuEntry> entries = {
      {.at = {"会员管理", 1, 50, "-其他"},
       .caption = "商品挂单",
       .does = runs_host_step(hold_cart),
       .shortcut = "F6"},
      {{"A4打印管理", 1, 10, "-送货单打印"}, "线上支付", runs_host_step(online_paid_slip)},
      {{"A4打印管理", 1, 20, "-送货单打印"}, "货到付款", runs_host_step(cash_on_delivery_slip)},
      {{"系统设置", 1, 50}, "退出软件", runs_host_step(exit_program)},
  };
  return entries;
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
      if (entry.does.step) (this->*entry.does.step->run)();
      break;
    case MenuAction::Notice:
      m_services.toast.show(target);
      break;
    case MenuAction::None:
      break;
  }
}

void register_till_menu_entries(WindowRegistry& windows) {
  std::vector<MenuEntry> entries = CashierWindow::till_menu_entries();
  // The promotions: coupons are announced, the rest not shown.
  entries.insert(entries.end(),
                 {{{"活动管理", 1, 10}, "优惠卷管理", tells("尚未开放")},
                  {.at = {"活动管理", 1, 20}, .caption = "说口令管理", .hidden = true},
                  {.at = {"活动管理", 1, 30}, .caption = "抽奖管理", .hidden = true}});
  windows.add_menu_entries(entries);
}

void CashierWindow::print_delivery_slip(bool online_paid) {
  kasvel::print_delivery_slip(*this, online_paid);
}

void CashierWindow::print_online_paid_slip() { print_delivery_slip(true); }

void CashierWindow::print_cash_on_delivery_slip() { print_delivery_slip(false); }

void CashierWindow::open_line_edit() {
  const int selected = selected_cart_line();
  if (selected < 0 || m_sale.lines()[static_cast<std::size_t>(selected)].barcode.empty()) return;
  LineEditWindow window(*this, selected);
  m_services.opener.open_modal(window);
}

void CashierWindow::open_uniform_discount() {
  {
    UniformDiscountWindow window(*this);
    m_services.opener.open_modal(window);
  }
  // However the window closed, the cart is priced again once, then the
  // barcode box has the keyboard and the display is told, once.
  recalculate_cart();
}

bool CashierWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_card && event->type() == QEvent::FocusIn) {
    // The card box only receives numbers from the member window; the cashier
    // keeps scanning.
    give_keys_to_entry();
    return false;
  }
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == m_barcode) recall_last_entry(key->key());
    // A scan that starts while the cart has the focus lands in the barcode
    // box, first character included.
    if (watched == m_cart && begin_entry_with(*key)) return true;
  }
  if (event->type() == QEvent::MouseButtonRelease) {
    auto* mouse = static_cast<QMouseEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    const bool inside = widget && widget->rect().contains(mouse->position().toPoint());
    if (mouse->button() == Qt::LeftButton && inside) {
      for (const MenuLabel& l : m_menu_labels) {
        if (watched == l.label) {
          if (l.menu) l.menu->popup(mouse->globalPosition().toPoint());
          return true;
        }
      }
      if (watched == m_logo) {
        open_about_window();
        return true;
      }
    }
  }
  if (event->type() == QEvent::MouseButtonPress && (watched == m_settle_area || watched == m_total)) {
    if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      settle_sale();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kasvel
