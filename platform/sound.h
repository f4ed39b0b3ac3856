#pragma once
// Sounds of the till: the chime of a completed sale, voice prompts.

#include <QByteArray>
#include <QString>

#include <deque>
#include <memory>

class QProcess;
class QTemporaryFile;
class QTimer;

namespace kasvel {

class Sound {
 public:
  virtual ~Sound() = default;
  // Plays a WAVE file image after the waves still playing or waiting, and
  // returns at once; false when no sound device or player is there (a
  // missing chime is no error). Waves never play over each other: a voice
  // prompt right after the chime of a sale is heard after it.
  virtual bool play_wave(const QByteArray& wave) = 0;
};

// Plays through the desktop's player program (pw-play, paplay or aplay),
// one wave at a time, each from a temporary file that goes when it has
// played. Lives on the window thread.
class PlayerSound : public Sound {
 public:
  // `player`: the program that plays the WAVE file named as its argument;
  // the first of pw-play, paplay and aplay found when empty.
  explicit PlayerSound(QString player = {});
  ~PlayerSound() override;
  PlayerSound(const PlayerSound&) = delete;
  PlayerSound& operator=(const PlayerSound&) = delete;

  bool play_wave(const QByteArray& wave) override;

 private:
  void play_next();
  void finished();

  QString m_player;
  std::deque<std::unique_ptr<QTemporaryFile>> m_waiting;
  std::unique_ptr<QTemporaryFile> m_file;  // the wave playing
  QProcess* m_process = nullptr;
  QTimer* m_deadline = nullptr;
};

// A WAVE file image of 16-bit PCM samples: the 44-byte header for the
// sample rate and channel count, then `length` bytes of samples as given.
QByteArray pcm_wave(int sample_rate, int channels, const char* samples, qsizetype length);

// The chime: a WAVE image, PCM, 2 channels, 11,025 samples a second,
// 16 bits, 40,000 bytes of samples (about 0.9 s).
const QByteArray& sale_chime();

}  // namespace kasvel
