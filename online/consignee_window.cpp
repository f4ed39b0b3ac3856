#include "consignee_window.h"

#include "first_read.h"
#include "look_up_failure.h"
#include "services.h"
#include "web_user_window_setup.h"
#include "text_box.h"
#include "till_widgets.h"
#include "web_user_order.h"
#include "window_read.h"

#include <QComboBox>

#include <algorithm>
#include <QLabel>
#include <QPushButton>

namespace kasvel {
namespace {

constexpr const char* kFetching = "正在获取，请稍候...";
constexpr const char* kCountry = "1";
constexpr const char* kStoredText = "提交报关信息成功，错误信息会延误收货时间！";

QComboBox* make_region_list(const char* name, QWidget* parent, const QRect& place) {
  auto* list = new QComboBox(parent);
  list->setObjectName(QString::fromUtf8(name));
  list->setGeometry(place);
  // Its size hint covers its longest region name ("新疆维吾尔自治区").
  list->setSizeAdjustPolicy(QComboBox::AdjustToContents);
  return list;
}

constexpr int kRegionListWidth = 104;

// The chosen item's region id, "" while none is chosen.
QString chosen_region_id(const QComboBox& list) {
  const int index = list.currentIndex();
  return index < 0 ? QString() : list.itemData(index).toString();
}

}  // namespace

ConsigneeWindow::ConsigneeWindow(Services& services, WebUserStep& step, const char* object_name)
    : QDialog(nullptr), m_services(services), m_step(step) {
  begin_web_user_window(*this, services, object_name, {461, 351});
  setWindowTitle("跨境用户信息提交（海关报关不会泄漏客户信息）");

  const int label_x = 20, value_x = 96, value_width = 345, height = 28, step_y = 34;
  int y = 12;
  auto caption = [this, label_x, height](const char* name, const char* text, int at) {
    make_till_label(name, text, this, {label_x, at, 76, height});
  };
  caption("透明标签1", "用户ID：", y);
  m_user_id = make_till_label("yonghuID1", kFetching, this, {value_x, y, value_width, height});
  caption("透明标签2", "收货人：", y += step_y);
  m_consignee = make_till_box("编辑框1", this, {value_x, y, value_width, height});
  caption("透明标签3", "身份证：", y += step_y);
  m_shenfen = make_till_box("编辑框4", this, {value_x, y, value_width, height});
  caption("透明标签4", "手机号：", y += step_y);
  m_tel = make_till_box("编辑框2", this, {value_x, y, value_width, height});
  caption("透明标签5", "邮  箱：", y += step_y);
  m_email = make_till_label("yonghuID11", kFetching, this, {value_x, y, value_width, height});
  caption("透明标签6", "国  家：", y += step_y);
  make_till_label("yonghuID7", kCountry, this, {value_x, y, value_width, height});

  // The id labels lie under their lists and show the ids chosen; the ids
  // themselves are the lists' item data.
  y += step_y;
  const int list_width = kRegionListWidth;
  const QRect province_place(50, y, list_width, height), city_place(192, y, list_width, height),
      district_place(336, y, list_width, height);
  m_province_id = make_till_label("标签1", "", this, province_place);
  m_city_id = make_till_label("标签2", "", this, city_place);
  m_district_id = make_till_label("标签3", "", this, district_place);
  m_region_captions[0] = make_till_label("透明标签7", "省：", this, {label_x, y, 30, height});
  m_province = make_region_list("组合框1", this, province_place);
  m_region_captions[1] = make_till_label("透明标签8", "市：", this, {162, y, 30, height});
  m_city = make_region_list("组合框2", this, city_place);
  m_region_captions[2] = make_till_label("透明标签9", "区：", this, {306, y, 30, height});
  m_district = make_region_list("组合框3", this, district_place);

  caption("透明标签10", "地址：", y += step_y);
  m_address = make_till_box("编辑框3", this, {value_x, y, value_width, height});
  auto* submit = new QPushButton("提交信息", this);
  submit->setObjectName("图形按钮1");
  submit->setGeometry(value_x, y + 46, value_width, 40);
  submit->setDefault(true);

  connect(m_province, &QComboBox::currentIndexChanged, this,
          &ConsigneeWindow::choose_consignee_province);
  connect(m_city, &QComboBox::currentIndexChanged, this, &ConsigneeWindow::choose_consignee_city);
  connect(m_district, &QComboBox::currentIndexChanged, this,
          &ConsigneeWindow::choose_consignee_district);
  connect(submit, &QPushButton::clicked, this, [this] { submit_consignee_data(); });
  m_consignee->setFocus();
  // After the shop's connection is opened afresh (begin_web_user_window).
  read_once_shown(*this, [this] { fill_consignee_window(); });
}

void ConsigneeWindow::fill_consignee_window() {
  const DbHandle db = m_services.databases.shop_db;
  const WebUserOrder& order = m_step.web_user_order();
  const std::string name = order.web_user_name().toStdString();
  const std::string id = order.web_user_id().toStdString();
  // The buyer the order holds: by id when it has one (a name may be
  // shared). No name, no user: an empty name would find a user stored
  // without one.
  const WebUserLookup found = read_waiting(m_services, [&]() -> WebUserLookup {
    if (name.empty() && id.empty()) return std::optional<WebUser>();
    return id.empty() ? web_user_named(db, name) : web_user_with_id(db, id);
  });
  if (!found) {
    // Without the user nothing can be stored; the regions are not asked of
    // a database that just failed.
    tell_look_up_failure(m_services.messages, "网站用户", db);
    return;
  }
  if (*found) {
    m_user = **found;
    m_user_id->setText(QString::fromStdString(m_user->id));
    m_email->setText(QString::fromStdString(m_user->email));
    m_tel->set_text(m_user->name);
  }
  show_read_regions(*m_province, shop_provinces);
}

void ConsigneeWindow::show_read_regions(QComboBox& list,
                                        const std::function<Regions(const DbHandle&)>& read) {
  const DbHandle db = m_services.databases.shop_db;
  const Regions regions = read_waiting(m_services, [&] { return read(db); });
  // A list that could not be read is told, not offered empty as if the
  // region had no parts.
  if (!regions) tell_look_up_failure(m_services.messages, "地区", db);
  else show_regions(list, regions);
}

void ConsigneeWindow::show_regions(QComboBox& list, const Regions& regions) {
  {
    // Filling a list must not count as the cashier's choice.
    const QSignalBlocker quiet(list);
    list.clear();
    if (regions)
      for (const Region& region : *regions)
        list.addItem(QString::fromStdString(region.name), QString::fromStdString(region.id));
    list.setCurrentIndex(-1);
  }
  lay_out_region_lists();
}

void ConsigneeWindow::lay_out_region_lists() {
  // Each list as wide as its longest name shows whole, the row closed up
  // from the left; the window widens when the row needs it. The names are
  // measured in the font the window's style gives the lists, which they
  // have only once polished (a list filled before the window is shown is
  // not yet).
  ensurePolished();
  QComboBox* const lists[] = {m_province, m_city, m_district};
  QLabel* const ids[] = {m_province_id, m_city_id, m_district_id};
  int x = m_region_captions[0]->x();
  for (int k = 0; k < 3; ++k) {
    QLabel* caption = m_region_captions[k];
    caption->move(x, caption->y());
    x += caption->width();
    const int width = std::max(kRegionListWidth, lists[k]->sizeHint().width());
    const QRect place(x, lists[k]->y(), width, lists[k]->height());
    // Fixed: a list sized to its items resizes itself to them a moment after
    // they change, and would grow over the next caption.
    lists[k]->setFixedSize(place.size());
    lists[k]->move(place.topLeft());
    ids[k]->setGeometry(place);
    x += width + 8;
  }
  if (x + 12 > this->width()) setFixedWidth(x + 12);
}

void ConsigneeWindow::choose_consignee_province(int index) {
  show_regions(*m_city, std::nullopt);
  show_regions(*m_district, std::nullopt);
  show_region_ids();
  if (index < 0) return;
  const std::string province = chosen_region_id(*m_province).toStdString();
  show_read_regions(*m_city, [&](const DbHandle& db) { return shop_cities_of(db, province); });
}

void ConsigneeWindow::choose_consignee_city(int index) {
  show_regions(*m_district, std::nullopt);
  show_region_ids();
  if (index < 0) return;
  const std::string city = chosen_region_id(*m_city).toStdString();
  show_read_regions(*m_district, [&](const DbHandle& db) { return shop_districts_of(db, city); });
}

void ConsigneeWindow::choose_consignee_district(int) { show_region_ids(); }

void ConsigneeWindow::show_region_ids() {
  m_province_id->setText(chosen_region_id(*m_province));
  m_city_id->setText(chosen_region_id(*m_city));
  m_district_id->setText(chosen_region_id(*m_district));
}

void ConsigneeWindow::submit_consignee_data() {
  if (m_consignee->text().isEmpty() || m_tel->text().isEmpty() || m_address->text().isEmpty() ||
      m_shenfen->text().isEmpty() || m_province->currentText().isEmpty() ||
      m_city->currentText().isEmpty()) {
    m_services.toast.show("所有数据不得为空，请填写完整！必须真实无误！", 500);
    return;
  }
  // Data of nobody would be stored under an id that names no user.
  if (!m_user) {
    m_services.toast.show("未找到网站用户，请先登录或注册后再提交！", 500);
    return;
  }
  ConsigneeRow row;
  row.user_id = m_user->id;
  row.consignee = m_consignee->text_utf8();
  row.email = m_user->email;
  row.country = kCountry;
  row.province = chosen_region_id(*m_province).toStdString();
  row.city = chosen_region_id(*m_city).toStdString();
  row.district = chosen_region_id(*m_district).toStdString();
  row.address = m_address->text_utf8();
  row.phone = m_tel->text_utf8();
  row.id_number = m_shenfen->text_utf8();
  WebUserOrder& order = m_step.web_user_order();
  ShopWrite result = ShopWrite::Failed;
  {
    // The write waits on the network with the windows served.
    const DbHandle db = m_services.databases.shop_db;
    PleaseWait wait(m_services.please_wait, m_services.databases);
    wait.run_serving_windows([&] { result = add_consignee_row(db, row); });
  }
  if (result != ShopWrite::Stored) {
    if (result == ShopWrite::Unknown)
      m_services.toast.show("提交结果未知：与网店数据库的连接已断开，请稍后重新登录查看", 700);
    else
      m_services.toast.show("提交失败！", 300);
    order.hide_order_submit();
    return;
  }
  m_services.speech.speak_text(kStoredText);
  m_services.toast.show(kStoredText, 500);
  order.load_web_user_for_order();
  order.show_order_submit_when_complete();
  after_consignee_stored();
  accept();
}

RegisterConsigneeWindow::RegisterConsigneeWindow(Services& services, WebUserStep& step)
    : ConsigneeWindow(services, step, "RegisterConsigneeWindow") {}

void RegisterConsigneeWindow::after_consignee_stored() { step().next_step_done(); }

LoginConsigneeWindow::LoginConsigneeWindow(Services& services, WebUserStep& step)
    : ConsigneeWindow(services, step, "LoginConsigneeWindow") {}

}  // namespace kasvel
