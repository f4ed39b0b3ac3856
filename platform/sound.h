#pragma once
// Short sounds of the till (the chime of a completed sale).

#include <QByteArray>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace kasvel {

class Sound {
 public:
  virtual ~Sound() = default;
  // Starts playing a WAVE file image and returns at once; false when no
  // sound device is there (a missing chime is no error).
  virtual bool play_wave(const QByteArray& wave) = 0;
};

// Plays in the program itself through the sound system's PCM device
// ("default": the desktop's sound server where one runs), on a thread of its
// own: the caller hands over the bytes and goes on, no file is written and no
// process started, so a sale's chime costs the till nothing it waits for.
// A sound asked for while one plays replaces the one waiting, not the one
// playing.
class DeviceSound : public Sound {
 public:
  explicit DeviceSound(std::string device = "default");
  ~DeviceSound() override;
  DeviceSound(const DeviceSound&) = delete;
  DeviceSound& operator=(const DeviceSound&) = delete;

  bool play_wave(const QByteArray& wave) override;
  // Waits until nothing is waiting or playing; true when everything asked
  // for was played to the end.
  bool wait_until_quiet();

 private:
  void run();
  bool play_now(const QByteArray& wave);

  std::string m_device;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  QByteArray m_waiting;
  bool m_has_waiting = false;
  bool m_playing = false;
  bool m_stopping = false;
  bool m_device_failed = false;
  bool m_all_played = true;
  std::thread m_thread;
};

// The chime: a WAVE image, PCM, 2 channels, 11,025 samples a second,
// 16 bits, 40,000 bytes of samples (about 0.9 s).
const QByteArray& sale_chime();

}  // namespace kasvel
