#include "keyword_search_window.h"

#include "barcode_choice_window.h"
#include "till_sale.h"
#include "database.h"
#include "item_entry.h"
#include "look_up_failure.h"
#include "shop_settings.h"
#include "text_box.h"
#include "window_parts.h"

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace kasvel {
namespace {

constexpr int kListColumns = 11;
const char* const kSearchTitles[kListColumns] = {"商品条码", "商品名称", "原价", "折扣",
                                           "数量",     "现价",     "小计", "id",
                                           "现有库存", "进货价",   "积分"};
const int kSearchWidths[kListColumns] = {200, 400, 100, 0, 0, 0, 0, 0, 120, 0, 0};

}  // namespace

KeywordSearchWindow::KeywordSearchWindow(TillSale& cashier)
    : QDialog(&cashier.till_widget()), m_cashier(cashier) {
  setObjectName("KeywordSearchWindow");
  set_shop_title(*this, m_cashier.services().settings(), "商品关键字查询选择");
  resize(892, 443);
  m_list = new QTreeWidget(this);
  m_list->setObjectName("超级列表框1");
  m_list->setGeometry(2, 2, 888, 360);
  set_up_choice_list(m_list, kSearchTitles, kSearchWidths, kListColumns);
  auto* caption = new QLabel("商品关键字：", this);
  caption->setGeometry(20, 380, 100, 30);
  m_keyword = new TextBox("编辑框1", this);
  m_keyword->setGeometry(120, 380, 272, 30);
  // The picture button lies over the plain one; both search.
  auto* find = new QPushButton("查找", this);
  find->setObjectName("按钮1");
  find->setGeometry(410, 380, 90, 30);
  auto* picture = new QPushButton("查找", this);
  picture->setObjectName("图形按钮1");
  picture->setGeometry(410, 380, 90, 30);
  for (QPushButton* b : {find, picture}) {
    // Enter in the word box searches through the box's own handler; a
    // default button would take the same Enter and search a second time.
    b->setAutoDefault(false);
    connect(b, &QPushButton::clicked, this, &KeywordSearchWindow::search_goods_by_keyword);
  }
  connect(m_keyword, &QLineEdit::returnPressed, this, &KeywordSearchWindow::search_goods_by_keyword);
  connect(m_list, &QTreeWidget::itemDoubleClicked, this, &KeywordSearchWindow::take_keyword_line);
}

void KeywordSearchWindow::search_goods_by_keyword() {
  const Services& services = m_cashier.services();
  const DbHandle db = services.databases.lookup_db.get();
  bool answered = false;
  {
    // One statement over all goods: nothing comes after it that could
    // bring the notice up once the wait is noticeable.
    PleaseWait wait(services.please_wait, services.databases, PleaseWait::Show::AtOnce);
    const std::string keyword = m_keyword->text_utf8();
    // Goods of any status are listed: the search is how a cashier finds a
    // goods that the scanner refuses.
    GoodsRows found;
    wait.run_serving_windows([&] {
      const DbTimeLimit limit(kDbLookUpLimits);
      if (db) found = goods_name_contains(db, keyword);
    });
    if (found) {
      answered = true;
      m_lines.clear();
      EntryContext context = m_cashier.entry_context();
      for (const GoodsRow& goods : *found)
        m_lines.push_back(cart_line_for(goods, EntryWay::Keyword, context));
    }
  }
  if (!answered) {
    // An empty list would read as "no such goods". The goods listed before
    // stay to be taken, and the word stays, chosen, for another search.
    tell_look_up_failure(services.messages, "商品", db);
    m_keyword->setFocus();
    m_keyword->selectAll();
    return;
  }
  price_keyword_lines();
}

void KeywordSearchWindow::price_keyword_lines() {
  price_choice_lines(m_lines);
  show_choice_lines(m_list, m_lines);
}

void KeywordSearchWindow::take_keyword_line() {
  const int index = m_list->indexOfTopLevelItem(m_list->currentItem());
  if (index >= 0) m_entered_line = m_cashier.enter_line(m_lines[static_cast<std::size_t>(index)]);
}

void KeywordSearchWindow::done(int result) {
  if (!m_closed) {
    m_closed = true;
    m_cashier.after_choice_window(false, m_entered_line);
  }
  QDialog::done(result);
}

}  // namespace kasvel
