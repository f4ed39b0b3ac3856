/*
 * Plays WAVE images on a sound device from a worker thread, and builds the till's chime as such an
 * image. play_wave queues bytes under the mutex and wakes run, which plays them one at a time with
 * play_now outside the lock. wait_until_quiet waits on the same condition variable. Once the
 * device cannot be opened, the queue is emptied and later waves are refused.
 */
#include "sound.h"

#include <alsa/asoundlib.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>

namespace kasvel {
namespace {

// Little-endian, low byte first, as WAVE headers need: 0x1234 appends 0x34 then 0x12.
void put16(QByteArray& b, std::uint16_t v) {
  b.append(char(v & 0xFF));
  b.append(char(v >> 8));
}
void put32(QByteArray& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
}

QByteArray make_chime() {
  constexpr int kRate = 11025, kChannels = 2, kBytes = 40000;
  // 40000 / (2 * 2) = 10000 frames, about 0.907 s at 11025 frames a second.
  constexpr int kFrames = kBytes / (kChannels * 2);
  QByteArray samples;
  samples.reserve(kBytes);
  // Two falling notes, each fading out: a till's "ding-dong".
  for (int i = 0; i < kFrames; ++i) {
    const double t = double(i) / kRate;
    const bool first = i < kFrames / 2;
    const double note = first ? 1318.5 : 1046.5;
    // The second note restarts its time at 0, so it begins at full strength rather than where the
    // first note's fade left off.
    const double local = first ? t : t - double(kFrames / 2) / kRate;
    const double sample = std::sin(2 * M_PI * note * local) * std::exp(-5.0 * local) * 0.4;
    // Peak 0.4 * 32767, about 13107, well inside 16 bits.
    const auto v = static_cast<std::int16_t>(sample * 32767);
    for (int c = 0; c < kChannels; ++c) put16(samples, static_cast<std::uint16_t>(v));
  }
  return pcm_wave(kRate, kChannels, samples.constData(), samples.size());
}

// The samples and their format read from a WAVE image's "fmt " and "data"
// chunks; nothing when the image is not 16-bit PCM.
struct Pcm {
  unsigned channels = 0;
  unsigned rate = 0;
  const char* samples = nullptr;
  qsizetype bytes = 0;
};

std::uint32_t get32(const char* p) {
  const auto* u = reinterpret_cast<const unsigned char*>(p);
  // The top byte is widened first so that shifting it by 24 cannot overflow int.
  return u[0] | (u[1] << 8) | (u[2] << 16) | (std::uint32_t(u[3]) << 24);
}

std::optional<Pcm> read_wave(const QByteArray& wave) {
  if (wave.size() < 12 || !wave.startsWith("RIFF") || wave.mid(8, 4) != "WAVE") return {};
  Pcm pcm;
  bool format_ok = false;
  qsizetype at = 12;
  while (at + 8 <= wave.size()) {
    const QByteArray id = wave.mid(at, 4);
    const std::uint32_t size = get32(wave.constData() + at + 4);
    const qsizetype body = at + 8;
    // A chunk that claims more bytes than remain rejects the whole image.
    if (size > std::uint32_t(wave.size() - body)) return {};
    if (id == "fmt " && size >= 16) {
      const char* f = wave.constData() + body;
      const unsigned format = std::uint8_t(f[0]) | (std::uint8_t(f[1]) << 8);
      pcm.channels = std::uint8_t(f[2]) | (std::uint8_t(f[3]) << 8);
      pcm.rate = get32(f + 4);
      const unsigned bits = std::uint8_t(f[14]) | (std::uint8_t(f[15]) << 8);
      format_ok = format == 1 && bits == 16 && pcm.channels >= 1 && pcm.channels <= 8 &&
                  pcm.rate >= 1000 && pcm.rate <= 192000;
    } else if (id == "data") {
      pcm.samples = wave.constData() + body;
      pcm.bytes = size;
    }
    // Chunk bodies are padded to an even length: a 7-byte chunk moves on by 16 bytes, its header
    // included.
    at = body + size + (size & 1);
  }
  // A later data chunk, or a later fmt chunk of at least 16 bytes, replaces an earlier one.
  if (!format_ok || !pcm.samples) return {};
  return pcm;
}

void quiet(const char*, int, const char*, int, const char*, ...) {}

}  // namespace

QByteArray pcm_wave(int sample_rate, int channels, const char* samples, qsizetype length) {
  const auto bytes = static_cast<std::uint32_t>(length);
  const auto rate = static_cast<std::uint32_t>(sample_rate);
  const auto frame = static_cast<std::uint16_t>(channels * 2);
  QByteArray wave("RIFF");
  wave.reserve(44 + length);
  // The RIFF size counts everything after its own 8 bytes: 36 header bytes plus the samples, 40036
  // for the chime.
  put32(wave, bytes + 36);
  wave.append("WAVEfmt ");
  put32(wave, 16);                  // length of the format block
  put16(wave, 1);                   // PCM
  put16(wave, static_cast<std::uint16_t>(channels));
  put32(wave, rate);                // frames per second
  put32(wave, rate * frame);        // bytes per second
  put16(wave, frame);               // bytes per frame
  put16(wave, 16);                  // bits per sample
  wave.append("data");
  put32(wave, bytes);
  wave.append(samples, length);
  return wave;
}

DeviceSound::DeviceSound(std::string device) : m_device(std::move(device)) {
  // A machine without a sound card is normal for a till: the library's own
  // complaints about it stay out of the program's output.
  snd_lib_error_set_handler(quiet);
  // Started last, after m_device is set; m_thread is the last member, so everything run touches
  // exists first.
  m_thread = std::thread([this] { run(); });
}

DeviceSound::~DeviceSound() {
  {
    std::lock_guard lock(m_mutex);
    m_stopping = true;
  }
  m_changed.notify_all();
  // Waves still queued are dropped, since run returns as soon as it sees m_stopping.
  m_thread.join();
}

bool DeviceSound::play_wave(const QByteArray& wave) {
  {
    std::lock_guard lock(m_mutex);
    if (m_device_failed) return false;
    m_waiting.push_back(wave);
  }
  m_changed.notify_all();
  return true;
}

int DeviceSound::wait_until_quiet() {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [this] { return m_waiting.empty() && !m_playing; });
  // Resets the count so that the next wait reports only what played after this one.
  return std::exchange(m_played, 0);
}

void DeviceSound::run() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_stopping || !m_waiting.empty(); });
    if (m_stopping) return;
    const QByteArray wave = std::move(m_waiting.front());
    m_waiting.pop_front();
    // Keeps wait_until_quiet waiting while the wave, already off the queue, plays with the lock
    // released so callers can queue more.
    m_playing = true;
    lock.unlock();
    const bool played = play_now(wave);
    lock.lock();
    m_playing = false;
    if (played) ++m_played;
    // With no device, what waits would fail the same way.
    if (m_device_failed) m_waiting.clear();
    m_changed.notify_all();
  }
}

bool DeviceSound::play_now(const QByteArray& wave) {
  const std::optional<Pcm> pcm = read_wave(wave);
  // A wave that is not 16-bit PCM is skipped without marking the device as failed.
  if (!pcm) return false;
  snd_pcm_t* handle = nullptr;
  if (snd_pcm_open(&handle, m_device.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0) {
    // No device now means none later: later chimes are not tried.
    std::lock_guard lock(m_mutex);
    m_device_failed = true;
    return false;
  }
  // Lets ALSA resample and allows 200000 microseconds (0.2 s) of latency.
  bool ok = snd_pcm_set_params(handle, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED,
                               pcm->channels, pcm->rate, 1, 200000) == 0;
  const snd_pcm_uframes_t frame_bytes = pcm->channels * 2;
  // Trailing bytes short of a whole frame are not played.
  snd_pcm_uframes_t left = pcm->bytes / frame_bytes;
  const char* at = pcm->samples;
  while (ok && left > 0) {
    snd_pcm_sframes_t written = snd_pcm_writei(handle, at, left);
    // Recovery handles an underrun or suspend and returns 0 when it succeeds, so the loop tries
    // the same frames again.
    if (written < 0) written = snd_pcm_recover(handle, int(written), 1);
    if (written < 0) {
      ok = false;
      break;
    }
    left -= snd_pcm_uframes_t(written);
    at += snd_pcm_uframes_t(written) * frame_bytes;
  }
  // Waits until the queued frames have been heard before closing.
  if (ok) snd_pcm_drain(handle);
  snd_pcm_close(handle);
  return ok;
}

const QByteArray& sale_chime() {
  // Built once on first use; the local static's initialisation is thread-safe.
  static const QByteArray chime = make_chime();
  return chime;
}

}  // namespace kasvel
