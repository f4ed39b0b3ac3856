/*
 * Tests drive print jobs through a PrintUnit: a start call opens a job, print_lines,
 * print_text_at, print_picture and start_new_page place items on its pages, and end_print_job
 * closes it. The PrintJobs tests use a RecordingPrinter and check the jobs it records: each item's
 * text, position, page and font, the pictures, the page count and the request each job asked for.
 * The PdfJobs tests print for real through a CupsPrinter into a folder for each test, then read
 * the PDF files back through the pdf_reading helpers. Each fixture picks a default printer in
 * SetUp, before any job starts.
 */
#include "pdf_reading.h"
#include "print_jobs.h"
#include "recording_opener.h"
#include "recording_printer.h"
#include "run_directory.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

namespace kasvel {
namespace {

namespace fs = std::filesystem;
using test::RecordingPrinter;
using Kind = RecordingPrinter::Item::Kind;

// print_picture takes encoded picture bytes, so a QImage is written as BMP into a byte array
// through a QBuffer.
QByteArray bmp_bytes(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "BMP");
  return bytes;
}

// A single-colour picture; only its size matters to the recorder, while in a PDF it gives dark
// areas that can be found on the rendered page.
QImage filled(int width, int height, Qt::GlobalColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

// The y of each text item, in the order it was drawn.
std::vector<double> ys(const RecordingPrinter::Job& job) {
  std::vector<double> out;
  for (const auto& item : job.text_items()) out.push_back(item.y);
  return out;
}

// Jobs recorded with lines 40 high and a device pixel of 1: a printed line
// moves the text position down by 42, an empty one by 40.
class PrintJobs : public ::testing::Test {
 protected:
  // With a default printer chosen, jobs start without a dialog; the assertion stops the test if
  // the recorder does not know this printer.
  void SetUp() override { ASSERT_TRUE(m_printer.choose_default_printer("TicketPrinter")); }

  RecordingPrinter m_printer;
};

TEST_F(PrintJobs, LinesAreCutAtEveryKindOfBreak) {
  struct Case {
    const char* text;
    std::vector<std::string> printed;
    std::vector<double> at;
    double next_y;
  };
  // CR, LF and CRLF each count as one break, and every piece between breaks takes a line, empty or
  // not. For example, "a\r\n\r\nb": a at 0 moves to 42, the empty piece adds 40 to reach 82, and b
  // at 82 ends at 124.
  const Case kCases[] = {
      {"收银员：张三", {"收银员：张三"}, {0}, 42},
      {"a\r\nb", {"a", "b"}, {0, 42}, 84},
      {"a\rb\nc", {"a", "b", "c"}, {0, 42, 84}, 126},
      {"a\r\n\r\nb", {"a", "b"}, {0, 82}, 124},  // the empty piece takes one line
      {"a\r\n", {"a"}, {0}, 82},                  // a break at the end leaves an empty piece
      {"", {}, {}, 40},
      {"\n\r", {}, {}, 120},  // LF then a lone CR: three empty pieces
      {" \r\n   ", {" ", "   "}, {0, 42}, 84},  // blanks are printed lines
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.text)));
    PrintUnit unit(m_printer);
    ASSERT_TRUE(start_ticket_job(unit));
    print_lines(unit, c.text);
    // The position is read before end_print_job because ending a job puts it back at 0.
    EXPECT_EQ(unit.text_y(), c.next_y);
    end_print_job(unit);
    // Each round adds one job, so the last recorded job is the one just ended.
    const auto& job = m_printer.jobs.back();
    EXPECT_EQ(job.texts(), c.printed);
    EXPECT_EQ(ys(job), c.at);
    for (const auto& item : job.text_items()) EXPECT_EQ(item.x, 0);
  }
}

TEST_F(PrintJobs, SeveralTextsOfOneCallFollowEachOther) {
  PrintUnit unit(m_printer);
  ASSERT_TRUE(start_ticket_job(unit));
  print_lines(unit, {"会员信息：尊贵的会员 姓名", "卡号："});
  print_lines(unit, "Custom 1\r\nCustom 2\r\nCustom 3\r\n");
  print_lines(unit, "客服电话：");
  end_print_job(unit);
  const auto& job = m_printer.jobs.back();
  EXPECT_EQ(job.texts(), (std::vector<std::string>{"会员信息：尊贵的会员 姓名", "卡号：", "Custom 1",
                                                   "Custom 2", "Custom 3", "客服电话："}));
  // The trailing CRLF leaves an empty piece: Custom 3 at 168 moves to 210, the empty piece to 250,
  // and the next call starts there.
  EXPECT_EQ(ys(job), (std::vector<double>{0, 42, 84, 126, 168, 250}));
  EXPECT_TRUE(job.finished);
  EXPECT_EQ(unit.text_y(), 0);  // the end of a job returns to the top
}

TEST_F(PrintJobs, ALineThatWouldCrossTheBottomGoesToANewPage) {
  // Lines are 40 high, so a page 100 high holds two printed lines: a at 0 and b at 42. c at 84
  // would end at 124.
  m_printer.page_height = 100;
  PrintUnit unit(m_printer);
  ASSERT_TRUE(start_ticket_job(unit));
  print_lines(unit, {"a", "b", "c", "d"});  // c at 84 would end at 124
  EXPECT_EQ(unit.page_count(), 2);
  print_lines(unit, "\r\n\r\n\r\n");  // empty lines draw nothing and break no page
  // The four empty pieces of three CRLFs add 4 × 40 to d's 84 and go past the bottom without a
  // break; only the next drawn line, e, breaks to page 3.
  EXPECT_EQ(unit.text_y(), 84 + 160);
  EXPECT_EQ(unit.page_count(), 2);
  print_lines(unit, "e");
  end_print_job(unit);

  const auto& job = m_printer.jobs.back();
  struct Placed {
    std::string text;
    int page;
    double y;
    bool operator==(const Placed&) const = default;
  };
  std::vector<Placed> placed;
  for (const auto& item : job.text_items()) placed.push_back({item.text, item.page, item.y});
  EXPECT_EQ(placed, (std::vector<Placed>{
                        {"a", 1, 0}, {"b", 1, 42}, {"c", 2, 0}, {"d", 2, 42}, {"e", 3, 0}}));
  EXPECT_EQ(job.pages, 3);
}

TEST_F(PrintJobs, ALineTallerThanThePageStaysOnItsPageAtTheTop) {
  // The page is lower than one line. The first line still prints on page 1 at the top rather than
  // moving on forever, and the next line, at 42, moves to page 2.
  m_printer.page_height = 30;
  PrintUnit unit(m_printer);
  ASSERT_TRUE(start_ticket_job(unit));
  print_lines(unit, {"tall", "next"});
  end_print_job(unit);
  const auto& job = m_printer.jobs.back();
  ASSERT_EQ(job.text_items().size(), 2u);
  EXPECT_EQ(job.text_items()[0].page, 1);
  EXPECT_EQ(job.text_items()[1].page, 2);
  EXPECT_EQ(job.text_items()[1].y, 0);
}

TEST_F(PrintJobs, PicturesStretchIntoTheirRectangleAndLeaveTheTextPosition) {
  PrintUnit unit(m_printer);
  ASSERT_TRUE(start_ticket_job(unit));
  print_lines(unit, "above");
  // A 40 by 40 picture is stretched to 238 by 238. Bytes that are not a picture, and empty bytes,
  // draw nothing, so only one picture is recorded.
  print_picture(unit, bmp_bytes(filled(40, 40, Qt::black)), 95, 1, 238, 238);
  print_picture(unit, QByteArray("not a picture"), 0, 0, 10, 10);
  print_picture(unit, QByteArray(), 0, 0, 10, 10);
  print_lines(unit, "below");
  end_print_job(unit);

  const auto& job = m_printer.jobs.back();
  ASSERT_EQ(job.pictures().size(), 1u);
  const auto picture = job.pictures()[0];
  EXPECT_EQ(std::vector<double>({picture.x, picture.y, picture.width, picture.height}),
            std::vector<double>({95, 1, 238, 238}));
  EXPECT_EQ(picture.picture.size(), QSize(40, 40));
  // Pictures leave the text position alone, so "below" follows "above" directly at 42.
  EXPECT_EQ(ys(job), (std::vector<double>{0, 42}));
}

TEST_F(PrintJobs, ANewPageOpensOnlyWhenSomethingIsDrawnOnIt) {
  PrintUnit unit(m_printer);
  ASSERT_TRUE(start_print_job(unit, false, false, std::nullopt, kPortrait));
  print_picture(unit, bmp_bytes(filled(4, 4, Qt::black)), 95, 1, 300, 300);
  print_lines(unit, "x");
  // A new page puts the text position back at the top. Since nothing is drawn after it, no second
  // page is counted.
  start_new_page(unit);
  EXPECT_EQ(unit.text_y(), 0);
  end_print_job(unit);
  EXPECT_EQ(m_printer.jobs.back().pages, 1);  // no blank page at the end

  ASSERT_TRUE(start_ticket_job(unit));
  // Two page breaks in a row give one break, not two: nothing is drawn after the first, so the
  // second opens no further page, and the picture lands on page 2.
  start_new_page(unit);
  start_new_page(unit);
  print_picture(unit, bmp_bytes(filled(4, 4, Qt::black)), 5, 5, 390, 230);
  end_print_job(unit);
  const auto& job = m_printer.jobs.back();
  EXPECT_EQ(job.pages, 2);
  EXPECT_EQ(job.pictures().at(0).page, 2);
}

TEST_F(PrintJobs, AJobWithNothingDrawnIsOneEmptyPage) {
  PrintUnit unit(m_printer);
  ASSERT_TRUE(start_ticket_job(unit));
  end_print_job(unit);
  ASSERT_EQ(m_printer.jobs.size(), 1u);
  EXPECT_TRUE(m_printer.jobs[0].items.empty());
  EXPECT_EQ(m_printer.jobs[0].pages, 1);
  EXPECT_TRUE(m_printer.jobs[0].finished);
}

TEST_F(PrintJobs, MarginsShiftEveryPositionAndTextAtAPositionLeavesTheTextPosition) {
  PrintUnit unit(m_printer);
  // Margins are added to every x and y: text, text at a position, and pictures.
  unit.left_margin = 15;
  unit.top_margin = 20;
  ASSERT_TRUE(start_print_job(unit, false));
  print_lines(unit, "line");
  print_text_at(unit, 1000, 487, "张三\r\n李四");
  print_picture(unit, bmp_bytes(filled(2, 2, Qt::black)), 180, 20, 1800, 1900);
  print_lines(unit, "next");
  end_print_job(unit);

  const auto& job = m_printer.jobs.back();
  const auto texts = job.text_items();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(std::vector<double>({texts[0].x, texts[0].y}), std::vector<double>({15, 20}));
  EXPECT_EQ(std::vector<double>({texts[1].x, texts[1].y}), std::vector<double>({1015, 507}));
  EXPECT_EQ(std::vector<double>({texts[2].x, texts[2].y}), std::vector<double>({1015, 549}));
  EXPECT_EQ(std::vector<double>({texts[3].x, texts[3].y}), std::vector<double>({15, 62}));
  EXPECT_EQ(std::vector<double>({job.pictures()[0].x, job.pictures()[0].y}),
            std::vector<double>({195, 40}));
}

TEST_F(PrintJobs, TheFontOfTheUnitAppliesToItsTexts) {
  PrintUnit unit(m_printer);
  // The font set before the job starts applies to the first text. An empty PrintFont given later
  // applies to the text drawn after it.
  set_print_font(unit, {"", 12, true});
  ASSERT_TRUE(start_print_job(unit, false));
  print_text_at(unit, 0, 0, "韵达");
  set_print_font(unit, {});
  print_lines(unit, "plain");
  end_print_job(unit);
  const auto texts = m_printer.jobs.back().text_items();
  EXPECT_EQ(texts.at(0).font, (PrintFont{"", 12, true}));
  EXPECT_EQ(texts.at(1).font, PrintFont{});
}

TEST_F(PrintJobs, TheDefaultPrinterIsTheProgramsChoiceAmongKnownPrinters) {
  struct Step {
    const char* choose;
    bool taken;
    const char* job_goes_to;
  };
  const Step kSteps[] = {
      {"LabelPrinter", true, "LabelPrinter"},
      {"NoSuchPrinter", false, "LabelPrinter"},  // unknown: the choice stays
      {"", true, "LabelPrinter"},                // empty: nothing changes
      {"TicketPrinter", true, "TicketPrinter"},
  };
  PrintUnit unit(m_printer);
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.choose);
    EXPECT_EQ(m_printer.choose_default_printer(s.choose), s.taken);
    ASSERT_TRUE(start_ticket_job(unit));
    end_print_job(unit);
    EXPECT_EQ(m_printer.jobs.back().printer, s.job_goes_to);
    // No step asks for a dialog, and a default printer is always known, so no dialog is ever
    // shown.
    EXPECT_FALSE(m_printer.jobs.back().request.show_dialog);
  }
  EXPECT_EQ(m_printer.dialogs_shown, 0);
}

TEST_F(PrintJobs, TicketAndLabelJobsAskForTheirPaper) {
  PrintUnit unit(m_printer);
  ASSERT_TRUE(start_ticket_job(unit));
  end_print_job(unit);
  ASSERT_TRUE(start_print_job(unit, false, false, std::nullopt, kPortrait));
  end_print_job(unit);
  ASSERT_TRUE(start_print_job(unit, false));
  end_print_job(unit);

  ASSERT_EQ(m_printer.jobs.size(), 3u);
  // A ticket job asks for A4 paper, portrait, a progress display and a fixed document name. A
  // label job started with no paper kind keeps it empty. A plain start names no orientation.
  const PrintRequest& ticket = m_printer.jobs[0].request;
  EXPECT_EQ(ticket.paper_kind, kPaperA4);
  EXPECT_EQ(ticket.orientation, kPortrait);
  EXPECT_TRUE(ticket.show_progress);
  EXPECT_EQ(ticket.document_name, "未命名打印作业");
  const PrintRequest& label = m_printer.jobs[1].request;
  EXPECT_EQ(label.paper_kind, std::nullopt);
  EXPECT_EQ(label.orientation, kPortrait);
  EXPECT_FALSE(label.show_progress);
  EXPECT_EQ(m_printer.jobs[2].request.orientation, std::nullopt);
}

TEST_F(PrintJobs, TheDialogChoosesWhenAskedOrWhenThereIsNoDefaultPrinter) {
  PrintUnit unit(m_printer);

  m_printer.dialog_choice = "LabelPrinter";
  // Asking for the dialog shows it even though a default exists, and the printer the dialog
  // returns receives the job.
  ASSERT_TRUE(start_print_job(unit, true, true, kPaperA4, kPortrait));
  end_print_job(unit);
  EXPECT_EQ(m_printer.dialogs_shown, 1);
  EXPECT_EQ(m_printer.jobs.back().printer, "LabelPrinter");

  // The chosen printer is gone and the system has no default.
  m_printer.installed = {"LabelPrinter"};
  m_printer.system_default.clear();
  // TicketPrinter, chosen in SetUp, is no longer installed and there is no system default, so the
  // ticket job falls back to the dialog. The dialog's choice is still set, so the job is recorded.
  ASSERT_TRUE(start_ticket_job(unit));
  end_print_job(unit);
  EXPECT_EQ(m_printer.dialogs_shown, 2);
  EXPECT_EQ(m_printer.jobs.size(), 2u);
}

TEST_F(PrintJobs, AJobThatDidNotStartMakesEveryOperationDoNothing) {
  // With no dialog choice, the dialog counts as cancelled and start_print_job returns false.
  m_printer.dialog_choice.reset();  // the user cancels
  PrintUnit unit(m_printer);
  EXPECT_FALSE(start_print_job(unit, true));
  EXPECT_FALSE(unit.has_job());
  print_lines(unit, {"a", "b"});
  print_text_at(unit, 10, 10, "c");
  print_picture(unit, bmp_bytes(filled(2, 2, Qt::black)), 0, 0, 10, 10);
  start_new_page(unit);
  EXPECT_EQ(unit.text_y(), 0);
  // Without a started job, ending it records nothing.
  end_print_job(unit);
  EXPECT_TRUE(m_printer.jobs.empty());

  // The next start works again.
  EXPECT_TRUE(start_ticket_job(unit));
  end_print_job(unit);
  EXPECT_EQ(m_printer.jobs.size(), 1u);
}

TEST_F(PrintJobs, AnOpenJobIsEndedByTheNextStartAndByTheUnitGoingAway) {
  {
    PrintUnit unit(m_printer);
    ASSERT_TRUE(start_ticket_job(unit));
    print_lines(unit, "first");
    // Starting again while a job is open finishes that job first and resets the text position.
    ASSERT_TRUE(start_ticket_job(unit));
    EXPECT_TRUE(m_printer.jobs[0].finished);
    EXPECT_EQ(unit.text_y(), 0);
    print_lines(unit, "second");
  }
  // Leaving the block destroys the unit, and that ends the second job.
  ASSERT_EQ(m_printer.jobs.size(), 2u);
  EXPECT_TRUE(m_printer.jobs[1].finished);
  EXPECT_EQ(m_printer.jobs[1].texts(), std::vector<std::string>{"second"});
}

// ---------------------------------------------------------------------------
// Real documents: the CUPS printer layer writing PDF files.

class PdfJobs : public ::testing::Test {
 protected:
  void SetUp() override {
    // Clears files left by an earlier run of the same test, so printed() finds only this run's
    // file.
    fs::remove_all(m_dir);
    fs::create_directories(m_dir);
    // With this printer name, files go into the tickets folder under m_dir, which is where
    // printed() looks.
    ASSERT_TRUE(m_printer.choose_default_printer("pdf:tickets"));
  }
  void TearDown() override {
    fs::remove_all(m_dir);
  }

  // The process id and the test name keep runs and tests from sharing a folder.
  const fs::path m_dir = fs::temp_directory_path() /
                         ("kasvel_print_" + std::to_string(::getpid()) + "_" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  test::RecordingOpener m_opener;
  // This member is declared after m_opener and m_dir, so both are built before the printer that is
  // given them.
  CupsPrinter m_printer{m_opener, m_dir};

  // The one file the test printed.
  fs::path printed() const {
    // A count other than one fails the test. With no file, an empty path is returned, so the later
    // reads fail rather than crash.
    const auto files = test::pdf_files(m_dir / "tickets");
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? fs::path() : files.front();
  }

};

TEST_F(PdfJobs, ChineseLinesReadBackInOrderOnAnA4Page) {
  PrintUnit unit(m_printer);
  ASSERT_TRUE(start_ticket_job(unit));
  print_lines(unit, {"   小店-现金付款", "收银员：张三"});
  print_lines(unit, "---------------------------\r\n产品名        单价  数量  小计");
  end_print_job(unit);

  const fs::path file = printed();
  EXPECT_EQ(test::pdf_page_count(file), 1);
  EXPECT_NE(test::pdf_info(file, "Page size").find("(A4)"), std::string::npos);
  const auto lines = test::pdf_lines(file);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "小店-现金付款");
  EXPECT_EQ(lines[1], "收银员：张三");
  EXPECT_EQ(lines[2], "---------------------------");
  // Only the start and the last column of the table header are compared, so the run of spaces
  // between the columns plays no part.
  EXPECT_EQ(lines[3].substr(0, std::string("产品名").size()), "产品名");
  EXPECT_NE(lines[3].find("小计"), std::string::npos);
}

TEST_F(PdfJobs, ABoldLinePrintsItsChineseBoldToo) {
  PrintUnit unit(m_printer);
  ASSERT_TRUE(start_ticket_job(unit));
  set_print_font(unit, {.family = {}, .point_size = 12, .bold = true});
  print_lines(unit, "寄件人 13800000000");
  set_print_font(unit, {.family = {}, .point_size = 12, .bold = false});
  print_lines(unit, "收件人");
  end_print_job(unit);
  // The fonts the file carries: a bold one for the Chinese of the bold line.
  const std::string fonts = test::run_program("pdffonts", {test::qpath(printed())});
  EXPECT_NE(fonts.find("CJKsc-Bold"), std::string::npos) << fonts;
}

TEST_F(PdfJobs, OneUnitIsATenthOfAMillimetre) {
  PrintUnit unit(m_printer);
  ASSERT_TRUE(start_ticket_job(unit));
  // This overload takes the QImage itself. The 8 by 8 picture fills the rectangle from x 300 to
  // 500 and y 1500 to 1600, in tenths of a millimetre.
  print_picture(unit, filled(8, 8, Qt::black), 300, 1500, 200, 100);
  print_text_at(unit, 500, 1000, "Mark");
  end_print_job(unit);

  const fs::path file = printed();
  // Rendered at 254 dpi a pixel is a tenth of a millimetre.
  const QImage page = test::pdf_page_picture(file, 1);
  ASSERT_FALSE(page.isNull());
  // A4 is 210 by 297 millimetres, which is 2100 by 2970 pixels at a tenth of a millimetre each.
  EXPECT_NEAR(page.width(), 2100, 2);
  EXPECT_NEAR(page.height(), 2970, 2);
  auto dark = [&](int x, int y) { return qGray(page.pixel(x, y)) < 128; };
  // Pixels 3 inside two opposite corners are dark. Pixels 4 outside each of the four edges are
  // light, which places the picture to within a few tenths.
  EXPECT_TRUE(dark(303, 1503));
  EXPECT_TRUE(dark(497, 1597));
  EXPECT_FALSE(dark(296, 1550));
  EXPECT_FALSE(dark(504, 1550));
  EXPECT_FALSE(dark(400, 1496));
  EXPECT_FALSE(dark(400, 1604));

  const auto words = test::pdf_words(file);
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].text, "Mark");
  // 254 tenths of a millimetre make an inch of 72 points. The word at 500 tenths is expected near
  // 141.7 points, and at 1000 tenths near 283.5 points.
  constexpr double kPointsPerTenth = 72 / 254.0;
  EXPECT_NEAR(words[0].x_min, 500 * kPointsPerTenth, 2);
  EXPECT_NEAR(words[0].y_min, 1000 * kPointsPerTenth, 3);
}

TEST_F(PdfJobs, LongTicketsBreakIntoPagesThatContinueEachOther) {
  PrintUnit unit(m_printer);
  ASSERT_TRUE(start_ticket_job(unit));
  for (int i = 1; i <= 120; ++i) print_lines(unit, "line " + std::to_string(i));
  // The page count is read while the job is still open.
  const int pages = unit.page_count();
  end_print_job(unit);

  const fs::path file = printed();
  ASSERT_GE(pages, 2);
  EXPECT_EQ(test::pdf_page_count(file), pages);
  const auto first = test::pdf_lines(file, 1);
  const auto second = test::pdf_lines(file, 2);
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(first.front(), "line 1");
  // substr(5) skips "line " and leaves the number. Page 2 must begin with the next number, so no
  // line is lost or printed twice at the break.
  const int last_on_first = std::stoi(first.back().substr(5));
  EXPECT_EQ(second.front(), "line " + std::to_string(last_on_first + 1));
}

TEST_F(PdfJobs, TwoColourPicturesAreKeptExactAndEndedPagesLeaveNoBlankPage) {
  QImage symbol(21, 21, QImage::Format_RGB32);
  for (int y = 0; y < 21; ++y)
    for (int x = 0; x < 21; ++x) symbol.setPixel(x, y, (x + y) % 2 ? 0xFFFFFFFF : 0xFF000000);
  PrintUnit unit(m_printer);
  ASSERT_TRUE(start_print_job(unit, false, false, std::nullopt, kPortrait));
  // Kept exact means the image in the file keeps width 21, one bit per pixel and no JPEG encoding.
  print_picture(unit, bmp_bytes(symbol), 95, 1, 300, 300);
  start_new_page(unit);
  print_picture(unit, bmp_bytes(filled(30, 20, Qt::darkCyan)), 5, 5, 390, 230);
  start_new_page(unit);
  // The page break right before the end leaves no blank third page.
  end_print_job(unit);

  const fs::path file = printed();
  EXPECT_EQ(test::pdf_page_count(file), 2);
  const auto images = test::pdf_image_list(file);
  ASSERT_EQ(images.size(), 2u);
  // Columns: page num type width height color comp bpc enc ...
  EXPECT_EQ(images[0][3], "21");
  EXPECT_EQ(images[0][7], "1");  // one bit per pixel
  EXPECT_NE(images[0][8], "jpeg");
  EXPECT_EQ(images[1][0], "2");
}

TEST_F(PdfJobs, AnUnknownPrinterNameKeepsTheFilePrinter) {
  // Choosing an unknown name fails and keeps pdf:tickets, so the job still writes one PDF.
  EXPECT_FALSE(m_printer.choose_default_printer("no printer of this name"));
  PrintUnit unit(m_printer);
  ASSERT_TRUE(start_ticket_job(unit));
  end_print_job(unit);
  EXPECT_EQ(test::pdf_page_count(printed()), 1);
}

}  // namespace
}  // namespace kasvel
