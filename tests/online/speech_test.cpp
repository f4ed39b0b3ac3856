// Voice prompts: the WAVE around synthesised samples, a real espeak-ng
// synthesis, prompts queued one after the other, and the player that plays
// one wave at a time.

#include "recording_sound.h"
#include "speech.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace kasvel::test {
namespace {

std::uint32_t u32(const QByteArray& b, int at) {
  std::uint32_t v = 0;
  std::memcpy(&v, b.constData() + at, 4);
  return v;
}
std::uint16_t u16(const QByteArray& b, int at) {
  std::uint16_t v = 0;
  std::memcpy(&v, b.constData() + at, 2);
  return v;
}

TEST(SpeechWave, HeaderFitsTheSamplesAndTheirRate) {
  struct Case {
    int rate;
    int bytes;
  };
  const Case kCases[] = {{16000, 0}, {16000, 1}, {16000, 32000}, {22050, 44100}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.bytes) + " bytes");
    SpeechAudio audio{c.rate, std::string(static_cast<std::size_t>(c.bytes), '\x11')};
    const QByteArray wave = speech_wave(audio);
    ASSERT_EQ(wave.size(), c.bytes + 44);
    EXPECT_EQ(wave.left(4), "RIFF");
    EXPECT_EQ(u32(wave, 4), std::uint32_t(c.bytes + 36));
    EXPECT_EQ(wave.mid(8, 8), "WAVEfmt ");
    EXPECT_EQ(u32(wave, 16), 16u);
    EXPECT_EQ(u16(wave, 20), 1u);  // PCM
    EXPECT_EQ(u16(wave, 22), 1u);  // one channel
    EXPECT_EQ(u32(wave, 24), std::uint32_t(c.rate));
    EXPECT_EQ(u32(wave, 28), std::uint32_t(c.rate * 2));
    EXPECT_EQ(u16(wave, 32), 2u);
    EXPECT_EQ(u16(wave, 34), 16u);
    EXPECT_EQ(wave.mid(36, 4), "data");
    EXPECT_EQ(u32(wave, 40), std::uint32_t(c.bytes));
    EXPECT_EQ(wave.mid(44), QByteArray(c.bytes, '\x11'));
  }
}

// The samples of a played wave that are not silence.
int loud_samples(const QByteArray& wave) {
  int loud = 0;
  for (int at = 44; at + 1 < wave.size(); at += 2)
    loud += std::abs(static_cast<std::int16_t>(u16(wave, at))) > 500;
  return loud;
}

TEST(EspeakSpeech, MandarinIsSpokenAsSixteenBitPcm) {
  RecordingSound sound;
  EspeakSpeech speech(sound);
  speech.speak_text("你好");
  ASSERT_EQ(sound.played.size(), 1u);
  const QByteArray& wave = sound.played[0];
  const std::uint32_t rate = u32(wave, 24);
  EXPECT_GE(rate, 8000u);
  EXPECT_EQ(u32(wave, 28), rate * 2);
  EXPECT_EQ(u16(wave, 34), 16u);
  EXPECT_EQ(u32(wave, 40), std::uint32_t(wave.size() - 44));
  EXPECT_EQ(wave.size() % 2, 0);
  // Some tenths of a second of voice, not silence.
  EXPECT_GT(wave.size() - 44, int(rate) / 5);
  EXPECT_GT(loud_samples(wave), 1000);
}

// A sound layer that asks for another prompt while it is handed one, as a
// handler run during a prompt might.
class ReenteringSound : public Sound {
 public:
  bool play_wave(const QByteArray& wave) override {
    played.push_back(wave);
    if (speech && played.size() == 1) speech->speak_text("欢迎光临本店");
    return true;
  }
  Speech* speech = nullptr;
  std::vector<QByteArray> played;
};

TEST(EspeakSpeech, PromptsAreSpokenOneAfterTheOther) {
  RecordingSound sound;
  EspeakSpeech speech(sound);
  speech.speak_text("你好");
  speech.speak_text("欢迎光临本店，祝您购物愉快");
  speech.speak_text("");  // nothing to say: nothing played
  ASSERT_EQ(sound.played.size(), 2u);
  EXPECT_LT(sound.played[0].size(), sound.played[1].size());

  ReenteringSound reentering;
  EspeakSpeech nested(reentering);
  reentering.speech = &nested;
  nested.speak_text("你好");
  // The prompt asked for inside the first comes after it, whole.
  ASSERT_EQ(reentering.played.size(), 2u);
  EXPECT_LT(reentering.played[0].size(), reentering.played[1].size());
  EXPECT_GT(loud_samples(reentering.played[1]), 1000);
}

}  // namespace
}  // namespace kasvel::test
