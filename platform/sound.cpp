#include "sound.h"

#include <QDir>
#include <QProcess>
#include <QTimer>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cmath>
#include <cstdint>

namespace kasvel {
namespace {

// Longer than any prompt or chime of the program.
constexpr int kLongestPlayMs = 60000;


void put16(QByteArray& b, std::uint16_t v) {
  b.append(char(v & 0xFF));
  b.append(char(v >> 8));
}
void put32(QByteArray& b, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
}

QByteArray make_chime() {
  constexpr int kRate = 11025, kChannels = 2, kBytes = 40000;
  constexpr int kFrames = kBytes / (kChannels * 2);
  QByteArray samples;
  samples.reserve(kBytes);
  // Two falling notes, each fading out: a till's "ding-dong".
  for (int i = 0; i < kFrames; ++i) {
    const double t = double(i) / kRate;
    const bool first = i < kFrames / 2;
    const double note = first ? 1318.5 : 1046.5;
    const double local = first ? t : t - double(kFrames / 2) / kRate;
    const double sample = std::sin(2 * M_PI * note * local) * std::exp(-5.0 * local) * 0.4;
    const auto v = static_cast<std::int16_t>(sample * 32767);
    for (int c = 0; c < kChannels; ++c) put16(samples, static_cast<std::uint16_t>(v));
  }
  return pcm_wave(kRate, kChannels, samples.constData(), samples.size());
}

}  // namespace

QByteArray pcm_wave(int sample_rate, int channels, const char* samples, qsizetype length) {
  const auto bytes = static_cast<std::uint32_t>(length);
  const auto rate = static_cast<std::uint32_t>(sample_rate);
  const auto frame = static_cast<std::uint16_t>(channels * 2);
  QByteArray wave("RIFF");
  wave.reserve(44 + length);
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

PlayerSound::PlayerSound(QString player) : m_player(std::move(player)) {
  if (!m_player.isEmpty()) return;
  for (const char* name : {"pw-play", "paplay", "aplay"}) {
    m_player = QStandardPaths::findExecutable(name);
    if (!m_player.isEmpty()) break;
  }
}

PlayerSound::~PlayerSound() {
  // The program ends: what still waits is dropped, the wave playing stops.
  m_waiting.clear();
  if (m_process) {
    m_process->disconnect();
    m_process->kill();
    m_process->waitForFinished(1000);
    delete m_process;
  }
  delete m_deadline;
}

bool PlayerSound::play_wave(const QByteArray& wave) {
  if (m_player.isEmpty()) return false;
  auto file = std::make_unique<QTemporaryFile>(QDir::tempPath() + "/kasvel_sound_XXXXXX.wav");
  if (!file->open() || file->write(wave) != wave.size()) return false;
  file->close();
  m_waiting.push_back(std::move(file));
  if (!m_process) play_next();
  return true;
}

void PlayerSound::play_next() {
  if (m_waiting.empty()) return;
  m_file = std::move(m_waiting.front());
  m_waiting.pop_front();
  m_process = new QProcess;
  m_process->setProgram(m_player);
  m_process->setArguments({m_file->fileName()});
  m_process->setStandardOutputFile(QProcess::nullDevice());
  m_process->setStandardErrorFile(QProcess::nullDevice());
  QObject::connect(m_process, &QProcess::finished, m_process, [this] { finished(); });
  QObject::connect(m_process, &QProcess::errorOccurred, m_process, [this](QProcess::ProcessError e) {
    if (e == QProcess::FailedToStart) finished();
  });
  // A player that hangs (a sound server that never answers) must not keep
  // every later sound waiting.
  if (!m_deadline) {
    m_deadline = new QTimer;
    m_deadline->setSingleShot(true);
    QObject::connect(m_deadline, &QTimer::timeout, m_deadline, [this] {
      if (m_process) m_process->kill();
    });
  }
  m_deadline->start(kLongestPlayMs);
  m_process->start();
}

void PlayerSound::finished() {
  if (!m_process) return;
  m_deadline->stop();
  m_process->disconnect();
  m_process->deleteLater();
  m_process = nullptr;
  m_file.reset();
  play_next();
}

const QByteArray& sale_chime() {
  static const QByteArray chime = make_chime();
  return chime;
}

}  // namespace kasvel
