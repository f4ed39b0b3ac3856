/*
 * Writes bytes to a serial device through a QSerialPort that the object owns for its whole life
 * and reopens on each open.
 */
#include "serial_port.h"

#include <QSerialPort>

namespace kasvel {

namespace {
constexpr int kWriteTimeoutMs = 1000;
}

QtSerialPort::QtSerialPort() : m_port(std::make_unique<QSerialPort>()) {}
QtSerialPort::~QtSerialPort() = default;

bool QtSerialPort::open(const std::string& device, int baud_rate) {
  close();
  // Stored before any check, so device() and baud_rate() report the last attempt even when it
  // failed.
  m_device = device;
  m_baud_rate = baud_rate;
  if (device.empty()) return false;
  m_port->setPortName(QString::fromStdString(device));
  if (!m_port->open(QIODevice::WriteOnly)) return false;
  const bool set = m_port->setBaudRate(baud_rate) && m_port->setDataBits(QSerialPort::Data8) &&
                   m_port->setParity(QSerialPort::NoParity) &&
                   m_port->setStopBits(QSerialPort::OneStop) &&
                   m_port->setFlowControl(QSerialPort::NoFlowControl);
  if (!set) {
    m_port->close();
    return false;
  }
  return true;
}

bool QtSerialPort::write(std::string_view bytes) {
  if (!m_port->isOpen()) return false;
  if (bytes.empty()) return true;
  const qint64 written = m_port->write(bytes.data(), static_cast<qint64>(bytes.size()));
  if (written != static_cast<qint64>(bytes.size())) return false;
  // The write call only queues the bytes; this loop waits until they have left, up to a second per
  // wait, and any timeout reports failure.
  while (m_port->bytesToWrite() > 0)
    if (!m_port->waitForBytesWritten(kWriteTimeoutMs)) return false;
  return true;
}

void QtSerialPort::close() {
  if (m_port->isOpen()) m_port->close();
}

bool QtSerialPort::is_open() const { return m_port->isOpen(); }

std::string serial_device_for_port(int port_number) {
  if (port_number < 1) return {};
  // Port 1 is /dev/ttyS0, port 4 is /dev/ttyS3.
  return "/dev/ttyS" + std::to_string(port_number - 1);
}

}  // namespace kasvel
