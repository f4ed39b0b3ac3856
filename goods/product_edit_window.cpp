#include "product_edit_window.h"

#include "code128.h"
#include "database.h"
#include "goods_form.h"
#include "till_widgets.h"
#include "reentry_guard.h"
#include "run_directory.h"
#include "shop_settings.h"
#include "stock_records_window.h"
#include "text_box.h"
#include "window_opener.h"
#include "window_parts.h"

#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include <iterator>
#include <tuple>

namespace kasvel {
namespace {

constexpr const char* kEditChooseGoods = "请选择一个商品后再操作！";

constexpr GoodsGrid kEditGrid{.left_x = 20, .right_x = 420, .label_width = 90, .box_width = 260,
                              .top = 24, .row_step = 46, .row_height = 30};

// The actions: plain button, picture button over it, caption.
struct Action {
  const char* button;
  const char* picture;
  const char* caption;
};
constexpr Action kActions[] = {
    {"按钮2", "图形按钮2", "查询"},   {"按钮1", "图形按钮1", "清空"},
    {"按钮3", "图形按钮6", "保存修改"}, {"按钮4", "图形按钮3", "加库存"},
    {"按钮5", "图形按钮4", "减库存"},  {"按钮6", "图形按钮5", "单品进货记录"},
};
// Where each action stands in that list.
enum EditAction { kEditLoad, kEditClear, kEditSave, kEditIncrease, kEditDecrease, kEditRecords };

}  // namespace

ProductEditWindow::ProductEditWindow(Services& services, QWidget* parent)
    : QDialog(parent), m_services(services) {
  setObjectName("ProductEditWindow");
  setFixedSize(812, 584);
  create_controls();
  connect_controls();
  set_shop_title(*this, m_services.settings(), "产品管理");
  enable_stock_buttons();
}

void ProductEditWindow::create_controls() {
  m_form = make_goods_editor(this, kProductEditBoxes, &m_quantity,
                             "组合框1", "组合框2", kEditGrid, "图形按钮7");
  m_quantity->setGeometry(kEditGrid.right_x + kEditGrid.label_width + 4, kEditGrid.row_y(6),
                          kEditGrid.box_width, kEditGrid.row_height);
  m_quantity->setPlaceholderText("加减库存数量");
  m_form.boxes.remark->setGeometry(kEditGrid.left_x, kEditGrid.row_y(8),
                                   812 - 2 * kEditGrid.left_x, kEditGrid.row_height);

  m_form.flags = new GoodsFlags(this);
  const int flags_y = kEditGrid.row_y(7);
  place_goods_flags(this, *m_form.flags,
                    {{{20, flags_y}, {280, flags_y}, {540, flags_y}},
                     kEditGrid.label_width, kEditGrid.label_width + 4, kEditGrid.label_width + 70,
                     kEditGrid.row_height});

  for (int i = 0; i < static_cast<int>(std::size(kActions)); ++i) {
    const QRect place_of(20 + i * 130, 500, 122, 40);
    m_actions[i].plain = make_button(this, kActions[i].button, kActions[i].caption, place_of);
    m_actions[i].picture =
        make_picture_button(this, kActions[i].picture, kActions[i].caption, place_of);
  }

  // Below the window's lower edge: the picture is made at every load, the
  // file is what the shop uses.
  m_picture = new QLabel(this);
  m_picture->setObjectName("图片框1");
  m_picture->setGeometry(232, 568, 288, 104);
}

void ProductEditWindow::connect_controls() {
  connect_clicks(this, m_actions[kEditLoad], [this] { load_goods_by_barcode(); });
  connect_clicks(this, m_actions[kEditClear], [this] { clear_goods_edit(); });
  connect_clicks(this, m_actions[kEditSave], [this] { save_edited_goods(); });
  connect_clicks(this, m_actions[kEditRecords], [this] { open_stock_records(); });
  for (const auto [action, direction] : {std::pair{kEditIncrease, StockDirection::Increase},
                                         std::pair{kEditDecrease, StockDirection::Decrease}}) {
    connect(m_actions[action].plain, &QPushButton::clicked, this,
            [this, direction] { move_goods_stock(direction, false); });
    connect(m_actions[action].picture, &QPushButton::clicked, this,
            [this, direction] { move_goods_stock(direction, true); });
  }

  // The records button is of use only while a stock is shown.
  connect(m_form.boxes.stock, &TextBox::changed, this, [this](const QString& text) {
    m_actions[kEditRecords].plain->setEnabled(!text.isEmpty());
  });
}

void ProductEditWindow::enable_stock_buttons() {
  const bool named = !m_form.boxes.name->text().isEmpty();
  for (EditAction a : {kEditIncrease, kEditDecrease}) m_actions[a].plain->setEnabled(named);
}

void ProductEditWindow::load_goods_by_barcode() {
  // The barcode is matched whole: % and _ in it match only themselves.
  const std::string barcode = m_form.boxes.barcode->text_utf8();
  load_goods([&](const DbHandle& db) { return goods_by_barcode(db, barcode); });
}

void ProductEditWindow::reload_loaded_goods() {
  const std::string id = m_loaded.id;
  load_goods([&](const DbHandle& db) { return goods_by_id(db, id); });
}

void ProductEditWindow::load_goods(const std::function<GoodsRows(const DbHandle&)>& look_up) {
  const std::optional<GoodsEditorRead> read = read_for_goods_editor(m_services, look_up);
  // No answer from the database (told): the boxes, the lists and the
  // picture stay as they were, and so does the goods a save goes to.
  if (!read) return;
  Code128Drawer drawer;
  drawer.fill_code128_tables();
  const bool found = !read->goods->empty();
  m_loaded = found ? read->goods->front() : GoodsRow();
  fill_goods_name_boxes(goods_form(), *read);
  if (found) {
    // The barcode box gets the stored code too (the look-up ignores
    // letter case): a save must not change the code unasked.
    show_goods_form(goods_form(), m_loaded);
  } else {
    // No goods has the typed barcode: boxes left showing the goods loaded
    // before would let a save or a stock move change those.
    empty_goods_form(goods_form(), true);
    m_form.flags->reset();
  }
  enable_stock_buttons();

  const std::string code = m_form.boxes.barcode->text_utf8();
  const QImage picture = drawer.make_barcode_picture(code);
  const QImage scaled = scale_picture(picture, m_picture->width(), m_picture->height());
  if (scaled.isNull()) m_picture->clear();
  else m_picture->setPixmap(QPixmap::fromImage(scaled));
  // The file name comes from data anyone could have typed: a code that is
  // not a plain file name gets no file. The folder is not created, and a
  // file that cannot be written is not reported.
  if (!picture.isNull() && is_safe_file_name(code))
    write_picture_file(m_services.session.run_dir / "tiaomatel", code + ".jpg",
                       picture_bytes(picture));
  drawer.close_barcode_canvas();
}

void ProductEditWindow::save_edited_goods() {
  ReentryGuard busy(m_busy);
  if (!busy) return;
  if (m_form.boxes.barcode->text().isEmpty() || m_loaded.id.empty()) {
    m_services.toast.show(kEditChooseGoods);
    return;
  }
  if (save_goods_form(m_services, m_loaded, goods_form())) reload_loaded_goods();
}

void ProductEditWindow::clear_goods_edit() {
  empty_goods_form(goods_form(), false);
  m_quantity->set_text(QString());
  // The goods is forgotten too: a save or stock move now needs a load.
  m_loaded = GoodsRow();
  m_form.flags->set_on(0, true);
  m_form.boxes.barcode->setFocus();
  enable_stock_buttons();
}

void ProductEditWindow::move_goods_stock(StockDirection direction, bool checked) {
  if (checked && m_form.boxes.barcode->text().isEmpty()) return;
  if (m_loaded.id.empty()) {
    m_services.toast.show(kEditChooseGoods);
    return;
  }
  StockMoveForm form;
  form.goods_id = m_loaded.id;
  form.goods = goods_form();
  form.quantity = m_quantity;
  form.needs_barcode = checked;
  form.running = &m_moving_stock;
  form.after_move = [this] { reload_loaded_goods(); };
  move_stock(m_services, form, direction);
}

void ProductEditWindow::open_stock_records() {
  StockRecordsWindow window(m_services, this);
  m_services.opener.open_modal(window);
}

}  // namespace kasvel
