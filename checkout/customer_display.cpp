#include "customer_display.h"

#include "gbk.h"
#include "numbers.h"
#include "shop_settings.h"
#include "ticket_layout.h"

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

std::string customer_display_device(const ShopSettings& settings, int port_number) {
  if (port_number < 1) return {};
  const std::string device = settings.customer_display_device();
  return device.empty() ? serial_device_for_port(port_number) : device;
}

void send_to_customer_display(SerialPort& port_unit, MessageBox& messages,
                              const ShopSettings& settings, int port_number, int baud_rate,
                              std::string_view amount, int lamp) {
  // The port stays open between messages (every scan sends one); it is
  // opened again only when the device or the speed changed or it failed.
  const std::string device = customer_display_device(settings, port_number);
  const bool open = port_unit.is_open() && port_unit.device() == device &&
                    port_unit.baud_rate() == baud_rate;
  if (!open && !port_unit.open(device, baud_rate)) {
    messages.ask("启动端口发生错误，请确认端口号！", "错误", Buttons::Ok, Icon::Error);
    return;
  }
  // A write that failed (the adapter was pulled out) closes the port, so the
  // next message opens it afresh and says so when it cannot.
  if (!port_unit.write(display_lamp_bytes(lamp)) || !port_unit.write(display_amount_bytes(amount)))
    port_unit.close();
}

void send_to_display_when_on(SerialPort& port_unit, MessageBox& messages,
                             const ShopSettings& settings, std::string_view amount, int lamp) {
  if (!settings.customer_display_on()) {
    // Switched off: the port is given back.
    port_unit.close();
    return;
  }
  const double number = std::trunc(text_to_number(settings.customer_display_port()));
  // A number beyond any port is no port either.
  const int port = std::fabs(number) < 1e6 ? static_cast<int>(number) : 0;
  send_to_customer_display(port_unit, messages, settings, port, kCustomerDisplayBaudRate, amount, lamp);
}

void kick_cash_drawer(PrintUnit& print_unit, const ShopSettings& settings) {
  start_small_ticket_job(print_unit, settings);
  end_print_job(print_unit);
}

}  // namespace kasvel
