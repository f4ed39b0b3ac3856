#pragma once
// Sounds of the till: the chime of a completed sale, voice prompts.

#include <QByteArray>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace kasvel {

class Sound {
 public:
  virtual ~Sound() = default;
  // Plays a WAVE file image after the waves still playing or waiting, and
  // returns at once; false when no sound device is there (a missing chime
  // is no error). Waves never play over each other: a voice prompt right
  // after the chime of a sale is heard after it.
  virtual bool play_wave(const QByteArray& wave) = 0;
};

// Plays in the program itself through the sound system's PCM device
// ("default": the desktop's sound server where one runs), on a thread of its
// own: the caller hands over the bytes and goes on, no file is written and no
// process started, so a sale's chime costs the till nothing it waits for.
class DeviceSound : public Sound {
 public:
  explicit DeviceSound(std::string device = "default");
  ~DeviceSound() override;
  DeviceSound(const DeviceSound&) = delete;
  DeviceSound& operator=(const DeviceSound&) = delete;

  bool play_wave(const QByteArray& wave) override;
  // Waits until nothing is waiting or playing; the number of waves played
  // to the end since the last wait.
  int wait_until_quiet();

 private:
  void run();
  bool play_now(const QByteArray& wave);

  std::string m_device;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<QByteArray> m_waiting;  // shared with the callers, not copied
  bool m_playing = false;
  bool m_stopping = false;
  bool m_device_failed = false;
  int m_played = 0;
  std::thread m_thread;
};

// A WAVE file image of 16-bit PCM samples: the 44-byte header for the
// sample rate and channel count, then `length` bytes of samples as given.
QByteArray pcm_wave(int sample_rate, int channels, const char* samples, qsizetype length);

// The chime: a WAVE image, PCM, 2 channels, 11,025 samples a second,
// 16 bits, 40,000 bytes of samples (about 0.9 s).
const QByteArray& sale_chime();

}  // namespace kasvel
