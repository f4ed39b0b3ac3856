#pragma once
// Short sounds of the till (the chime of a completed sale).

#include <QByteArray>

namespace kasvel {

class Sound {
 public:
  virtual ~Sound() = default;
  // Starts playing a WAVE file image and returns at once; false when no
  // sound device or player is there (a missing chime is no error).
  virtual bool play_wave(const QByteArray& wave) = 0;
};

// Plays through the desktop's player program (pw-play, paplay or aplay),
// from a temporary file, without waiting.
class PlayerSound : public Sound {
 public:
  bool play_wave(const QByteArray& wave) override;
};

// The chime: a WAVE image, PCM, 2 channels, 11,025 samples a second,
// 16 bits, 40,000 bytes of samples (about 0.9 s).
const QByteArray& sale_chime();

}  // namespace kasvel
