#include "speech.h"

#include <espeak-ng/speak_lib.h>

#include <dlfcn.h>

#include <mutex>

namespace kasvel {
namespace {

// A little quicker than espeak-ng's usual 175 words a minute: prompts are
// short notices the cashier has heard many times.
constexpr int kWordsPerMinute = 190;

// The engine's library is opened at the first prompt, not when the program
// starts: it brings a dozen sound-file libraries along, and every library
// loaded at the start makes the login window appear later.
struct EngineLibrary {
  decltype(&espeak_Initialize) initialize = nullptr;
  decltype(&espeak_SetSynthCallback) set_synth_callback = nullptr;
  decltype(&espeak_SetParameter) set_parameter = nullptr;
  decltype(&espeak_SetVoiceByName) set_voice_by_name = nullptr;
  decltype(&espeak_Synth) synth = nullptr;

  bool open() {
    void* library = ::dlopen("libespeak-ng.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    initialize = reinterpret_cast<decltype(initialize)>(::dlsym(library, "espeak_Initialize"));
    set_synth_callback =
        reinterpret_cast<decltype(set_synth_callback)>(::dlsym(library, "espeak_SetSynthCallback"));
    set_parameter = reinterpret_cast<decltype(set_parameter)>(::dlsym(library, "espeak_SetParameter"));
    set_voice_by_name =
        reinterpret_cast<decltype(set_voice_by_name)>(::dlsym(library, "espeak_SetVoiceByName"));
    synth = reinterpret_cast<decltype(synth)>(::dlsym(library, "espeak_Synth"));
    return initialize && set_synth_callback && set_parameter && set_voice_by_name && synth;
  }
};

// espeak-ng is one engine per process with global state: it is started
// once, and one synthesis runs at a time whoever asks.
struct Engine {
  std::mutex mutex;
  bool tried = false;
  EngineLibrary library;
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
    const int rate =
        e.library.open() ? e.library.initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0) : 0;
    if (rate > 0) {
      e.sample_rate = rate;
      e.library.set_synth_callback(collect_samples);
      e.library.set_parameter(espeakRATE, kWordsPerMinute, 0);
    }
  }
  if (e.sample_rate <= 0) return false;
  if (e.voice != m_voice) {
    if (e.library.set_voice_by_name(m_voice.c_str()) != EE_OK) {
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
      e.library.synth(zero_terminated.c_str(), zero_terminated.size() + 1, 0, POS_CHARACTER, 0,
                   espeakCHARS_UTF8, nullptr, &audio.pcm);
  if (result != EE_OK || audio.pcm.empty()) return std::nullopt;
  return audio;
}

void EspeakSpeech::play_speech_wave(const SpeechAudio& audio) {
  m_sound.play_wave(speech_wave(audio));
}

}  // namespace kasvel
