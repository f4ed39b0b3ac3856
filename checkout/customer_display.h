#pragma once
// The till's two pieces of hardware beside the ticket printer: the customer
// pole display on a serial port, and the cash drawer wired to the ticket
// printer.

#include "message_box.h"
#include "print_jobs.h"
#include "shop_settings.h"
#include "serial_port.h"

#include <string>
#include <string_view>

namespace kasvel {

// Every sender talks to the display at this speed.
inline constexpr int kCustomerDisplayBaudRate = 2400;

// The display's lamps: what the shown amount means.
namespace lamp {
inline constexpr int kCart = 1;      // "0.00" after a recalculation, or the total due
inline constexpr int kDue = 2;       // amount due
inline constexpr int kReceived = 3;  // amount received
inline constexpr int kChange = 4;    // change
}  // namespace lamp

// The two writes of one display message: ESC "s" and the lamp as decimal
// text; then ESC "QA", the amount text's bytes (GBK, as the display reads
// them) and CR.
std::string display_lamp_bytes(int lamp);
std::string display_amount_bytes(std::string_view amount);

// The device of the display's port number: the [shop] key
// "Customer display device" when it names one (USB adapters, test
// terminals), else the serial port of that number (serial_device_for_port);
// "" for a number below 1.
std::string customer_display_device(const ShopSettings& settings, int port_number);

// Shows the amount with the lamp on the display: opens the port of the
// number at the speed unless it is open on it already, and writes the two
// parts; the port stays open for the next message. A port that cannot be
// opened (a number of 0 or less, an absent or busy device) is reported with
// "启动端口发生错误，请确认端口号！" (title "错误") through `messages`, and
// the call then returns without writing.
void send_to_customer_display(SerialPort& port_unit, MessageBox& messages,
                              const ShopSettings& settings, int port_number, int baud_rate,
                              std::string_view amount, int lamp);

// What every sender does: only when [shop] "Customer display" is "真", sends
// at 2400 baud to the port numbered by [shop] "Customer display COM" (read as
// a number, truncated to an integer); otherwise closes the port. Both keys
// are read at each call.
void send_to_display_when_on(SerialPort& port_unit, MessageBox& messages,
                             const ShopSettings& settings, std::string_view amount, int lamp);

// Opens the cash drawer: its printer driver opens it whenever a document
// reaches the ticket printer, so an empty one-page ticket job goes to
// [shop] "Small ticket printer1" (through `print_unit`). A missing printer
// leaves the drawer shut without a word.
void kick_cash_drawer(PrintUnit& print_unit, const ShopSettings& settings);

}  // namespace kasvel
