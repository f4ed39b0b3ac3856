#include "card_payment_window.h"
#include "till_probe.h"
#include "cashier_fixture.h"
#include "payment_probe.h"
#include "payment_window.h"
#include "recording_printer.h"
#include "sql_quote.h"
#include "tcp_forwarder.h"
#include "text_box.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <functional>

namespace kasvel {
namespace {

using namespace test;

class CardPaymentTest : public CashierFixture {
 protected:
  void SetUp() override {
    CashierFixture::SetUp();
    ShopSettings(tdb.run_dir()).set_points_ratio("1");
    ShopSettings(tdb.run_dir()).set_ticket_printing("真");
    ShopSettings(tdb.run_dir()).set_ticket_printer("TicketPrinter");
    ShopSettings(tdb.run_dir()).set_card_payment_earns_points("");
    ShopSettings(tdb.run_dir()).set_customs_category("跨境");
    for (const char* code : {"A", "B"})
      tdb.exec(std::string("insert into spzj set tm2=") + sql_text(code) +
               ",pm2='可乐',xsj2='10',hyj2='10',jhj2='6',jhl2='50',fl2='饮料',spzt2='启用',"
               "jsjf2='启用',yxdz2='启用'");
    tdb.exec("update spzj set pm2='奶粉',fl2='跨境' where tm2='B'");
    for (const char* card : {"8001", "8002"})
      tdb.exec(std::string("insert into xzhy set hykh6=") + sql_text(card) +
               ",hyfl6='金卡',hyxm6='王芳',hydh6='139',ye6='100',jf6='10',hysr6='',lxdz6=''");
    open();
  }

  // A sale of 2 × A and 1 × B (30 in all) for the member of card 8001 with
  // `balance` on the card; nothing sold yet.
  void new_sale(const std::string& balance) {
    tdb.exec("delete from xsdh");
    tdb.exec("update spzj set jhl2='50'");
    tdb.exec("update xzhy set ye6=" + sql_text(balance) + ",jf6='10'");
    window->start_new_sale();
    for (const char* code : {"A", "A", "B"}) {
      find<TextBox>("编辑框1")->set_text(code);
      TillProbe::add_goods_to_cart(*window);
    }
    find<TextBox>("编辑框3")->set_text("8001");
    window->show_member_on_cashier();
    printer.jobs.clear();
    boxes.shown.clear();
    card_opened = false;
  }

  // Settles the sale, types `received` in the payment window, presses its
  // card button and runs `in_card` in the card window.
  void pay_by_card(const std::string& received,
                   std::function<void(CardPaymentWindow&)> in_card = {}) {
    opener.on_open = [this, received, in_card](QDialog& d) {
      if (d.objectName() == "CardPaymentWindow") {
        auto& card = static_cast<CardPaymentWindow&>(d);
        card_opened = true;
        PaymentWindow* payment = current_payment;
        kind_in_card = payment->findChild<QLabel*>("透明标签2")->text().toStdString();
        received_in_card = box_of(*payment, "编辑框2")->text_utf8();
        if (in_card) in_card(card);
        paid = card.paid();
        return;
      }
      auto& w = static_cast<PaymentWindow&>(d);
      current_payment = &w;
      box_of(w, "编辑框2")->set_text(received);
      earned = window->sale().points_earned().text();
      w.findChild<QPushButton*>("图形按钮17")->click();
      payment_open = w.isVisible();
      kind_after = w.findChild<QLabel*>("透明标签2")->text().toStdString();
      received_after = box_of(w, "编辑框2")->text_utf8();
      change_after = box_of(w, "编辑框3")->text_utf8();
      member_after = window->findChild<QLabel*>("透明标签5")->text().toStdString();
    };
    TillProbe::settle_sale(*window);
  }

  static void pay(CardPaymentWindow& card, const std::string& amount) {
    box_of(card, "编辑框11")->set_text(amount);
    card.findChild<QPushButton*>("图形按钮11")->click();
  }

  std::string balance(const char* card = "8001") {
    return tdb.scalar(std::string("select ye6 from xzhy where hykh6=") + sql_text(card));
  }
  std::string sales_rows() { return tdb.scalar("select count(*) from xsdh"); }
  bool receipt_printed() const {
    for (const auto& job : printer.jobs)
      for (const std::string& text : job.texts())
        if (text.find("单据号：") != std::string::npos) return true;
    return false;
  }
  std::vector<std::string> receipt() const {
    return printer.jobs.empty() ? std::vector<std::string>{} : printer.jobs.front().texts();
  }
  bool printed(const std::string& text) const {
    auto texts = receipt();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }

  PaymentWindow* current_payment = nullptr;
  bool card_opened = false;
  bool paid = false;
  bool payment_open = false;
  std::string kind_in_card, received_in_card, kind_after, received_after, change_after, earned;
  std::string member_after;  // the till's member name once the card window closed
};

TEST_F(CardPaymentTest, OpensForAMemberWhoseBalanceExceedsTheWholeReceivedAmount) {
  struct Case {
    const char* balance;
    const char* received;
    int answer;
    bool opens;
  };
  const Case cases[] = {
      {"50", "50", answer::kYes, false},      // 50 − 50 is not above 0
      {"50.5", "50.9", answer::kYes, true},   // 50.5 − 50
      {"100", "30", answer::kYes, true},
      {"100", "30", answer::kNo, false},
      {"29", "30", answer::kYes, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.balance) + " / " + c.received);
    new_sale(c.balance);
    if (c.answer == answer::kNo) boxes.script({answer::kNo});
    pay_by_card(c.received);
    EXPECT_EQ(card_opened, c.opens);
    if (c.answer == answer::kYes && !c.opens) {
      EXPECT_EQ(toast.last_text(), "没有读取到会员卡信息或卡内余额不足，无法使用此扣费功能！");
    }
    if (c.opens) {
      EXPECT_EQ(boxes.shown.front().text, "您确定要使用 会员卡 充值吗？");
      EXPECT_EQ(kind_in_card, "储值卡");
      EXPECT_EQ(received_in_card, "会员卡扣款");
      // Closed without paying: cash again, the received amount back to due.
      EXPECT_EQ(kind_after, "现金");
      EXPECT_EQ(received_after, "30");
      EXPECT_EQ(change_after, "0");
    } else {
      EXPECT_EQ(kind_after, "现金");
      EXPECT_EQ(received_after, c.received);
    }
    EXPECT_TRUE(payment_open);
    EXPECT_EQ(balance(), c.balance);
    EXPECT_EQ(sales_rows(), "0");
  }

  // Without a member the card button refuses, whatever the box holds.
  new_sale("100");
  window->reset_member_of_sale();
  find<TextBox>("编辑框3")->set_text("9999");
  pay_by_card("30");
  EXPECT_FALSE(card_opened);
  EXPECT_EQ(toast.last_text(), "没有读取到会员卡信息或卡内余额不足，无法使用此扣费功能！");
}

TEST_F(CardPaymentTest, TheWindowShowsTheMemberAndTheAmountDueAndTakesKeys) {
  new_sale("100");
  pay_by_card("30", [](CardPaymentWindow& card) {
    EXPECT_EQ(card.windowTitle(), "测试小店   会员扣款");
    const std::pair<const char*, const char*> shown[] = {
        {"编辑框1", "8001"}, {"编辑框2", "8001"}, {"编辑框3", "100"}, {"编辑框4", "10"},
        {"编辑框5", "金卡"}, {"编辑框6", "王芳"}, {"编辑框7", "139"}, {"编辑框11", "30"}};
    for (auto [name, text] : shown) EXPECT_EQ(box_of(card, name)->text_utf8(), text) << name;
    EXPECT_EQ(box_of(card, "编辑框10")->text_utf8(), "70");
    EXPECT_EQ(card.focusWidget(), box_of(card, "编辑框1"));
    // The member boxes hand the focus back to the card box.
    QApplication::setActiveWindow(&card);
    box_of(card, "编辑框3")->setFocus();
    EXPECT_EQ(card.focusWidget(), box_of(card, "编辑框1"));
    // The keypad types into the box in use.
    box_of(card, "编辑框11")->setFocus();
    box_of(card, "编辑框11")->selectAll();
    for (const char* key : {"图形按钮2", "图形按钮5", "图形按钮14", "图形按钮5", "图形按钮13",
                            "图形按钮10"})
      card.findChild<QPushButton*>(key)->click();
    EXPECT_EQ(box_of(card, "编辑框11")->text(), "25.50");
    EXPECT_EQ(box_of(card, "编辑框10")->text_utf8(), "74.5");
  });
  EXPECT_TRUE(card_opened);
}

// The card window looks the card up as it opens: a look-up the database
// did not answer is told over the window once it is up, not before it,
// and the card stays in its box while no member is shown to be charged.
TEST_F(CardPaymentTest, ACardLookUpTheDatabaseDidNotAnswerIsToldOverTheCardWindow) {
  new_sale("100");
  const DbHandle gone = connection_whose_server_is_gone(tdb.store_name());
  ASSERT_TRUE(gone);
  std::vector<bool> card_window_up;
  boxes.on_ask = [&](const ScriptedMessageBox::Shown& shown) {
    // The database goes once the cashier has chosen the card.
    if (shown.text == "您确定要使用 会员卡 充值吗？") store_db.replace(gone);
    if (!shown.text.starts_with("无法查询会员")) return;
    bool up = false;
    for (QWidget* w : QApplication::topLevelWidgets())
      up = up || (qobject_cast<CardPaymentWindow*>(w) && w->isVisible());
    card_window_up.push_back(up);
  };
  // The card's look-up waits only once the window is up, serving it.
  std::vector<std::pair<bool, bool>> waits;  // served, card window up
  db_set_window_wait_watch([&](bool serving) {
    bool up = false;
    for (QWidget* w : QApplication::topLevelWidgets())
      up = up || (qobject_cast<CardPaymentWindow*>(w) && w->isVisible());
    if (store_db.get() == gone) waits.emplace_back(serving, up);
  });
  pay_by_card("30", [&](CardPaymentWindow& card) {
    db_set_window_wait_watch(nullptr);
    ASSERT_FALSE(waits.empty());
    for (const auto& [served, up] : waits) {
      EXPECT_TRUE(served);
      EXPECT_TRUE(up);
    }
    EXPECT_EQ(card_window_up, std::vector<bool>{true});
    EXPECT_EQ(box_of(card, "编辑框1")->text_utf8(), "8001");
    for (const char* name : {"编辑框2", "编辑框3", "编辑框6"})
      EXPECT_EQ(box_of(card, name)->text_utf8(), "") << name;
    store_db.replace(tdb.connect_store());
    card.reject();
  });
  EXPECT_TRUE(card_opened);
  EXPECT_EQ(card_window_up, std::vector<bool>{true});
  EXPECT_EQ(boxes.shown.back().text,
            "无法查询会员，请稍后重试：" + db_failure_text(db_last_error(gone)));
  EXPECT_EQ(sales_rows(), "0");
}

// Whether a member is there is the sale's to say, not a name: a member who
// is called "姓名" (the till's text for nobody) pays by card like any other.
// The card window works out the balance left from the member it found, not
// from what a box reads.
TEST_F(CardPaymentTest, AMemberCalledLikeTheTillsTextForNobodyPaysByCard) {
  tdb.exec("update xzhy set hyxm6='姓名' where hykh6='8001'");
  new_sale("100");
  ASSERT_EQ(find<QLabel>("透明标签5")->text(), "姓名");
  ASSERT_TRUE(window->sale().member().has_value());
  pay_by_card("30", [&](CardPaymentWindow& card) {
    box_of(card, "编辑框3")->set_text("0");
    box_of(card, "编辑框11")->set_text("40");
    EXPECT_EQ(box_of(card, "编辑框10")->text_utf8(), "60");
    pay(card, "30");
  });
  EXPECT_TRUE(card_opened);
  EXPECT_TRUE(paid);
  EXPECT_EQ(balance(), "70");
}

TEST_F(CardPaymentTest, DeductsAnAmountUpToTheStoredBalanceWithTheSale) {
  struct Case {
    const char* amount;
    bool paid;
    const char* balance_after;
    const char* message;  // the toast or the message box, "" when paid
  };
  const Case cases[] = {
      {"30", true, "70", ""},
      {"100", true, "0", ""},
      {"12.5", true, "87.5", ""},
      {"100.01", false, "100", "余额扣款失败！卡内余额不足，本次销售没有保存。"},
      {"-5", false, "100", "扣款金额必须是大于0的数字！"},
      {"0", false, "100", "扣款金额必须是大于0的数字！"},
      {"abc", false, "100", "扣款金额必须是大于0的数字！"},
      {"12abc", false, "100", "扣款金额必须是大于0的数字！"},
      {"", false, "100", "请输入要扣款的金额！"},
      // Fifteen digits: the balance left would be stored rounded.
      {"99.0000000000001", false, "100", "扣款金额的有效数字超过13位，无法准确保存！"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    new_sale("100");
    const std::string order = window->sale().order_number();
    pay_by_card("30", [&](CardPaymentWindow& card) { pay(card, c.amount); });
    EXPECT_EQ(paid, c.paid);
    EXPECT_EQ(balance(), c.balance_after);
    EXPECT_EQ(balance("8002"), "100");
    EXPECT_EQ(tdb.scalar("select jf6 from xzhy where hykh6='8001'"), "10");  // HYKKKJJF off
    if (c.paid) {
      EXPECT_EQ(tdb.scalar("select group_concat(concat_ws('|',xsdh7,sptm7,spmc7,sl7,xiaoji7,ssk7,"
                           "hyxm7,hydj7,gsye7,gsjf7,hykh7,fkfs7,spjj7) order by xsdhid7 "
                           "separator ';') from xsdh"),
                order + "|A|可乐|2|20|" + c.amount + "|王芳|金卡|100|10|8001|会员卡扣款付款|6;" +
                    order + "|B|奶粉|1|10|" + c.amount + "|王芳|金卡|100|10|8001|会员卡扣款付款|6");
      EXPECT_EQ(tdb.scalar("select group_concat(jhl2 order by spzjid2) from spzj"), "48,49");
      EXPECT_EQ(toast.last_text(), "余额扣款成功！");
      EXPECT_FALSE(payment_open);
      EXPECT_TRUE(printed("   测试小店-储值卡付款"));
      EXPECT_TRUE(printed("实收：会员卡扣款     找零：0"));
      EXPECT_TRUE(printed(std::string("卡内余额：") + c.balance_after));
      EXPECT_EQ(window->sale().line_count(), 0);
      EXPECT_NE(window->sale().order_number(), order);
      EXPECT_EQ(find<QLabel>("透明标签5")->text(), "姓名");
      EXPECT_EQ(find<TextBox>("编辑框3")->text(), "");
    } else {
      EXPECT_EQ(sales_rows(), "0");
      EXPECT_EQ(tdb.scalar("select group_concat(jhl2) from spzj"), "50,50");  // rolled back
      EXPECT_TRUE(printer.jobs.empty());
      // A refused amount is a toast; a charge the database refused, a box.
      const bool boxed = std::string(c.message).rfind("余额扣款失败", 0) == 0;
      EXPECT_EQ(boxed ? boxes.last_text() : toast.last_text(), c.message);
      // The sale is still there to be paid otherwise.
      EXPECT_TRUE(payment_open);
      EXPECT_EQ(window->sale().line_count(), 2);
      EXPECT_EQ(window->sale().order_number(), order);
      EXPECT_EQ(member_after, "王芳");
      EXPECT_EQ(kind_after, "现金");
    }
  }
}

TEST_F(CardPaymentTest, PointsAreAddedOnlyWhenTheShopSaysSo) {
  ShopSettings(tdb.run_dir()).set_card_payment_earns_points("真");
  new_sale("100");
  pay_by_card("30", [](CardPaymentWindow& card) { pay(card, "30"); });
  ASSERT_TRUE(paid);
  ASSERT_FALSE(earned.empty());
  EXPECT_EQ(tdb.scalar("select jf6 from xzhy where hykh6='8001'"),
            std::to_string(10 + std::stoi(earned)));
  EXPECT_EQ(balance(), "70");
}

TEST_F(CardPaymentTest, OnlyTheMemberOfTheSaleIsCharged) {
  struct Case {
    const char* what;
    std::function<void(CardPaymentWindow&)> step;
  };
  auto search = [](const char* card_number) {
    return [card_number](CardPaymentWindow& card) {
      box_of(card, "编辑框1")->set_text(card_number);
      card.findChild<QPushButton*>("按钮2")->click();
    };
  };
  const Case cases[] = {
      {"an unknown card", search("9999")},
      {"a pattern", search("800_")},
      {"another member's card", search("8002")},
      {"cleared boxes",
       [](CardPaymentWindow& card) { card.findChild<QPushButton*>("按钮1")->click(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    new_sale("100");
    pay_by_card("30", [&](CardPaymentWindow& card) {
      c.step(card);
      if (std::string(c.what) != "another member's card") {
        EXPECT_EQ(PaymentProbe::card_member_id(card), "");
        for (const char* name : {"编辑框2", "编辑框3", "编辑框6"})
          EXPECT_EQ(box_of(card, name)->text(), "") << name;
      }
      pay(card, "30");
    });
    EXPECT_FALSE(paid);
    EXPECT_EQ(boxes.last_text(), "没有读取到本单会员的会员卡信息，请搜索本单会员的卡号后再扣款！");
    EXPECT_EQ(balance("8001"), "100");
    EXPECT_EQ(balance("8002"), "100");
    EXPECT_EQ(sales_rows(), "0");
    EXPECT_TRUE(printer.jobs.empty());
  }
}

TEST_F(CardPaymentTest, TheMemberHandedOverIsChargedWhenAnotherSharesTheCard) {
  tdb.exec("insert into xzhy set hykh6='8001',hyfl6='金卡',hyxm6='李娜',hydh6='138',ye6='100',"
           "jf6='10',hysr6='',lxdz6=''");
  const std::string first = tdb.scalar("select min(xzhyid6) from xzhy where hykh6='8001'");
  const std::string second = tdb.scalar("select xzhyid6 from xzhy where hyxm6='李娜'");
  new_sale("100");
  window->hand_over_member("8001", second);
  ASSERT_EQ(window->sale().member()->name, "李娜");
  std::string shown_id;
  pay_by_card("30", [&](CardPaymentWindow& card) {
    shown_id = PaymentProbe::card_member_id(card);
    pay(card, "30");
  });
  EXPECT_TRUE(paid);
  EXPECT_EQ(shown_id, second);
  EXPECT_EQ(tdb.scalar("select ye6 from xzhy where xzhyid6=" + second), "70");
  EXPECT_EQ(tdb.scalar("select ye6 from xzhy where xzhyid6=" + first), "100");
  EXPECT_EQ(tdb.scalar("select distinct hyxm7 from xsdh"), "李娜");
  EXPECT_TRUE(printed("卡内余额：70"));  // the receipt shows the member charged
}

TEST_F(CardPaymentTest, ARechargeMadeMeanwhileCountsInTheBalance) {
  new_sale("100");
  pay_by_card("30", [this](CardPaymentWindow& card) {
    // Another till recharges the card while this window shows 100.
    tdb.exec("update xzhy set ye6='150' where hykh6='8001'");
    pay(card, "120");
  });
  EXPECT_TRUE(paid);
  EXPECT_EQ(balance(), "30");
  // The rows keep the balance the till showed before the sale.
  EXPECT_EQ(tdb.scalar("select distinct gsye7 from xsdh"), "100");
}

// The answer to a sale's commit is lost and the server cannot be asked at
// once: the sale stays on screen, "may be stored". The cashier adds a line
// and pays again, by cash or by card, once the server answers. The earlier
// sending is looked for first: stored, the cashier is told its number and
// amount and nothing more is stored or charged; not stored, the cart as it
// stands now is stored under its number. Either way one set of rows, one
// stock move, one charge.
TEST_F(CardPaymentTest, AChangedSalePaidAgainAfterAnUnknownOutcomeIsStoredOnce) {
  struct Case {
    const char* what;
    bool by_card;
    DbCommitFault fault;  // LoseCommitAnswer: stored; BreakBeforeCommit: not
  };
  const Case kCases[] = {
      {"by cash, the earlier sending stored", false, DbCommitFault::LoseCommitAnswer},
      {"by card, the earlier sending stored", true, DbCommitFault::LoseCommitAnswer},
      {"by cash, the earlier sending not stored", false, DbCommitFault::BreakBeforeCommit},
      {"by card, the earlier sending not stored", true, DbCommitFault::BreakBeforeCommit},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    new_sale("100");
    ASSERT_EQ(window->sale().line_count(), 2) << boxes.last_text();
    const std::string order = window->sale().order_number();
    store_db.replace(tdb.connect_store_whose_account_goes());
    store_db.get()->set_next_commit_fault(c.fault);
    const auto pay_now = [&](const char* amount) {
      if (c.by_card) {
        pay_by_card(amount, [&](CardPaymentWindow& card) { pay(card, amount); });
        return;
      }
      opener.on_open = [&](QDialog& d) {
        auto& w = static_cast<PaymentWindow&>(d);
        box_of(w, "编辑框2")->set_text(amount);
        w.findChild<QPushButton*>("图形按钮11")->click();
        payment_open = w.isVisible();
      };
      TillProbe::settle_sale(*window);
    };
    boxes.shown.clear();
    pay_now("30");
    EXPECT_TRUE(payment_open);
    // Told so (after it, the card window's closing may tell that the till
    // could not show the member again).
    EXPECT_TRUE(std::any_of(boxes.shown.begin(), boxes.shown.end(), [](const auto& box) {
      return box.text.find("请不要重新收款") != std::string::npos;
    })) << boxes.last_text();
    EXPECT_FALSE(receipt_printed());
    ASSERT_EQ(window->sale().order_number(), order);

    // The server answers again, and the cashier adds one more A and loads
    // the member's card again (a payment window that closes unpaid leaves
    // an ordinary customer).
    tdb.bring_back_the_account_that_went();
    find<TextBox>("编辑框1")->set_text("A");
    TillProbe::add_goods_to_cart(*window);
    ASSERT_EQ(window->sale().line_count(), 2) << boxes.last_text();
    find<TextBox>("编辑框3")->set_text("8001");
    window->show_member_on_cashier();
    ASSERT_TRUE(window->sale().member_loaded()) << boxes.last_text();
    pay_now("40");
    tdb.exec("drop user " + sql_text(tdb.store_name()) + "@'%'");

    EXPECT_FALSE(payment_open);
    EXPECT_EQ(tdb.scalar("select count(distinct xsdh7) from xsdh"), "1");
    EXPECT_EQ(tdb.scalar("select count(*) from xsdh where xsdh7=" + sql_text(order)), "2");
    EXPECT_EQ(window->sale().line_count(), 0);
    EXPECT_NE(window->sale().order_number(), order);
    if (c.fault == DbCommitFault::LoseCommitAnswer) {
      // The sale of 30 as it was first sent; told, nothing more stored.
      EXPECT_EQ(boxes.last_text(),
                "单据号" + order +
                    "的销售已经保存（金额30元），没有再次保存。之后对本单的改动没有保存："
                    "请作为新的一单重新收款。");
      EXPECT_EQ(tdb.scalar("select group_concat(jhl2 order by spzjid2) from spzj"), "48,49");
      EXPECT_EQ(balance(), c.by_card ? "70" : "100");
      EXPECT_FALSE(receipt_printed());
    } else {
      // The sale as it stands: 3 × A and B, 40.
      EXPECT_EQ(tdb.scalar("select group_concat(concat(sptm7,'×',sl7) order by sptm7) from xsdh"),
                "A×3,B×1");
      EXPECT_EQ(tdb.scalar("select group_concat(jhl2 order by spzjid2) from spzj"), "47,49");
      EXPECT_EQ(balance(), c.by_card ? "60" : "100");
      EXPECT_TRUE(receipt_printed());
    }
  }
}

TEST_F(CardPaymentTest, CustomsDataGoWithTheLinesOfTheCustomsCategory) {
  new_sale("100");
  pay_by_card("30", [this](CardPaymentWindow& card) {
    // As the customs window leaves them for the payment.
    window->sale().customs() = {"13800005678", "李四", "110101", "北京"};
    pay(card, "30");
  });
  ASSERT_TRUE(paid);
  EXPECT_EQ(tdb.scalar("select group_concat(concat_ws('|',sptm7,sfz_sjh,sfz_xm,sfz_sfzh,sfz_dz) "
                       "order by xsdhid7 separator ';') from xsdh"),
            "A||||;B|13800005678|李四|110101|北京");
  EXPECT_EQ(window->sale().customs().phone, "");
}

}  // namespace
}  // namespace kasvel
