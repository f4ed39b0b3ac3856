// Goods entering the cart of the till, and the member of the sale.

#include "barcode_choice_window.h"
#include "cashier_window.h"
#include "database.h"
#include "keyword_search_window.h"
#include "look_up_failure.h"
#include "members.h"
#include "numbers.h"
#include "sale_rules.h"
#include "shop_settings.h"
#include "text_box.h"
#include "texts.h"
#include "window_read.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace kasvel {

bool CashierWindow::return_mode() const { return m_return_mode && m_return_mode->isChecked(); }

EntryContext CashierWindow::entry_context() const {
  EntryContext c;
  c.member_loaded = m_sale.member_loaded();
  c.member_discount = m_sale.member_discount();
  c.return_mode = return_mode();
  c.points_ratio = m_services.settings().points_ratio();
  return c;
}

CashierWindow::EntryMode CashierWindow::entry_mode() const {
  return static_cast<EntryMode>(m_entry_mode->currentData().toInt());
}

void CashierWindow::select_entry_mode(EntryMode mode) {
  m_entry_mode->setCurrentIndex(m_entry_mode->findData(static_cast<int>(mode)));
}

void CashierWindow::open_keyword_search() {
  KeywordSearchWindow search(*this);
  m_services.opener.open_modal(search);
}

void CashierWindow::add_goods_to_cart() {
  const std::string code = m_barcode->text_utf8();
  const EntryMode mode = entry_mode();
  const bool by_code = mode == EntryMode::Barcode || mode == EntryMode::Pinyin;
  // A scanner's stray Enter on an empty box must not sell the goods whose
  // code happens to be empty, nor forget the last code scanned.
  if (code.empty() && by_code) return;
  m_last_entry = code;
  DbHandle db = m_services.databases.store_db.get();
  if (by_code) {
    const bool by_barcode = mode == EntryMode::Barcode;
    // The cashier waits at the till: answered or told within seconds, the
    // till drawn meanwhile.
    const GoodsRows found = read_waiting(m_services, [&] {
      const DbTimeLimit limit(kDbLookUpLimits);
      return by_barcode ? goods_by_barcode(db, code) : goods_by_pinyin(db, code);
    });
    if (!found) {
      tell_look_up_failed("商品", db);
      return;
    }
    if (by_barcode && found->size() >= 2) {
      BarcodeChoiceWindow choice(*this, *found);
      if (!choice.took_single_row()) m_services.opener.open_modal(choice);
      return;
    }
    if (!found->empty()) {
      // A pinyin code shared by several goods takes the first one only.
      const GoodsRow& goods = found->front();
      if (!sold_by_direct_entry(goods)) {
        m_barcode->set_text(QString());
        m_barcode->setFocus();
        return;
      }
      m_barcode->set_text(QString());
      enter_line(cart_line_for(goods, EntryWay::Direct, entry_context()));
      return;
    }
  }
  m_barcode->set_text(QString());
  // Nothing entered: the cart is settled all the same (a line edited to
  // quantity 0 becomes one item).
  const double ratio = m_services.settings().points_ratio();
  after_entry(m_sale.settle_lines(return_mode(), ratio));
}

void CashierWindow::tell_look_up_failed(const std::string& what, const DbHandle& db) {
  // Not "no such goods": the database did not answer. The code stays in
  // the box, chosen, for Enter once it answers again (or the next scan).
  tell_look_up_failure(m_services.messages, what, db);
  m_barcode->setFocus();
  m_barcode->selectAll();
}

int CashierWindow::enter_line(const CartLine& line) {
  // The ratio is read once for the whole cart, not once per line.
  const int shown = m_sale.add_line(line, return_mode(), m_services.settings().points_ratio());
  after_entry(shown);
  return shown;
}

void CashierWindow::after_entry(int shown_line) {
  // The cashier sees the line entered, or the earlier line it went into.
  show_cart_line(shown_line);
  m_barcode->setFocus();
  show_customer_display("0.00");
}

bool CashierWindow::begin_entry_with(const QKeyEvent& key) {
  // A chord (Ctrl+1 chooses the entry mode) types nothing.
  const Qt::KeyboardModifiers chord = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
  const bool typed =
      !key.text().isEmpty() && key.text().at(0).isPrint() && !(key.modifiers() & chord);
  if (!typed) return false;
  m_barcode->setFocus();
  m_barcode->insert(key.text());
  return true;
}

void CashierWindow::choose_entry_mode() {
  m_barcode->setFocus();
  if (entry_mode() == EntryMode::Keyword)
    open_keyword_search();
  else
    m_barcode->set_text(to_upper_case(m_barcode->text_utf8()));
}

void CashierWindow::recall_last_entry(int key) {
  if (key == Qt::Key_Up) {
    m_barcode->set_text(m_last_entry);
    m_barcode->selectAll();
  } else if (key == Qt::Key_Down) {
    m_barcode->set_text(QString());
    m_barcode->selectAll();
  }
}

void CashierWindow::after_choice_window(bool empty_barcode_box, int entered_line) {
  select_entry_mode(EntryMode::Barcode);
  m_barcode->setFocus();
  if (empty_barcode_box) m_barcode->set_text(QString());
  const int count = m_sale.line_count();
  int shown = m_sale.settle_lines(return_mode(), m_services.settings().points_ratio());
  // Goods taken in the window went into their line as they were taken; that
  // line stays in view unless settling now merged lines away.
  if (m_sale.line_count() == count && entered_line >= 0 && entered_line < count)
    shown = entered_line;
  after_entry(shown);
}

// ----- member of the sale -----

std::string CashierWindow::member_card() const { return m_sale.member_card(); }

std::string CashierWindow::member_id() const { return m_sale.member_id(); }

void CashierWindow::hand_over_member(const std::string& card, const std::string& member_id) {
  if (card.empty()) {
    // No member handed over: a stale id without its card would let the next
    // sale change the points of a member nobody chose.
    reset_member_of_sale();
    return;
  }
  m_sale.set_member_card(card);
  look_up_member(member_id);
}

void CashierWindow::show_member_on_cashier() { look_up_member(m_sale.member_id()); }

void CashierWindow::look_up_member(const std::string& preferred) {
  const DbHandle db = m_services.databases.store_db.get();
  const std::string card = m_sale.member_card();
  // The member already chosen stays chosen when another shares the card: a
  // member window hands over the row id, and the refresh after a card
  // payment must show the member charged.
  // The holder and the holder's class in one round trip, answered or told
  // within seconds.
  const CardHolderWithClass lookup = read_waiting(m_services, [&] {
    const DbTimeLimit limit(kDbLookUpLimits);
    return find_card_holder_with_class(db, card, preferred);
  });
  const CardHolderLookup& found = lookup.holder;
  if (found.result == CardHolder::Several) {
    // Taking the first holder would put the sale's points (and a card
    // payment) on a member nobody chose.
    reset_member_of_sale();
    m_services.messages.tell("卡号[" + card +
                                 "]属于多位会员，请按F2打开会员管理，用手机号或身份证号查找本单会员！",
                             kNoticeTitle, Icon::Warning);
    return;
  }
  if (found.result == CardHolder::Failed) {
    tell_look_up_failed("会员", db);
    return;
  }
  // Nothing found leaves the member as shown.
  if (found.result == CardHolder::One) {
    m_sale.set_member(member_of_sale(found.member));
    apply_member_discount(lookup.member_class);
    return;
  }
  load_member_discount();
}

void CashierWindow::load_member_discount() {
  // An ordinary customer has no class to look up: the discount is "1" until
  // a member is shown.
  const std::optional<SaleMember>& member = m_sale.member();
  if (!member) {
    m_barcode->setFocus();
    return;
  }
  const DbHandle db = m_services.databases.store_db.get();
  apply_member_discount(read_waiting(m_services, [&] {
    const DbTimeLimit limit(kDbLookUpLimits);
    return find_member_class(db, member->member_class);
  }));
}

void CashierWindow::apply_member_discount(const MemberClassLookup& discount) {
  // A class without a row gives no discount: keeping the factor of an
  // earlier member would price this member's goods wrongly. A look-up that
  // failed changes nothing.
  if (discount.found == Found::Yes)
    m_sale.set_member_discount(discount.member_class.factor);
  else if (discount.found == Found::No)
    m_sale.set_member_discount("1");
  m_barcode->setFocus();
}

void CashierWindow::reset_member_of_sale() {
  m_sale.reset_member();
  m_barcode->setFocus();
}

}  // namespace kasvel
