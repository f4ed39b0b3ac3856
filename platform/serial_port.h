#pragma once
// Serial ports (the customer pole display).

#include <memory>
#include <string>
#include <string_view>

class QSerialPort;

namespace kasvel {

class SerialPort {
 public:
  virtual ~SerialPort() = default;
  // Opens the device for writing at the given speed, 8 data bits, no parity,
  // 1 stop bit, no flow control. False when it cannot be opened (missing,
  // busy, not a serial device); the port then stays closed.
  virtual bool open(const std::string& device, int baud_rate) = 0;
  // Writes the bytes, waiting up to one second for them to leave; false when
  // the port is closed or the bytes did not all go.
  virtual bool write(std::string_view bytes) = 0;
  virtual void close() = 0;
  virtual bool is_open() const = 0;
  // The device and speed the port was last opened with.
  virtual std::string device() const = 0;
  virtual int baud_rate() const = 0;
};

// A port over QSerialPort.
class QtSerialPort : public SerialPort {
 public:
  QtSerialPort();
  ~QtSerialPort() override;
  bool open(const std::string& device, int baud_rate) override;
  bool write(std::string_view bytes) override;
  void close() override;
  bool is_open() const override;
  std::string device() const override { return m_device; }
  int baud_rate() const override { return m_baud_rate; }

 private:
  std::unique_ptr<QSerialPort> m_port;
  std::string m_device;
  int m_baud_rate = 0;
};

// The device of serial port number n (COMn): /dev/ttyS{n-1}; "" for a number
// below 1, which names no port.
std::string serial_device_for_port(int port_number);

}  // namespace kasvel
