/*
 * Checks what the till writes to the customer display over a serial port, byte for byte, by
 * reading the far end of a DisplayLine whose device the settings point at. The display tests reuse
 * one port object across sends within a test, so a later message shows whether an earlier one went
 * out. A separate test maps port numbers to device paths. The cash-drawer group checks that a kick
 * is one empty print job on the ticket printer. Each fixture gets its own temporary directory,
 * removed at tear-down.
 */
#include "customer_display.h"
#include "display_line.h"
#include "pdf_reading.h"
#include "recording_opener.h"
#include "recording_printer.h"
#include "run_directory.h"
#include "scripted_message_box.h"
#include "shop_settings.h"

#include <QElapsedTimer>
#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace kasvel {
namespace {

using test::DisplayLine;

namespace fs = std::filesystem;

// The directory name joins the kind, the process id and the current test name, so processes and
// tests do not share one. Any leftover from an earlier run is removed first.
fs::path test_directory(const char* kind) {
  fs::path dir = fs::temp_directory_path() /
                 (std::string("kasvel_") + kind + "_" + std::to_string(::getpid()) + "_" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Formats bytes as uppercase two-digit hex separated by single spaces; for example, ESC then 's'
// gives "1B 73".
std::string hex(std::string_view bytes) {
  std::string out;
  // Room for an optional space, two hex digits and the terminator.
  char buf[4];
  for (unsigned char b : bytes) {
    std::snprintf(buf, sizeof buf, "%s%02X", out.empty() ? "" : " ", b);
    out += buf;
  }
  return out;
}

class CustomerDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = test_directory("display");
    m_line = std::make_unique<DisplayLine>(m_dir);
    ASSERT_TRUE(m_line->ready());
    // With the line's device named in the settings, any positive port number reaches the line.
    ShopSettings(m_dir).set_customer_display_device(m_line->device());
  }
  void TearDown() override {
    m_line.reset();
    fs::remove_all(m_dir);
  }

  fs::path m_dir;
  std::unique_ptr<DisplayLine> m_line;
  // m_box records message boxes instead of showing them, and m_port stays in use across sends
  // within a test.
  test::ScriptedMessageBox m_box;
  QtSerialPort m_port;
};

TEST_F(CustomerDisplay, SendsTheLampThenTheAmountByteForByte) {
  struct Case {
    const char* amount;
    int lamp;
    const char* bytes;
  };
  // Each frame is 1B 73, a lamp digit, 1B 51 41, the amount bytes and 0D. The lamps give 4 for
  // kChange, 1 for kCart, 3 for kReceived and 2 for kDue, and an empty amount leaves nothing
  // between 41 and 0D.
  const Case kCases[] = {
      {"12.5", lamp::kChange, "1B 73 34 1B 51 41 31 32 2E 35 0D"},
      {"0.00", lamp::kCart, "1B 73 31 1B 51 41 30 2E 30 30 0D"},
      {"-3", lamp::kReceived, "1B 73 33 1B 51 41 2D 33 0D"},
      {"", lamp::kDue, "1B 73 32 1B 51 41 0D"},
      {"１２", lamp::kDue, "1B 73 32 1B 51 41 A3 B1 A3 B2 0D"},  // as GBK bytes
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.amount);
    // Port 1 at the display's baud rate; the device comes from the settings written in SetUp.
    send_to_customer_display(m_port, m_box, ShopSettings(m_dir), 1, kCustomerDisplayBaudRate, c.amount, c.lamp);
    const std::string expected = c.bytes;
    // Each byte takes three hex characters except the last, so (length + 1) / 3 is the byte count:
    // 32 characters give 11 bytes.
    EXPECT_EQ(hex(m_line->read((expected.size() + 1) / 3)), expected);
    EXPECT_TRUE(m_port.is_open());  // kept open for the next message
  }
  EXPECT_TRUE(m_box.shown.empty());
}

TEST_F(CustomerDisplay, APortThatCannotBeOpenedIsReportedAtEveryMessage) {
  struct Case {
    int port;
    const char* device;  // "Customer display device"
  };
  // Ports 0 and -1 map to no device, and port 1 names a path that does not exist.
  const Case kCases[] = {
      {0, nullptr},
      {-1, nullptr},
      {1, "/nonexistent/kasvel-display"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.port);
    if (c.device) ShopSettings(m_dir).set_customer_display_device(c.device);
    m_box.shown.clear();
    send_to_customer_display(m_port, m_box, ShopSettings(m_dir), c.port, kCustomerDisplayBaudRate, "9.9", lamp::kReceived);
    send_to_customer_display(m_port, m_box, ShopSettings(m_dir), c.port, kCustomerDisplayBaudRate, "9.99", lamp::kReceived);
    // Each send tries to open again and reports again: two sends give two boxes, and the port
    // stays closed.
    ASSERT_EQ(m_box.shown.size(), 2u);
    EXPECT_EQ(m_box.shown[0].text, "启动端口发生错误，请确认端口号！");
    EXPECT_EQ(m_box.shown[0].title, "错误");
    EXPECT_EQ(m_box.shown[0].buttons, Buttons::Ok);
    EXPECT_FALSE(m_port.is_open());
  }
  // Nothing of the failed messages reached the display: the next good one is
  // all that arrives.
  ShopSettings(m_dir).set_customer_display_device(m_line->device());
  // Port 2 also reaches the line, because a named device is used for every positive port.
  send_to_customer_display(m_port, m_box, ShopSettings(m_dir), 2, kCustomerDisplayBaudRate, "1", lamp::kCart);
  // Only this message's 8 bytes arrive.
  EXPECT_EQ(hex(m_line->read(8)), "1B 73 31 1B 51 41 31 0D");
}

TEST_F(CustomerDisplay, SendersUseTheSettingsReadAtEachCall) {
  struct Case {
    const char* on;
    const char* port;
    bool sent;
    bool error;
  };
  // The display is on only for the exact text 真. The port text is read as a number, so 1.9 acts as
  // 1, while an empty, zero or non-numeric port gives one error box.
  const Case kCases[] = {
      {"真", "1", true, false},
      {"真", "1.9", true, false},  // read as a number, truncated
      {"假", "1", false, false},
      {"", "1", false, false},
      {"真", "", false, true},
      {"真", "0", false, true},
      {"真", "com", false, true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.on) + " port " + c.port);
    ShopSettings(m_dir).set_customer_display(c.on);
    ShopSettings(m_dir).set_customer_display_port(c.port);
    m_box.shown.clear();
    // Uses the on flag and the port read from the settings just written.
    send_to_display_when_on(m_port, m_box, ShopSettings(m_dir), "7", lamp::kDue);
    EXPECT_EQ(m_box.shown.size(), c.error ? 1u : 0u);
    // Switched off, the display gives its port back.
    if (std::string(c.on) != "真") {
      EXPECT_FALSE(m_port.is_open());
    }
    // A marker message shows whether the case's message went out before it.
    send_to_customer_display(m_port, m_box, ShopSettings(m_dir), 1, kCustomerDisplayBaudRate, "M", lamp::kCart);
    // With the case's message sent, the read expects 16 bytes (47 characters); otherwise only the
    // marker's 8.
    const std::string expected = std::string(c.sent ? "1B 73 32 1B 51 41 37 0D " : "") +
                                 "1B 73 31 1B 51 41 4D 0D";
    EXPECT_EQ(hex(m_line->read((expected.size() + 1) / 3)), expected);
  }
}

// Without a named device, port n maps to /dev/ttyS(n-1), so 3 gives /dev/ttyS2. A port of zero or
// below gives an empty path, even when a device is named.
TEST(CustomerDisplayDevice, NumberedPortsAreSerialDevicesUnlessADeviceIsNamed) {
  const fs::path dir = test_directory("device");
  const ShopSettings settings(dir);
  struct Case {
    const char* named;
    int port;
    const char* device;
  };
  const Case kCases[] = {
      {"", 1, "/dev/ttyS0"},
      {"", 3, "/dev/ttyS2"},
      {"", 0, ""},
      {"", -2, ""},
      {"/dev/ttyUSB0", 1, "/dev/ttyUSB0"},
      {"/dev/ttyUSB0", 0, ""},  // no port number, no port
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.named) + " " + std::to_string(c.port));
    settings.set_customer_display_device(c.named);
    EXPECT_EQ(customer_display_device(settings, c.port), c.device);
  }
  fs::remove_all(dir);
}

// ---------------------------------------------------------------------------
// The cash drawer opens when a document reaches the ticket printer.

class CashDrawer : public ::testing::Test {
 protected:
  void SetUp() override {
    m_dir = test_directory("drawer");
  }
  void TearDown() override {
    fs::remove_all(m_dir);
  }
  fs::path m_dir;
};

// The kick is one finished, dialog-free A4 job with no items and one page, sent to the named
// ticket printer.
TEST_F(CashDrawer, KickSendsOneEmptyTicketToTheTicketPrinter) {
  test::RecordingPrinter printer;
  ShopSettings(m_dir).set_ticket_printer("TicketPrinter");
  ShopSettings(m_dir).set_ticket_printing("假");  // the kick itself does not ask
  PrintUnit unit(printer);
  kick_cash_drawer(unit, ShopSettings(m_dir));

  ASSERT_EQ(printer.jobs.size(), 1u);
  const auto& job = printer.jobs[0];
  EXPECT_EQ(job.printer, "TicketPrinter");
  EXPECT_TRUE(job.items.empty());
  EXPECT_EQ(job.pages, 1);
  EXPECT_TRUE(job.finished);
  EXPECT_FALSE(job.request.show_dialog);
  EXPECT_EQ(job.request.paper_kind, kPaperA4);
  // The print unit holds no job once the kick has finished.
  EXPECT_FALSE(unit.has_job());
  // The system default still reads LabelPrinter afterwards.
  EXPECT_EQ(printer.system_default, "LabelPrinter");
}

TEST_F(CashDrawer, AMissingTicketPrinterLeavesTheJobOnTheDefaultPrinter) {
  test::RecordingPrinter printer;
  // A printer name that is not installed leaves the job on the default printer.
  ShopSettings(m_dir).set_ticket_printer("Unplugged");
  PrintUnit unit(printer);
  kick_cash_drawer(unit, ShopSettings(m_dir));
  ASSERT_EQ(printer.jobs.size(), 1u);
  EXPECT_EQ(printer.jobs[0].printer, "LabelPrinter");
}

TEST_F(CashDrawer, KickThroughTheFilePrinterWritesOneBlankPage) {
  // A pdf: printer name makes CupsPrinter write a PDF under the run directory's drawer folder.
  ShopSettings(m_dir).set_ticket_printer("pdf:drawer");
  test::RecordingOpener opener;
  CupsPrinter printer(opener, m_dir);
  PrintUnit unit(printer);
  kick_cash_drawer(unit, ShopSettings(m_dir));
  const auto files = test::pdf_files(m_dir / "drawer");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(test::pdf_page_count(files[0]), 1);
  // The page carries no text.
  EXPECT_TRUE(test::pdf_lines(files[0]).empty());
}

}  // namespace
}  // namespace kasvel
