#include "customer_display.h"

#include "gbk.h"
#include "numbers.h"
#include "settings.h"

#include <cmath>

namespace kasvel {

namespace {
constexpr char kEsc = 0x1B;
constexpr char kCr = 0x0D;
}  // namespace

std::string display_lamp_bytes(int lamp) {
  return std::string{kEsc, 's'} + std::to_string(lamp);
}

std::string display_amount_bytes(std::string_view amount) {
  // Amounts are ASCII as a rule; anything else goes out as the display's own
  // code page would carry it.
  const std::optional<std::string> gbk = utf8_to_gbk(amount);
  return std::string{kEsc, 'Q', 'A'} + (gbk ? *gbk : std::string(amount)) + kCr;
}

std::string customer_display_device(int port_number) {
  if (port_number < 1) return {};
  const std::string device = read_setting("Customer display device");
  return device.empty() ? serial_device_for_port(port_number) : device;
}

void send_to_customer_display(SerialPort& port_unit, MessageBox& messages, int port_number,
                              int baud_rate, std::string_view amount, int lamp) {
  if (!port_unit.open(customer_display_device(port_number), baud_rate)) {
    messages.ask("启动端口发生错误，请确认端口号！", "错误", Buttons::Ok, Icon::Error);
    return;
  }
  port_unit.write(display_lamp_bytes(lamp));
  port_unit.write(display_amount_bytes(amount));
  port_unit.close();
}

void send_to_display_when_on(SerialPort& port_unit, MessageBox& messages,
                             std::string_view amount, int lamp) {
  if (!setting_is_on("Customer display")) return;
  const double number = std::trunc(text_to_number(read_setting("Customer display COM")));
  // A number beyond any port is no port either.
  const int port = std::fabs(number) < 1e6 ? static_cast<int>(number) : 0;
  send_to_customer_display(port_unit, messages, port, kCustomerDisplayBaudRate, amount, lamp);
}

void kick_cash_drawer(PrintUnit& print_unit) {
  print_unit.printer().choose_default_printer(read_setting("Small ticket printer1"));
  start_ticket_job(print_unit);
  end_print_job(print_unit);
}

}  // namespace kasvel
