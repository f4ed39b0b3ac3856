/*
 * Tests the delivery slip printed from the A4 print menu. Each choice first asks a yes/no
 * question. On yes, one job goes to the ticket printer with the shop's QR picture and a fixed
 * sequence of texts built from the cart, the shown member, the custom contents and the phone
 * settings. expected() builds that sequence, so each test only supplies the cart, count, total,
 * member and payment lines. Printing leaves the cart alone and records no sale, and without a
 * printer the cashier gets a toast; a last test reads a slip back from a PDF.
 */
#include "cashier_fixture.h"
#include "cart_lines.h"
#include "till_probe.h"
#include "delivery_slip.h"
#include "pdf_reading.h"
#include "qr_image.h"
#include "recording_printer.h"
#include "run_directory.h"
#include "text_box.h"

#include <QAction>
#include <QMenu>

#include <algorithm>

namespace kasvel {
namespace {

using namespace test;
using Kind = RecordingPrinter::Item::Kind;

// A 12-field cart row with the given name, base price and quantity; the other fields are fixed.
CartLine line(const std::string& name, const char* base, const char* quantity) {
  return {"6901", name, base, "1", quantity, "", "", "7", "50", "1", "0", "饮料"};
}

class DeliverySlipTest : public CashierFixture {
 protected:
  void SetUp() override {
    // The base SetUp runs first, and the settings and shop QR file below are in place before any
    // test opens the window.
    CashierFixture::SetUp();
    ShopSettings(tdb.run_dir()).set_shop_name("测试小店");
    ShopSettings(tdb.run_dir()).set_ticket_printer("TicketPrinter");
    ShopSettings(tdb.run_dir()).set_ticket_printing("假");
    ShopSettings(tdb.run_dir()).set_custom_content(1, "谢谢惠顾");
    ShopSettings(tdb.run_dir()).set_custom_content(2, "欢迎再来");
    // Custom content 3 is empty and prints no line.
    ShopSettings(tdb.run_dir()).set_custom_content(3, "");
    ShopSettings(tdb.run_dir()).set_service_phone("400-1");
    ShopSettings(tdb.run_dir()).set_joining_hotline("400-2");
    write_file_atomically(tdb.run_dir() / "1.jpg", make_qr_image("shop", 0, 4, 1.0).toStdString(), 0644);
  }
  void choose(const char* item) {
    // Finds the entry by object name inside the A4 print menu.
    menu("A4打印管理")->findChild<QAction*>(item)->trigger();
  }

  // The texts a slip prints after the shop's QR picture.
  std::vector<std::string> expected(const std::vector<std::string>& lines_part,
                                    const std::string& count, const std::string& total,
                                    const std::vector<std::string>& member,
                                    const std::string& last) {
    // A blank first line, nine padding lines, the scan caption and four more padding lines come
    // before the header.
    std::vector<std::string> t = {" "};
    for (int i = 0; i < 9; ++i) t.push_back("   ");
    t.push_back("        扫一扫有惊喜");
    for (int i = 0; i < 4; ++i) t.push_back("   ");
    // Separators are 27 dashes.
    const std::string separator(27, '-');
    t.insert(t.end(),
             {"   测试小店-送货单", "收银员：收银员甲", "单据号：" + window->sale().order_number(),
              "时间：2016年8月11日6时20分30秒", separator, "产品名        单价  数量  小计"});
    t.insert(t.end(), lines_part.begin(), lines_part.end());
    t.insert(t.end(), {separator, count, "现价：" + total, separator});
    t.insert(t.end(), member.begin(), member.end());
    // Only the two non-empty custom contents print, followed by both phone lines, a 17-space line
    // and the payment line.
    t.insert(t.end(), {separator, "谢谢惠顾", "欢迎再来", "客服电话：400-1", "加盟热线：400-2",
                       std::string(17, ' '), last});
    return t;
  }
};

TEST_F(DeliverySlipTest, BothKindsPrintTheCartAfterTheQuestion) {
  struct Case {
    const char* item;
    const char* question;
    const char* last;
  };
  const Case cases[] = {{"线上支付", "是否打印送货单小票？——线上支付", "付款方式：线上付款"},
                        {"货到付款", "是否打印送货单小票？——货到付款", "付款方式：货到付款"}};
  open();
  // A member row that 编辑框3 and show_member_on_cashier then put on the cashier, so the slip prints
  // its details.
  tdb.exec("insert into xzhy set hykh6='M1',hyfl6='金卡',hyxm6='张三',ye6='100',jf6='5'");
  find<TextBox>("编辑框3")->set_text("M1");
  window->show_member_on_cashier();
  // Six Chinese characters fill the name column: no empty line follows.
  for (const CartLine& r : {line("可口可乐汽水", "3", "2"), line("雪碧", "4.5", "1")})
    test::put_lines(window->sale(), {r});
  window->recalculate_cart();
  // A snapshot of the cart, compared after both slips.
  const std::vector<CartLine> cart = window->sale().lines();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    printer.jobs.clear();
    boxes.shown.clear();
    // Answering no prints nothing; the same choice is then repeated with yes.
    boxes.script({answer::kNo});
    choose(c.item);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, c.question);
    EXPECT_EQ(boxes.shown[0].title, "温馨提示：");
    EXPECT_EQ(boxes.shown[0].buttons, Buttons::YesNo);
    EXPECT_TRUE(printer.jobs.empty());

    boxes.script({answer::kYes});
    choose(c.item);
    ASSERT_EQ(printer.jobs.size(), 1u);
    const RecordingPrinter::Job& job = printer.jobs[0];
    EXPECT_TRUE(job.finished);
    EXPECT_EQ(job.printer, "TicketPrinter");
    EXPECT_FALSE(job.request.show_dialog);
    EXPECT_EQ(job.request.paper_kind, kPaperA4);
    ASSERT_EQ(job.pictures().size(), 1u);
    const auto picture = job.pictures()[0];
    // The shop QR is drawn at (95, 1), 238 pixels square.
    EXPECT_EQ(std::vector<double>({picture.x, picture.y, picture.width, picture.height}),
              std::vector<double>({95, 1, 238, 238}));
    EXPECT_FALSE(picture.picture.isNull());
    // Each item prints its name on one line and its price, quantity and subtotal on the next: 3 ×
    // 2 = 6 and 4.5 × 1 = 4.5, giving three items and 10.5 in all.
    EXPECT_EQ(
        job.texts(),
        expected(
            {"可口可乐汽水", "              3   2   6", "雪碧", "              4.5   1   4.5"},
            "共计 3 件商品", "￥10.5",
            {"会员信息：尊贵的会员 张三", "卡号：M1", "等级：金卡", "卡内余额：100", "卡内积分：5"},
            c.last));
    // The long name is directly followed by its numbers.
    const auto items = job.text_items();
    auto at = std::find_if(items.begin(), items.end(),
                           [](const auto& i) { return i.text == "可口可乐汽水"; });
    ASSERT_NE(at, items.end());
    // The next text is one line height plus two pixels lower, so no empty line is inserted after a
    // six-character name.
    EXPECT_EQ((at + 1)->y - at->y, printer.line_height + 2 * printer.pixel);
  }
  // The slip records nothing and leaves the cart as it was.
  EXPECT_EQ(window->sale().lines(), cart);
  // No sale row is written.
  EXPECT_EQ(tdb.scalar("select count(*) from xsdh"), "0");
}

TEST_F(DeliverySlipTest, AnEmptyCartStillPrints) {
  open();
  choose("货到付款");
  ASSERT_EQ(printer.jobs.size(), 1u);
  // With an empty cart and no member, the member block falls back to its defaults.
  EXPECT_EQ(printer.jobs[0].texts(), expected({}, "共计 0 件商品", "￥0",
                                              {"会员信息：尊贵的会员 姓名", "卡号：",
                                               "等级：普通客户", "卡内余额：0", "卡内积分：0"},
                                              "付款方式：货到付款"));
}

TEST_F(DeliverySlipTest, WithoutAPrinterTheCashierIsTold) {
  // No installed printers and no default printer.
  printer.installed.clear();
  printer.system_default.clear();
  open();
  choose("线上支付");
  EXPECT_TRUE(printer.jobs.empty());
  EXPECT_EQ(toast.last_text(), "小票打印机未就绪，送货单没有打印！");
}

TEST(DeliverySlipPdf, ReadsBackFromAPdfFile) {
  TestDatabase tdb;
  TestServices tsv(tdb, "收银员乙", "收银员");
  // Slips go to a PDF under the run directory's slips folder.
  CupsPrinter pdf_printer(tsv.opener, tdb.run_dir());
  Services services = tsv.with_printer(pdf_printer);
  ShopSettings(tdb.run_dir()).set_shop_name("测试小店");
  ShopSettings(tdb.run_dir()).set_ticket_printer("pdf:slips");
  {
    // The window lives only in this block, and the file is read after it is gone.
    CashierWindow window(services);
    test::put_lines(window.sale(), {line("可乐", "3", "2")});
    window.recalculate_cart();
    // false picks the 货到付款 kind, as the payment line checked below shows.
    TillProbe::print_delivery_slip(window, false);
  }
  const auto files = pdf_files(tdb.run_dir() / "slips");
  ASSERT_EQ(files.size(), 1u);
  const std::vector<std::string> lines = pdf_lines(files[0]);
  // The subtotal 3 × 2 = 6 and the count of 2 come from the single line.
  for (const char* wanted :
       {"测试小店-送货单", "收银员：收银员乙", "可乐", "3 2 6", "共计 2 件商品", "现价：￥6",
        "等级：普通客户", "付款方式：货到付款"}) {
    bool found = false;
    for (const std::string& l : lines) {
      // pdftotext may widen or narrow runs of blanks.
      QString simplified = QString::fromStdString(l).simplified();
      found = found || simplified.contains(QString::fromUtf8(wanted));
    }
    EXPECT_TRUE(found) << wanted;
  }
}

}  // namespace
}  // namespace kasvel
