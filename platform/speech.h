#pragma once
// Voice prompts: a short text spoken aloud. The program synthesises it with
// espeak-ng (its Mandarin voice) into 16-bit PCM, wraps that into a WAVE
// and plays it through the sound layer; nothing is shown and nothing is
// reported, a prompt that cannot be made is simply not heard.

#include "sound.h"

#include <QByteArray>

#include <deque>
#include <optional>
#include <string>
#include <string_view>

namespace kasvel {

class Speech {
 public:
  virtual ~Speech() = default;
  // Speaks `text` (UTF-8). Prompts are spoken one after the other in the
  // order they were asked for: one asked for while another is being made
  // waits for it, and the sound layer plays one wave after the other.
  virtual void speak_text(std::string_view text) = 0;
};

// Synthesised speech: signed 16-bit little-endian mono samples.
struct SpeechAudio {
  int sample_rate = 0;
  std::string pcm;
};

// A WAVE file image of `audio`: the 44-byte PCM header for its sample rate
// (one channel, 16 bits), then the samples exactly as given.
QByteArray speech_wave(const SpeechAudio& audio);

// Over espeak-ng, synchronously: a prompt of a sentence takes some tens of
// milliseconds, so it is made on the window thread without pumping messages
// (nothing can start a second prompt in the middle of one).
class EspeakSpeech : public Speech {
 public:
  // `voice`: the espeak-ng voice to speak with.
  explicit EspeakSpeech(Sound& sound, std::string voice = "cmn");

  void speak_text(std::string_view text) override;

 private:
  // The engine started (once for the program) with this voice; false when
  // its data or the voice is missing.
  bool init_speech_engine();
  // The whole audio of `text`; none when the engine refused it.
  std::optional<SpeechAudio> synthesize_speech(std::string_view text);
  void play_speech_wave(const SpeechAudio& audio);

  Sound& m_sound;
  std::string m_voice;
  std::deque<std::string> m_waiting;
  bool m_speaking = false;
};

}  // namespace kasvel
