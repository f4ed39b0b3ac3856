#include "sound.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cmath>
#include <cstdint>

namespace kasvel {
namespace {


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
  QByteArray wave("RIFF");
  put32(wave, 36 + kBytes);
  wave.append("WAVEfmt ");
  put32(wave, 16);
  put16(wave, 1);
  put16(wave, kChannels);
  put32(wave, kRate);
  put32(wave, kRate * kChannels * 2);
  put16(wave, kChannels * 2);
  put16(wave, 16);
  wave.append("data");
  put32(wave, kBytes);
  // Two falling notes, each fading out: a till's "ding-dong".
  for (int i = 0; i < kFrames; ++i) {
    const double t = double(i) / kRate;
    const bool first = i < kFrames / 2;
    const double note = first ? 1318.5 : 1046.5;
    const double local = first ? t : t - double(kFrames / 2) / kRate;
    const double sample = std::sin(2 * M_PI * note * local) * std::exp(-5.0 * local) * 0.4;
    const auto v = static_cast<std::int16_t>(sample * 32767);
    for (int c = 0; c < kChannels; ++c) put16(wave, static_cast<std::uint16_t>(v));
  }
  return wave;
}

}  // namespace

bool PlayerSound::play_wave(const QByteArray& wave) {
  QString player;
  for (const char* name : {"pw-play", "paplay", "aplay"}) {
    player = QStandardPaths::findExecutable(name);
    if (!player.isEmpty()) break;
  }
  if (player.isEmpty()) return false;
  QTemporaryFile file(QDir::tempPath() + "/kasvel_chime_XXXXXX.wav");
  file.setAutoRemove(false);
  if (!file.open() || file.write(wave) != wave.size()) return false;
  file.close();
  // The player runs on its own; the shell removes the file when it is done.
  return QProcess::startDetached("/bin/sh", {"-c", "\"$0\" \"$1\" >/dev/null 2>&1; rm -f \"$1\"",
                                             player, file.fileName()});
}


const QByteArray& sale_chime() {
  static const QByteArray chime = make_chime();
  return chime;
}

}  // namespace kasvel
