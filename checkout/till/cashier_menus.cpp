// The till's navigation: pop-up menus raised by the labels of the top strip,
// and the picture buttons and pictures that open other windows.

#include "administrator_allowed.h"
#include "cashier_window.h"
#include "delivery_slip.h"
#include "line_edit_window.h"
#include "uniform_discount_window.h"
#include "event_pump.h"
#include "text_box.h"
#include "window_names.h"
#include <QLabel>
#include <QMenu>
#include <QTreeWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>

#include <functional>
#include <map>

namespace kasvel {
namespace {

// One record of a menu: level 0 is a menu (never shown as a bar, only popped
// up), 1 an item or submenu of it, 2 an item of a submenu. "-" alone is a
// separator; a level-1 text starting with "-" followed by level-2 records is
// a submenu captioned with that text.
struct MenuRecord {
  int level;
  const char* text;
  bool hidden = false;
  const char* shortcut = nullptr;
};

constexpr MenuRecord kMenus[] = {
    {0, "会员管理"},
    {1, "-管理"},
    {2, "注册新会员"},
    {2, "管理会员"},
    {2, "定时提醒"},
    {2, "查询充值记录"},
    {1, "-其他"},
    {2, "商品挂单", false, "F6"},
    {2, "快递100查询"},
    {1, "-"},
    {1, "输入会员卡", false, "F2"},
    {0, "员工管理"},
    {1, "注册新员工"},
    {1, "-"},
    {1, "-管理员工"},
    {2, "员工总管理"},
    {2, "员工业绩"},
    {0, "活动管理"},
    {1, "优惠卷管理"},
    {1, "说口令管理", true},
    {1, "抽奖管理", true},
    {0, "商品管理"},
    {1, "录入产品"},
    {1, "-"},
    {1, "-管理商品"},
    {2, "管理产品"},
    {2, "编辑单个产品"},
    {1, "-"},
    {1, "-批量导入事件"},
    {2, "批量导入产品excel"},
    {1, "-批量导出事件"},
    {2, "批量导出条码一维图"},
    {2, "批量导出产品excel"},
    {1, "-"},
    {1, "产品标签打印"},
    {0, "销售查询"},
    {1, "-查询"},
    {2, "当日销售"},
    {2, "查询指定销售"},
    {2, "销售总计", true},
    {2, "日期段查询"},
    {1, "-导出"},
    {2, "导出销售数据"},
    {1, "-"},
    {1, "利润计算"},
    {1, "销售单查询"},
    {1, "销售排行榜", true},
    {0, "A4打印管理"},
    {1, "-送货单打印"},
    {2, "线上支付"},
    {2, "货到付款"},
    {1, "-销售窗口"},
    {2, "打印销售单"},
    {1, "-"},
    {1, "快递单打印"},
    {0, "系统设置"},
    {1, "设置"},
    {1, "帮助"},
    {1, "关于"},
    {1, "更新内容"},
    {1, "退出软件"},
    {0, "同步订单st"},
    {1, "同步数据对接"},
    {1, "同步查询接口"},
    // Raised by the cross-border panel's cart.
    {0, "跨境购物窗"},
    {1, "`编辑商品"},
    {1, "`删除商品"},
    {1, "`清空购物车"},
};

// Menu item → window opened, and whether only the administrator may.
struct WindowEntry {
  const char* item;
  std::string_view window;
  bool admin;
};

namespace names = window_names;
constexpr WindowEntry kWindowEntries[] = {
    {"注册新会员", names::kNewMemberWindow, false},
    {"管理会员", names::kMemberManagerWindow, true},
    {"定时提醒", names::kReminderListWindow, false},
    {"查询充值记录", names::kRechargeRecordsWindow, true},
    {"快递100查询", names::kParcelTrackingWindow, false},
    {"输入会员卡", names::kMemberServiceWindow, false},
    // Open to every role: the window itself lets only an administrator give
    // the administrator's rights.
    {"注册新员工", names::kNewStaffWindow, false},
    {"员工总管理", names::kStaffListWindow, true},
    {"员工业绩", names::kStaffPerformanceWindow, true},
    {"录入产品", names::kNewProductWindow, false},
    {"管理产品", names::kProductManagerWindow, true},
    {"编辑单个产品", names::kProductEditWindow, true},
    {"批量导入产品excel", names::kProductImportWindow, true},
    {"批量导出条码一维图", names::kBarcodeExportWindow, true},
    {"批量导出产品excel", names::kProductExportWindow, true},
    {"当日销售", names::kTodaySalesWindow, true},
    {"查询指定销售", names::kDaySalesWindow, true},
    {"销售总计", names::kSalesTotalsWindow, true},
    {"日期段查询", names::kDateRangeSalesWindow, true},
    {"导出销售数据", names::kSalesExportWindow, true},
    {"利润计算", names::kProfitWindow, true},
    {"销售单查询", names::kSalesOrderQueryWindow, false},
    {"打印销售单", names::kDeliveryNoteWindow, false},
    {"快递单打印", names::kWaybillWindow, false},
    {"设置", names::kSettingsWindow, true},
    {"关于", names::kAboutWindow, false},
    {"更新内容", names::kUpdateNotesWindow, false},
};

// Label of the top strip → the menu it pops up.
constexpr std::pair<const char*, const char*> kMenuLabels[] = {
    {"透明标签110", "会员管理"}, {"透明标签111", "员工管理"}, {"透明标签16", "活动管理"},
    {"透明标签112", "商品管理"}, {"透明标签114", "销售查询"}, {"透明标签115", "A4打印管理"},
    {"透明标签215", "系统设置"}, {"透明标签113", "同步订单st"}};

}  // namespace

bool CashierWindow::open_window(std::string_view name, bool admin) {
  if (admin && !administrator_allowed(m_services)) return false;
  return m_services.windows.open(name, this);
}

void CashierWindow::open_about_window() {
  open_window(names::kAboutWindow);
  // The cashier goes on scanning once the about window is closed.
  focus_barcode_box();
}

QMenu* CashierWindow::menu(const QString& name) const {
  for (QMenu* m : m_menus)
    if (m->objectName() == name) return m;
  return nullptr;
}

void CashierWindow::create_menus() {
  std::map<std::string, std::function<void()>> actions;
  for (const WindowEntry& e : kWindowEntries) {
    std::string_view window = e.window;
    bool admin = e.admin;
    actions[e.item] = [this, window, admin] { open_window(window, admin); };
  }
  actions["商品挂单"] = [this] { hold_cart(); };
  actions["优惠卷管理"] = [this] { m_services.toast.show("尚未开放"); };
  actions["产品标签打印"] = [this] {
    pump_pending_input();
    open_window(names::kLabelPrintWindow);
  };
  actions["线上支付"] = [this] { print_delivery_slip(true); };
  actions["货到付款"] = [this] { print_delivery_slip(false); };
  actions["帮助"] = [this] { m_services.windows.show(names::kShortcutHelpWindow, this); };
  actions["关于"] = [this] { open_about_window(); };
  actions["退出软件"] = [this] { exit_program(); };

  QMenu* top = nullptr;
  QMenu* sub = nullptr;
  for (const MenuRecord& r : kMenus) {
    const QString text = QString::fromUtf8(r.text);
    if (r.level == 0) {
      top = new QMenu(text, this);
      top->setObjectName(text);
      m_menus.push_back(top);
      sub = nullptr;
      continue;
    }
    QMenu* parent = (r.level == 2 && sub) ? sub : top;
    if (text == "-") {
      parent->addSeparator();
      if (r.level == 1) sub = nullptr;
      continue;
    }
    if (r.level == 1 && text.startsWith('-')) {
      sub = parent->addMenu(text);
      sub->setObjectName(text);
      continue;
    }
    if (r.level == 1) sub = nullptr;
    // The shortcut is shown only; the hot keys act through the keyboard
    // dispatch, so one key press acts once.
    // The grave accent some items carry in their stored text is not shown.
    const QString shown = text.startsWith('`') ? text.mid(1) : text;
    QAction* action = parent->addAction(r.shortcut ? shown + '\t' + r.shortcut : shown);
    action->setObjectName(text);
    action->setVisible(!r.hidden);
    if (auto it = actions.find(r.text); it != actions.end()) {
      auto handler = it->second;
      connect(action, &QAction::triggered, this, [handler] { handler(); });
    }
  }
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
