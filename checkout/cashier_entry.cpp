// Goods entering the cart of the till, and the member of the sale.

#include "barcode_choice_window.h"
#include "cashier_window.h"
#include "database.h"
#include "event_pump.h"
#include "keyword_search_window.h"
#include "numbers.h"
#include "settings.h"
#include "sql_quote.h"
#include "text_box.h"
#include "texts.h"
#include "window_opener.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace kasvel {
namespace {

// These texts are compared with the entry-mode combo's current text.
constexpr const char* kBarcodeMode = "条  码";
constexpr const char* kPinyinMode = "拼音码";
constexpr const char* kKeywordMode = "关键字";
// The class label shows this text when no member is loaded; member_loaded tests against it.
constexpr const char* kOrdinaryCustomer = "普通客户";

// The loaded member class's discount factor as text, "1" for none. It is set by
// load_member_discount and reset_member_of_sale, and every entry_context reads it.
std::string g_member_discount = "1";

QString qs(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

const std::string& member_discount() { return g_member_discount; }
void set_member_discount(std::string factor) { g_member_discount = std::move(factor); }

bool CashierWindow::return_mode() const {
  // A missing toggle button reads as not in return mode.
  auto* toggle = findChild<QPushButton*>("图形按钮7");
  return toggle && toggle->isChecked();
}

bool CashierWindow::member_loaded() const {
  auto* cls = findChild<QLabel*>("透明标签7");
  return cls && cls->text() != kOrdinaryCustomer;
}

EntryContext CashierWindow::entry_context() const {
  EntryContext c;
  c.member_loaded = member_loaded();
  c.member_discount = member_discount();
  c.return_mode = return_mode();
  // The points ratio is parsed again from the "Numerical 1" setting on each call.
  c.points_ratio = text_to_number(read_setting("Numerical 1"));
  return c;
}

void CashierWindow::add_goods_to_cart() {
  const std::string code = m_barcode->text_utf8();
  const QString mode = m_entry_mode->currentText();
  // A scanner's stray Enter on an empty box must not sell the goods whose
  // code happens to be empty, nor forget the last code scanned.
  if (code.empty() && (mode == kBarcodeMode || mode == kPinyinMode)) return;
  // The code is recorded even when nothing is found, so the Up key can recall it.
  findChild<TextBox*>("条码上一次扫码记录")->set_text(code);
  DbHandle db = store_db.get();
  // With no database, or in keyword mode, nothing is looked up: the box is cleared and the cart
  // recomputed.
  if (db && (mode == kBarcodeMode || mode == kPinyinMode)) {
    const bool by_barcode = mode == kBarcodeMode;
    GoodsRows found = by_barcode ? goods_by_barcode(db, code) : goods_by_pinyin(db, code);
    // The early return skips the clearing below; the window's done reaches after_choice_window,
    // which resets the box and merges.
    if (found && by_barcode && found->size() >= 2) {
      BarcodeChoiceWindow choice(*this);
      if (!choice.took_single_row()) open_modal(choice);
      return;
    }
    if (found && !found->empty()) {
      pump_pending_input();
      // A pinyin code shared by several goods takes the first one only.
      const GoodsRow& goods = found->front();
      // Goods not sold by direct entry leave the cart and totals untouched.
      if (!sold_by_direct_entry(goods)) {
        m_barcode->set_text(QString());
        m_barcode->setFocus();
        return;
      }
      add_cart_row(cart_line_for(goods, EntryWay::Direct, entry_context()));
    }
  }
  m_barcode->set_text(QString());
  m_barcode->setFocus();
  // Merging comes first so that the count and the totals see the merged rows.
  merge_cart_lines();
  count_cart_items();
  sum_cart_total();
  recalculate_cart();
}

void CashierWindow::merge_cart_lines() {
  std::vector<CartRow> rows = cart_rows();
  merge_lines(rows, return_mode());
  set_cart_rows(rows);
}

void CashierWindow::choose_entry_mode() {
  m_barcode->setFocus();
  const QString mode = m_entry_mode->currentText();
  // Barcode and pinyin codes are matched in upper case.
  if (mode == kBarcodeMode || mode == kPinyinMode)
    m_barcode->set_text(to_upper_case(m_barcode->text_utf8()));
  if (mode == kKeywordMode) {
    KeywordSearchWindow search(*this);
    open_modal(search);
  }
}

// Up restores the last code selected, so the next scan replaces it; Down empties the box; other
// keys do nothing.
void CashierWindow::recall_last_entry(int key) {
  if (key == Qt::Key_Up) {
    m_barcode->set_text(findChild<TextBox*>("条码上一次扫码记录")->text());
    m_barcode->selectAll();
  } else if (key == Qt::Key_Down) {
    m_barcode->set_text(QString());
    m_barcode->selectAll();
  }
}

void CashierWindow::after_choice_window(bool empty_barcode_box) {
  // The combo returns to its first entry.
  m_entry_mode->setCurrentIndex(0);
  m_barcode->setFocus();
  if (empty_barcode_box) m_barcode->set_text(QString());
  merge_cart_lines();
  recalculate_cart();
}

// ----- member of the sale -----

void CashierWindow::show_member_on_cashier() {
  if (DbHandle db = store_db.get()) {
    db_execute(db, "SET NAMES GBK");
    // Only the first matching row is read.
    DbRows rows = db_query(db, "select * from xzhy where hykh6 like " +
                                   sql_like_equal(m_card->text_utf8()));
    if (rows && db_row_count(rows) > 0) {
      static const char* const kColumns[] = {"xzhyid6", "hykh6", "hyfl6", "hyxm6", "hydh6",
                                             "ye6",     "jf6",   "hysr6", "lxdz6"};
      std::map<std::string, std::string> member;
      bool complete = true;
      // Short-circuits: all nine columns must read, or no label changes.
      for (const char* column : kColumns) complete = complete && db_read_field(rows, column, member[column]);
      if (complete) {
        findChild<QLabel*>("透明标签5")->setText(qs(member["hyxm6"]));
        findChild<QLabel*>("透明标签7")->setText(qs(member["hyfl6"]));
        findChild<QLabel*>("透明标签8")->setText(qs(member["ye6"]));
        findChild<QLabel*>("透明标签10")->setText(qs(member["jf6"]));
        findChild<TextBox*>("会员ID")->set_text(member["xzhyid6"]);
      }
    }
  }
  m_barcode->setFocus();
  // The discount is reloaded from the class label even when no member was found, so the label's
  // current class decides.
  load_member_discount();
}

void CashierWindow::load_member_discount() {
  if (DbHandle db = store_db.get()) {
    db_execute(db, "SET NAMES GBK");
    const std::string cls = findChild<QLabel*>("透明标签7")->text().toStdString();
    DbRows rows = db_query(db, "select * from hyfl where flmc5 like " + sql_like_equal(cls));
    // A failed query keeps the previous factor; only a query without a row resets it to "1".
    if (rows) {
      std::string id, name, factor;
      if (db_row_count(rows) > 0 && db_read_field(rows, "hyflid", id) &&
          db_read_field(rows, "flmc5", name) && db_read_field(rows, "hyzk5", factor))
        set_member_discount(factor);
      else
        // A class without a row gives no discount; keeping the factor of an
        // earlier member would price this member's goods wrongly.
        set_member_discount("1");
    }
  }
  m_barcode->setFocus();
}

void CashierWindow::reset_member_of_sale() {
  m_card->set_text(QString());
  findChild<QLabel*>("透明标签7")->setText(kOrdinaryCustomer);
  findChild<QLabel*>("透明标签5")->setText("姓名");
  findChild<QLabel*>("透明标签8")->setText("0");
  findChild<QLabel*>("透明标签10")->setText("0");
  // Goods entered after the reset are priced with no member discount.
  set_member_discount("1");
  findChild<TextBox*>("会员ID")->set_text(QString());
  m_barcode->setFocus();
}

}  // namespace kasvel
