#include "speech.h"

#include <espeak-ng/speak_lib.h>

#include <mutex>

namespace kasvel {
namespace {

// A little quicker than espeak-ng's usual 175 words a minute: prompts are
// short notices the cashier has heard many times.
constexpr int kWordsPerMinute = 190;

// espeak-ng is one engine per process with global state: it is started
// once, and one synthesis runs at a time whoever asks.
struct Engine {
  std::mutex mutex;
  bool tried = false;
  int sample_rate = 0;  // 0: could not start
  std::string voice;    // the voice set last
};

Engine& engine() {
  static Engine e;
  return e;
}

// Collects the samples of one synthesis into the string passed as the
// synthesis's user data.
int collect_samples(short* samples, int count, espeak_EVENT* events) {
  if (samples && count > 0 && events && events->user_data) {
    auto* pcm = static_cast<std::string*>(events->user_data);
    pcm->append(reinterpret_cast<const char*>(samples), static_cast<std::size_t>(count) * 2);
  }
  return 0;  // go on
}

}  // namespace

QByteArray speech_wave(const SpeechAudio& audio) {
  return pcm_wave(audio.sample_rate, 1, audio.pcm.data(), static_cast<qsizetype>(audio.pcm.size()));
}

EspeakSpeech::EspeakSpeech(Sound& sound, std::string voice)
    : m_sound(sound), m_voice(std::move(voice)) {}

void EspeakSpeech::speak_text(std::string_view text) {
  // Nothing to say: the engine would still make a breath of silence.
  if (text.empty()) return;
  m_waiting.emplace_back(text);
  // Asked for from inside a prompt (a handler run by the sound layer): the
  // prompt under way speaks it when it is done.
  if (m_speaking) return;
  m_speaking = true;
  while (!m_waiting.empty()) {
    const std::string next = std::move(m_waiting.front());
    m_waiting.pop_front();
    if (!init_speech_engine()) continue;
    if (std::optional<SpeechAudio> audio = synthesize_speech(next)) play_speech_wave(*audio);
  }
  m_speaking = false;
}

bool EspeakSpeech::init_speech_engine() {
  Engine& e = engine();
  std::lock_guard lock(e.mutex);
  if (!e.tried) {
    e.tried = true;
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    if (rate > 0) {
      e.sample_rate = rate;
      espeak_SetSynthCallback(collect_samples);
      espeak_SetParameter(espeakRATE, kWordsPerMinute, 0);
    }
  }
  if (e.sample_rate <= 0) return false;
  if (e.voice != m_voice) {
    if (espeak_SetVoiceByName(m_voice.c_str()) != EE_OK) {
      e.voice.clear();
      return false;
    }
    e.voice = m_voice;
  }
  return true;
}

std::optional<SpeechAudio> EspeakSpeech::synthesize_speech(std::string_view text) {
  Engine& e = engine();
  std::lock_guard lock(e.mutex);
  SpeechAudio audio;
  audio.sample_rate = e.sample_rate;
  const std::string zero_terminated(text);
  // Synchronous: every sample has reached collect_samples when it returns,
  // or the engine gave up and the prompt is dropped whole.
  const espeak_ERROR result =
      espeak_Synth(zero_terminated.c_str(), zero_terminated.size() + 1, 0, POS_CHARACTER, 0,
                   espeakCHARS_UTF8, nullptr, &audio.pcm);
  if (result != EE_OK || audio.pcm.empty()) return std::nullopt;
  return audio;
}

void EspeakSpeech::play_speech_wave(const SpeechAudio& audio) {
  m_sound.play_wave(speech_wave(audio));
}

}  // namespace kasvel
