#include "product_edit_window.h"

#include "code128.h"
#include "database.h"
#include "goods_form.h"
#include "please_wait_window.h"
#include "run_directory.h"
#include "settings.h"
#include "stock_records_window.h"
#include "text_box.h"
#include "toast_window.h"
#include "window_opener.h"

#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include <iterator>
#include <tuple>

namespace kasvel {
namespace {

constexpr const char* kChooseGoods = "请选择一个商品后再操作！";

constexpr int kLeftX = 20;
constexpr int kRightX = 420;
constexpr int kLabelWidth = 90;
constexpr int kBoxWidth = 260;
constexpr int kTop = 24;
constexpr int kRowStep = 46;
constexpr int kRowHeight = 30;

int row_y(int row) { return kTop + row * kRowStep; }

void toast(const char* text) { show_toast(text, 0, 0, 0, {}, 0, 300, 100); }

// Clears a flag when the handler that set it ends, on every path.
struct BusyGuard {
  explicit BusyGuard(bool& flag) : m_flag(flag) { m_flag = true; }
  ~BusyGuard() { m_flag = false; }
  bool& m_flag;
};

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

}  // namespace

ProductEditWindow::ProductEditWindow(QWidget* parent) : QDialog(parent) {
  setObjectName("ProductEditWindow");
  setFixedSize(812, 584);
  create_controls();
  connect_controls();
  setWindowTitle(QString::fromStdString(read_setting("Name") + "   产品管理"));
  enable_stock_buttons();
}

void ProductEditWindow::create_controls() {
  for (int n = 1; n <= 14; ++n)
    if (n != 9) m_box[n] = new TextBox(QString("编辑框%1").arg(n), this);
  m_category = make_name_box(this, "组合框1");
  m_supplier = make_name_box(this, "组合框2");
  m_id = new TextBox("ID1", this);
  m_id->hide();

  auto place = [this](bool left, int row, const char* caption, QWidget* box) {
    const int x = left ? kLeftX : kRightX;
    if (caption) make_label(this, caption, {x, row_y(row), kLabelWidth, kRowHeight});
    box->setGeometry(x + kLabelWidth + 4, row_y(row), kBoxWidth, kRowHeight);
  };
  place(true, 0, "商品条码：", m_box[2]);
  place(true, 1, "品    名：", m_box[1]);
  place(true, 2, "分    类：", m_category);
  place(true, 3, "拼 音 码：", m_box[7]);
  place(true, 4, "供 货 商：", m_supplier);
  place(true, 5, "生 产 期：", m_box[11]);
  place(true, 6, "会 员 价：", m_box[13]);
  place(false, 0, "进 货 价：", m_box[3]);
  place(false, 1, "销 售 价：", m_box[4]);
  place(false, 2, "库    存：", m_box[6]);
  place(false, 3, "库存上限：", m_box[8]);
  place(false, 4, "库存下限：", m_box[10]);
  place(false, 5, "保 质 期：", m_box[12]);
  place(false, 6, nullptr, m_box[5]);
  m_box[5]->setPlaceholderText("加减库存数量");
  m_box[14]->setGeometry(kLeftX, row_y(8), 812 - 2 * kLeftX, kRowHeight);

  const int end = kRightX + kLabelWidth + 4 + kBoxWidth;
  for (auto [name, n, row] : {std::tuple{"调节器1", 8, 3}, std::tuple{"调节器2", 10, 4},
                              std::tuple{"调节器3", 12, 5}}) {
    m_box[n]->resize(kBoxWidth - 24, kRowHeight);
    (new SpinButtons(name, m_box[n], this))->setGeometry(end - 22, row_y(row), 22, kRowHeight);
  }
  m_box[3]->resize(kBoxWidth - 38, kRowHeight);
  QPushButton* peek =
      make_picture_button(this, "图形按钮7", "显", {end - 34, row_y(0), 34, kRowHeight});
  mask_with_at_sign(m_box[3]);
  show_while_held(peek, m_box[3]);

  m_flags = new GoodsFlags(this);
  struct FlagPlace {
    const char* caption;
    int x;
    const char* on;
    const char* off;
  };
  for (const FlagPlace& f : {FlagPlace{"商品状态：", 20, "单选框1", "单选框2"},
                             FlagPlace{"计算积分：", 280, "单选框4", "单选框3"},
                             FlagPlace{"允许打折：", 540, "单选框6", "单选框5"}}) {
    make_label(this, f.caption, {f.x, row_y(7), kLabelWidth, kRowHeight});
    m_flags->radio(f.on)->setGeometry(f.x + kLabelWidth + 4, row_y(7), 60, kRowHeight);
    m_flags->radio(f.off)->setGeometry(f.x + kLabelWidth + 70, row_y(7), 60, kRowHeight);
  }

  for (int i = 0; i < static_cast<int>(std::size(kActions)); ++i) {
    const QRect place_of(20 + i * 130, 500, 122, 40);
    make_button(this, kActions[i].button, kActions[i].caption, place_of);
    make_picture_button(this, kActions[i].picture, kActions[i].caption, place_of);
  }

  // Below the window's lower edge: the picture is made at every load, the
  // file is what the shop uses.
  m_picture = new QLabel(this);
  m_picture->setObjectName("图片框1");
  m_picture->setGeometry(232, 568, 288, 104);
}

void ProductEditWindow::connect_controls() {
  auto on_click = [this](const char* name, auto handler) {
    connect(findChild<QPushButton*>(name), &QPushButton::clicked, this, handler);
  };
  for (const char* name : {"按钮2", "图形按钮2"}) on_click(name, [this] { load_goods_by_barcode(); });
  for (const char* name : {"按钮1", "图形按钮1"}) on_click(name, [this] { clear_goods_edit(); });
  for (const char* name : {"按钮3", "图形按钮6"}) on_click(name, [this] { save_edited_goods(); });
  for (const char* name : {"按钮6", "图形按钮5"}) on_click(name, [this] { open_stock_records(); });
  on_click("按钮4", [this] { move_goods_stock(StockDirection::Increase, false); });
  on_click("按钮5", [this] { move_goods_stock(StockDirection::Decrease, false); });
  on_click("图形按钮3", [this] { move_goods_stock(StockDirection::Increase, true); });
  on_click("图形按钮4", [this] { move_goods_stock(StockDirection::Decrease, true); });

  // The records button is of use only while a stock is shown.
  connect(m_box[6], &TextBox::changed, this, [this](const QString& text) {
    findChild<QPushButton*>("按钮6")->setEnabled(!text.isEmpty());
  });
}

void ProductEditWindow::enable_stock_buttons() {
  const bool named = !m_box[1]->text().isEmpty();
  for (const char* name : {"按钮4", "按钮5"}) findChild<QPushButton*>(name)->setEnabled(named);
}

void ProductEditWindow::load_goods_by_barcode() {
  // The barcode is matched whole: % and _ in it match only themselves.
  load_goods(goods_by_barcode(store_db, m_box[2]->text_utf8()));
}

void ProductEditWindow::reload_loaded_goods() {
  load_goods(goods_by_id(store_db, m_id->text_utf8()));
}

void ProductEditWindow::load_goods(const GoodsRows& rows) {
  Code128Drawer drawer;
  drawer.fill_code128_tables();
  {
    PleaseWait wait;
    const bool found = rows && !rows->empty();
    if (rows) m_loaded = found ? rows->front() : GoodsRow();
    fill_name_box(m_category, all_categories(store_db));
    fill_name_box(m_supplier, all_suppliers(store_db));
    if (found) {
      // The barcode box gets the stored code too (the look-up ignores
      // letter case): a save must not change the code unasked.
      show_goods_boxes(*this, kProductEditBoxes, *m_flags, m_loaded);
    } else if (rows) {
      // No goods has the typed barcode: boxes left showing the goods loaded
      // before would let a save or a stock move change those.
      empty_goods_boxes(*this, kProductEditBoxes, true);
      m_flags->reset();
    } else {
      // No answer from the database: the boxes stay, the lists show the
      // names of the goods loaded before again.
      select_item_by_name(m_category, m_loaded.category);
      select_item_by_name(m_supplier, m_loaded.supplier);
    }
    enable_stock_buttons();

    const std::string code = m_box[2]->text_utf8();
    const QImage picture = drawer.make_barcode_picture(code);
    const QImage scaled = scale_picture(picture, m_picture->width(), m_picture->height());
    if (scaled.isNull()) m_picture->clear();
    else m_picture->setPixmap(QPixmap::fromImage(scaled));
    // The file name comes from data anyone could have typed: a code that is
    // not a plain file name gets no file. The folder is not created, and a
    // file that cannot be written is not reported.
    if (!picture.isNull() && is_safe_file_name(code))
      write_picture_file(run_directory() / "tiaomatel", code + ".jpg", picture_bytes(picture));
  }
  drawer.close_barcode_canvas();
}

void ProductEditWindow::save_edited_goods() {
  if (m_busy) return;
  BusyGuard busy(m_busy);
  if (m_box[2]->text().isEmpty() || m_id->text().isEmpty()) {
    toast(kChooseGoods);
    return;
  }
  DbOutcome saved;
  {
    PleaseWait wait;
    saved = update_changed_goods(store_db, m_loaded, read_goods_boxes(*this, kProductEditBoxes));
  }
  if (!saved.ok) {
    toast("保存失败！");
    return;
  }
  toast("保存成功！");
  reload_loaded_goods();
}

void ProductEditWindow::clear_goods_edit() {
  empty_goods_boxes(*this, kProductEditBoxes, false);
  m_box[5]->set_text(QString());
  // The goods is forgotten too: a save or stock move now needs a load.
  m_loaded = GoodsRow();
  m_flags->set_flag(0, kFlagOn);
  m_box[2]->setFocus();
  enable_stock_buttons();
}

void ProductEditWindow::move_goods_stock(StockDirection direction, bool checked) {
  if (checked && m_box[2]->text().isEmpty()) return;
  if (m_id->text().isEmpty()) {
    toast(kChooseGoods);
    return;
  }
  StockMoveForm form;
  form.window = this;
  form.boxes = kProductEditBoxes;
  form.quantity_box = "编辑框5";
  form.needs_barcode = checked;
  form.after_move = [this] { reload_loaded_goods(); };
  move_stock(form, direction);
}

void ProductEditWindow::open_stock_records() {
  StockRecordsWindow window(this);
  open_modal(window);
}

}  // namespace kasvel
