/*
 * Checks what is printed once a paid sale is stored, and the helpers that lay out item names and
 * remarks. ReceiptTest opens a cashier window with a cart, builds a PaymentWindow on it with 10
 * received, and calls finish_paid_sale through PaymentProbe. The recording printer then holds the
 * receipt job followed by the order ticket job, whose texts, y positions and pictures are
 * compared. Later cases turn printing off, name an unknown printer or remove every printer, and
 * check that the sale still moves on to a new order. The last test swaps in the real printer
 * layer, which writes PDF files, and reads them back.
 */
#include "cashier_fixture.h"
#include "payment_probe.h"
#include "payment_window.h"
#include "pdf_reading.h"
#include "print_jobs.h"
#include "qr_image.h"
#include "receipt.h"
#include "recording_printer.h"
#include "run_directory.h"
#include "text_box.h"

#include <QImage>
#include <QLabel>

#include <filesystem>

namespace kasvel {
namespace {

using namespace test;

// A line with the given name, price and quantity in category 饮料; the other fields are fixed.
CartLine line(const char* name, const char* price, const char* quantity) {
  return {"6901", name, price, "1", quantity, "", "", "1", "50", "1", "0", "饮料"};
}

class ReceiptTest : public CashierFixture {
 protected:
  // print_tickets runs in every test, so tests start with ticket printing set up unless they
  // change it.
  void SetUp() override {
    CashierFixture::SetUp();
    print_tickets();
  }
  void TearDown() override {
    // The payment window resets the cashier window's member as it goes.
    payment.reset();
    CashierFixture::TearDown();
  }

  // A cashier window holding the cart and its payment window, 10 received.
  CashierWindow& sale(const std::vector<CartLine>& rows) {
    CashierWindow& w = open();
    w.sale().set_lines(rows, 1);
    w.recalculate_cart();
    // The received box is filled after the window opens, replacing the due it opens on; 10 covers
    // each cart used here.
    payment = std::make_unique<PaymentWindow>(services, w);
    box("编辑框2")->set_text("10");
    return w;
  }
  TextBox* box(const char* name) const { return box_of(*payment, name); }
  // What the payment window does once the sale is stored.
  void print() { PaymentProbe::finish_paid_sale(*payment, true); }

  std::vector<std::string> receipt_texts() const {
    // Reads only the first job, the receipt, and gives an empty vector when nothing printed.
    return printer.jobs.empty() ? std::vector<std::string>{} : printer.jobs.front().texts();
  }
  // The y of the first text equal to `text` in the receipt, -1 if none.
  double y_of(const std::string& text) const {
    // Searches only the receipt, the first recorded job.
    for (const auto& item : printer.jobs.front().text_items())
      if (item.text == text) return item.y;
    return -1;
  }

  std::unique_ptr<PaymentWindow> payment;
};

TEST_F(ReceiptTest, PrintsTheWholeReceiptLineByLineThenTheOrderTicket) {
  write_file_atomically(tdb.run_dir() / "1.jpg", make_qr_image("shop", 0, 4, 1.0).toStdString());
  CashierWindow& w = sale({line("可口可乐", "3", "2"), line("农夫山泉矿泉", "2", "1")});
  w.sale().set_member_card("8001");
  w.sale().set_member(SaleMember{"", "王芳", "金卡", "100", "25"});
  payment->findChild<QPushButton*>("按钮17")->click();  // 微信
  // The cases count Chinese characters as two bytes each, so this 20-byte remark prints as a
  // 16-byte piece and a 4-byte piece.
  PaymentProbe::set_remark(*payment, "一二三四五六七八九十");  // 20 bytes
  w.sale().customs() = {"13912345678", "张三", "110101199001011234", "北京"};
  const std::string order = w.sale().order_number();
  const QByteArray order_qr = w.order_qr_picture();
  // The clock is set after the order number is made, so only the printed time and the next order
  // number use 7:00:00.
  clock.set({2016, 8, 11, 7, 0, 0});

  // finish_paid_sale is called with customs stored, which adds the phone-tail line at the end of
  // the receipt.
  print();

  ASSERT_EQ(printer.jobs.size(), 2u);
  const auto& receipt = printer.jobs[0];
  EXPECT_EQ(receipt.printer, "TicketPrinter");
  EXPECT_TRUE(receipt.finished);
  EXPECT_FALSE(receipt.request.show_dialog);
  EXPECT_TRUE(receipt.request.show_progress);
  EXPECT_EQ(receipt.request.paper_kind, kPaperA4);
  EXPECT_EQ(receipt.request.orientation, kPortrait);

  std::vector<std::string> expected = {" "};
  expected.insert(expected.end(), 9, "   ");
  expected.push_back("        扫一扫有惊喜");
  expected.insert(expected.end(), 4, "   ");
  // Traced: the title is the shop name, a hyphen and the kind chosen, WeChat. The original total
  // is 3×2 + 2×1 = 8 over 3 items, and 10 received less 8 leaves change 2. After 17 blanks the
  // remark is split at 16 bytes, and only the last four digits of the customs phone are printed.
  const std::vector<std::string> rest = {
      "   测试小店-微信付款",
      "收银员：收银员甲",
      "单据号：" + order,
      "时间：2016年8月11日7时",
      kSeparator,
      "产品名        单价  数量  小计",
      "可口可乐",
      "              3   2   6",
      "农夫山泉矿泉",
      "              2   1   2",
      kSeparator,
      "原价：8     总数：3",
      "现价：￥8  支付：8",
      "实收：10     找零：2",
      kSeparator,
      std::string(15, ' '),
      "会员信息：尊贵的会员 王芳",
      "卡号：8001",
      "等级：金卡",
      "卡内余额：100",
      "卡内积分：25",
      kSeparator,
      std::string(6, ' '),
      "感谢惠顾",
      "欢迎再来",
      "祝您愉快",
      "客服电话：400-100",
      "加盟热线：800-200",
      std::string(17, ' '),
      "一二三四五六七八",
      "九十",
      "手机尾号：5678报关已记录",
  };
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(receipt.texts(), expected);
  // Every line starts at x 0; columns are made from blanks inside the texts.
  for (const auto& item : receipt.text_items()) EXPECT_EQ(item.x, 0);

  // Lines of 40 and a pixel of 1: a printed line takes 42, an empty one 40.
  EXPECT_EQ(y_of("        扫一扫有惊喜"), 10 * 42);  // below the 238 high picture
  // The six-character name fills its column: an empty line follows it.
  EXPECT_EQ(y_of("农夫山泉矿泉") - y_of("              3   2   6"), 42);
  // The 12-byte name gets a break appended, so its price line sits 42 + 40 below it, against 42
  // for 可口可乐.
  EXPECT_EQ(y_of("              2   1   2") - y_of("农夫山泉矿泉"), 42 + 40);
  EXPECT_EQ(y_of("              3   2   6") - y_of("可口可乐"), 42);
  // The custom texts end with a break: one empty line before the phone.
  EXPECT_EQ(y_of("客服电话：400-100") - y_of("祝您愉快"), 42 + 40);
  // Every remark piece is followed by an empty line.
  EXPECT_EQ(y_of("九十") - y_of("一二三四五六七八"), 42 + 40);
  EXPECT_EQ(y_of("手机尾号：5678报关已记录") - y_of("九十"), 42 + 40);

  const auto shop_picture = receipt.pictures();
  ASSERT_EQ(shop_picture.size(), 1u);
  // The picture starts at y 1 and is 238 high, so the caption at 10 × 42 = 420 lies below it.
  EXPECT_EQ(shop_picture[0].x, 95);
  EXPECT_EQ(shop_picture[0].y, 1);
  EXPECT_EQ(shop_picture[0].width, 238);
  EXPECT_EQ(shop_picture[0].height, 238);
  EXPECT_EQ(shop_picture[0].picture, QImage::fromData(w.shop_qr_picture()));

  const auto& ticket = printer.jobs[1];
  EXPECT_EQ(ticket.printer, "TicketPrinter");
  EXPECT_TRUE(ticket.finished);
  EXPECT_EQ(ticket.request.paper_kind, kPaperA4);
  ASSERT_EQ(ticket.text_items().size(), 1u);
  EXPECT_EQ(ticket.text_items()[0].text, "销售单号快速扫描区—快速查单");
  // The ticket's only text sits at the top, with the 300-square order picture 100 below it.
  EXPECT_EQ(ticket.text_items()[0].y, 0);
  const auto order_picture = ticket.pictures();
  ASSERT_EQ(order_picture.size(), 1u);
  EXPECT_EQ(order_picture[0].x, 96);
  EXPECT_EQ(order_picture[0].y, 100);  // 10 mm below the top
  EXPECT_EQ(order_picture[0].width, 300);
  EXPECT_EQ(order_picture[0].height, 300);
  // Compared with the picture taken before printing, because the window makes a new one for the
  // next order, as checked below.
  EXPECT_EQ(order_picture[0].picture, QImage::fromData(order_qr));  // the paid order's

  // The printed receipt empties the customs data and moves on to a new sale.
  EXPECT_EQ(w.sale().customs().phone, "");
  EXPECT_EQ(w.sale().customs().name, "");
  EXPECT_EQ(w.sale().customs().id_number, "");
  EXPECT_EQ(w.sale().customs().address, "");
  EXPECT_EQ(w.sale().line_count(), 0);
  // The next order number starts with the clock's parts unpadded: 2016, 8, 11, 7 and 00 give
  // 2016811700.
  EXPECT_EQ(w.sale().order_number().substr(0, 10), "2016811700");
  EXPECT_NE(w.order_qr_picture(), order_qr);
  EXPECT_EQ(payment->focusWidget(), box("编辑框1"));
  // Both jobs finished, so the print unit is left holding none.
  EXPECT_FALSE(PaymentProbe::print_unit(*payment).has_job());
}

TEST_F(ReceiptTest, WithoutAMemberPrintsTheOrdinaryCustomerAndAnEmptyRemarkAsTwoEmptyLines) {
  // Only the customs phone is set, so the phone-tail line prints while the remark stays empty.
  sale({line("可乐", "3", "1")}).sale().customs().phone = "13912345678";
  print();

  const auto texts = receipt_texts();
  const auto member = std::find(texts.begin(), texts.end(), "会员信息：尊贵的会员 姓名");
  // Without a member, the block shows the name 姓名, an empty card number, the ordinary customer
  // level, and zero balance and points.
  ASSERT_NE(member, texts.end());
  EXPECT_EQ(std::vector<std::string>(member, member + 5),
            (std::vector<std::string>{"会员信息：尊贵的会员 姓名", "卡号：", "等级：普通客户",
                                      "卡内余额：0", "卡内积分：0"}));
  // The empty remark is one empty piece and its break: two empty lines
  // between the 17 blanks and the customs note.
  ASSERT_GE(texts.size(), 2u);
  EXPECT_EQ(texts[texts.size() - 2], std::string(17, ' '));
  EXPECT_EQ(texts.back(), "手机尾号：5678报关已记录");
  // The 17 blanks are followed by the empty piece and its break, two empty lines: 42 + 2 × 40.
  EXPECT_EQ(y_of(texts.back()) - y_of(std::string(17, ' ')), 42 + 2 * 40);
  EXPECT_EQ(printer.jobs.size(), 2u);
}

TEST_F(ReceiptTest, MissingSettingsPrintAsEmptyTextsAfterTheirCaptions) {
  const ShopSettings settings(tdb.run_dir());
  settings.set_shop_name("");
  for (int n : {1, 2, 3}) settings.set_custom_content(n, "");
  settings.set_service_phone("");
  settings.set_joining_hotline("");
  sale({line("可乐", "3", "1")});
  print();

  const auto texts = receipt_texts();
  // Each caption keeps its place with nothing after it; the title becomes the three blanks, a
  // hyphen and the cash kind.
  for (const char* text : {"   -现金付款", "客服电话：", "加盟热线："})
    EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
  // The three empty custom texts and their breaks are four empty lines.
  EXPECT_EQ(y_of("客服电话：") - y_of(std::string(6, ' ')), 42 + 4 * 40);
}

TEST_F(ReceiptTest, WithPrintingOffNothingPrintsAndANewSaleStarts) {
  // Each of 假, an empty value and 是 leaves the receipt unprinted.
  for (const char* flag : {"假", "", "是"}) {
    SCOPED_TRACE(flag);
    ShopSettings(tdb.run_dir()).set_ticket_printing(flag);
    CashierWindow& w = sale({line("可乐", "3", "2")});
    w.sale().customs() = {"13912345678", "张三", "110101199001011234", "北京"};
    clock.set({2017, 1, 2, 3, 4, 5});

    print();

    EXPECT_TRUE(printer.jobs.empty());
    // The sale is stored: its buyer's customs data do not carry over.
    EXPECT_EQ(w.sale().customs().phone, "");
    EXPECT_EQ(w.sale().line_count(), 0);
    // 2017-01-02 03:04:05 gives the prefix 201712345, with every part unpadded.
    EXPECT_EQ(w.sale().order_number().substr(0, 9), "201712345");
    EXPECT_EQ(payment->focusWidget(), box("编辑框1"));
    payment.reset();
    delete window.data();
    clock.set({2016, 8, 11, 6, 20, 30});
  }
}

TEST_F(ReceiptTest, APrinterThatCannotBeChosenLeavesTheJobsOnTheDefaultOne) {
  ShopSettings(tdb.run_dir()).set_ticket_printer("没有这台打印机");
  sale({line("可乐", "3", "1")});
  print();
  ASSERT_EQ(printer.jobs.size(), 2u);
  // The named printer is not installed, so both jobs go to the default printer, LabelPrinter.
  EXPECT_EQ(printer.jobs[0].printer, "LabelPrinter");
  EXPECT_EQ(printer.jobs[1].printer, "LabelPrinter");
}

TEST_F(ReceiptTest, WithoutAnyPrinterNothingPrintsButTheSaleStillMovesOn) {
  printer.installed.clear();
  printer.system_default.clear();
  CashierWindow& w = sale({line("可乐", "3", "1")});
  w.sale().customs().phone = "13912345678";
  clock.set({2017, 1, 2, 3, 4, 5});

  print();

  EXPECT_TRUE(printer.jobs.empty());
  // With no printer to choose, a print dialog opens for each of the two jobs and is cancelled, so
  // no job is recorded.
  EXPECT_EQ(printer.dialogs_shown, 2);  // the print dialog was cancelled twice
  EXPECT_EQ(w.sale().customs().phone, "");
  EXPECT_EQ(w.sale().line_count(), 0);
  EXPECT_EQ(w.sale().order_number().substr(0, 9), "201712345");
  EXPECT_EQ(payment->focusWidget(), box("编辑框1"));
}

TEST_F(ReceiptTest, ACustomsPhoneShorterThanFourCharactersPrintsWhole) {
  sale({line("可乐", "3", "1")}).sale().customs().phone = "567";
  print();
  // A phone shorter than four characters prints whole instead of as a four-digit tail.
  EXPECT_EQ(receipt_texts().back(), "手机尾号：567报关已记录");
}

TEST_F(ReceiptTest, OriginalTotalSumsBasePriceTimesQuantity) {
  struct Case {
    std::vector<CartLine> rows;
    const char* total;
  };
  // Base price times quantity, summed: 1.1×3 + 0.7×1 = 4, and 2.5×−2 + 10 = 5 with a returned
  // line. A price that is not a number counts as 0, and an empty cart gives an empty text, not 0.
  const Case kCases[] = {
      {{}, ""},
      {{line("可乐", "3", "2"), line("雪碧", "2", "1")}, "8"},
      {{line("可乐", "1.1", "3"), line("雪碧", "0.7", "1")}, "4"},
      {{line("可乐", "abc", "2")}, "0"},
      {{line("可乐", "2.5", "-2"), line("雪碧", "10", "1")}, "5"},  // a returned line
  };
  CashierWindow& w = open();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.total);
    // The same window is reused; set_lines replaces the previous case's lines.
    w.sale().set_lines(c.rows, 1);
    EXPECT_EQ(w.sale().original_total(), c.total);
  }
}

TEST(ReceiptItemName, WrapsNamesThatFillTheNameColumn) {
  struct Case {
    const char* name;
    const char* printed;
  };
  // A break is appended when the name takes 12 or 24 bytes, not counting breaks inside it, and
  // does not already end in one. Names of 10, 11 and 14 bytes print unchanged. Letters and digits
  // count one byte each, Chinese characters two.
  const Case kCases[] = {
      {"农夫山泉矿泉", "农夫山泉矿泉\r\n"},                // 12 bytes
      {"农夫山泉矿", "农夫山泉矿"},                        // 10
      {"农夫山泉矿泉水", "农夫山泉矿泉水"},                // 14
      {"ABCDEFGHIJK", "ABCDEFGHIJK"},                      // 11
      {"ABCDEFGHIJKL", "ABCDEFGHIJKL\r\n"},                // 12
      {"可乐600ml装+", "可乐600ml装+\r\n"},                // 12, mixed widths
      {"一二三四五六七八九十百千", "一二三四五六七八九十百千\r\n"},  // 24: one break only
      {"", ""},
      {"农夫山泉矿泉\r\n", "农夫山泉矿泉\r\n"},            // wrapped already
      {"可口可乐\r\n雪碧", "可口可乐\r\n雪碧\r\n"},        // the break inside does not count
      {"可口\r\n可乐瓶装水", "可口\r\n可乐瓶装水"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wrap_receipt_item_name_text(c.name), c.printed);
  }
}

TEST(ReceiptRemark, IsCutInSixteenBytePiecesEachFollowedByAnEmptyLine) {
  struct Case {
    const char* remark;
    std::vector<std::string> pieces;
  };
  // The cases fit a piece count of byte length over 16, rounded half up, plus one. So 20 bytes
  // give 1 + 1 = 2 pieces, 24 give 2 + 1 = 3 with the last one empty, 8 give 1 + 1, 6 give 0 + 1,
  // and an empty remark gives a single break.
  const Case kCases[] = {
      {"一二三四五六七八九十", {"一二三四五六七八\r\n", "九十\r\n"}},  // 20 bytes
      {"一二三四五六七八九十百千", {"一二三四五六七八\r\n", "九十百千\r\n", "\r\n"}},  // 24
      {"", {"\r\n"}},
      {"一二三四", {"一二三四\r\n", "\r\n"}},                   // 8: rounds up
      {"一二三", {"一二三\r\n"}},                               // 6
      {"一二三四五六七八", {"一二三四五六七八\r\n", "\r\n"}},   // 16
      {"0123456789abcdefXY", {"0123456789abcdef\r\n", "XY\r\n"}},
      // A cut at byte 16 would split 八: it goes whole into the next piece.
      {"a一二三四五六七八", {"a一二三四五六七\r\n", "八\r\n"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.remark);
    EXPECT_EQ(receipt_remark_pieces(c.remark), c.pieces);
  }
}

TEST(ReceiptRemark, KeepingCharactersWholeNeverDropsTheEnd) {
  // Every piece stops one byte short of 16, so the usual number of pieces
  // would not hold the whole remark.
  std::string remark = "a一一一一一一一";
  for (int i = 0; i < 16; ++i) remark += "一一一一一一一a";
  remark += "尾";
  std::string joined;
  const auto pieces = receipt_remark_pieces(remark);
  for (const std::string& piece : pieces) {
    ASSERT_GE(piece.size(), 2u);
    // Each piece must end in a break; stripped and joined, the pieces must give back the remark
    // byte for byte.
    EXPECT_EQ(piece.substr(piece.size() - 2), "\r\n");
    joined += piece.substr(0, piece.size() - 2);
  }
  EXPECT_EQ(joined, remark);
  EXPECT_EQ(pieces.size(), 18u);
}

// ---------------------------------------------------------------------------
// The real printer layer writing PDF files, read back with poppler.

std::string without_blanks(std::string text) {
  // Lines are compared with all blanks removed, so column padding plays no part in the comparison.
  std::erase(text, ' ');
  return text;
}

TEST_F(ReceiptTest, APdfReceiptReadsBackLineByLineAndItsOrderQrDecodes) {
  // The pdf: printer name makes the printer layer write its files into the tickets folder of the
  // run directory, where they are read below.
  ShopSettings(tdb.run_dir()).set_ticket_printer("pdf:tickets");
  write_file_atomically(tdb.run_dir() / "1.jpg", make_qr_image("shop", 0, 4, 1.0).toStdString());
  CashierWindow& w = sale({line("可口可乐", "3", "2"), line("农夫山泉矿泉", "2", "1")});
  // The real printer layer, not the recording one.
  CupsPrinter pdf_printer(opener, tdb.run_dir());
  // The services are copied with the PDF printer in place, and the payment window is rebuilt on
  // them, replacing the one sale() made.
  Services pdf_services = tsv.with_printer(pdf_printer);
  payment = std::make_unique<PaymentWindow>(pdf_services, w);
  box("编辑框2")->set_text("10");
  w.sale().customs().phone = "13912345678";
  PaymentProbe::set_remark(*payment, "一二三四五六七八九十");
  const std::string order = w.sale().order_number();

  print();

  const auto files = pdf_files(tdb.run_dir() / "tickets");
  ASSERT_EQ(files.size(), 2u);
  std::vector<std::string> lines;
  for (const std::string& l : pdf_lines(files[0])) lines.push_back(without_blanks(l));
  // The clock is left at 6:20:30 here, and the time line prints 6时20分30秒. Against 7时 at 7:00:00 in
  // the first test, this shows that zero minutes and seconds are left out.
  const std::vector<std::string> expected = {
      "扫一扫有惊喜",
      "测试小店-现金付款",
      "收银员：收银员甲",
      "单据号：" + order,
      "时间：2016年8月11日6时20分30秒",
      kSeparator,
      "产品名单价数量小计",
      "可口可乐",
      "326",
      "农夫山泉矿泉",
      "212",
      kSeparator,
      "原价：8总数：3",
      "现价：￥8支付：8",
      "实收：10找零：2",
      kSeparator,
      "会员信息：尊贵的会员姓名",
      "卡号：",
      "等级：普通客户",
      "卡内余额：0",
      "卡内积分：0",
      kSeparator,
      "感谢惠顾",
      "欢迎再来",
      "祝您愉快",
      "客服电话：400-100",
      "加盟热线：800-200",
      "一二三四五六七八",
      "九十",
      "手机尾号：5678报关已记录",
  };
  EXPECT_EQ(lines, expected);
  // The receipt PDF holds one image, the shop picture.
  EXPECT_EQ(pdf_image_list(files[0]).size(), 1u);  // the shop picture

  EXPECT_EQ(pdf_lines(files[1]), std::vector<std::string>{"销售单号快速扫描区—快速查单"});
  const QImage page = pdf_page_picture(files[1], 1);
  ASSERT_FALSE(page.isNull());
  const std::filesystem::path rendered = files[1].parent_path() / "page1.pgm";
  // The order ticket's rendered page is decoded with zbarimg and must give the paid order's
  // number.
  EXPECT_EQ(run_program("zbarimg", {"-q", "--raw", "--nodbus", "-Sbinary", qpath(rendered)}),
            order);  // the paid order's number
  EXPECT_EQ(w.sale().line_count(), 0);
}

}  // namespace
}  // namespace kasvel
