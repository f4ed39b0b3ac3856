// The chime plays through a real PCM device of the sound library: its "null"
// device takes the samples at the device's pace without a sound card.

#include "sound.h"

#include <gtest/gtest.h>

namespace kasvel {
namespace {

TEST(DeviceSound, PlaysEveryWaveToTheEndOneAfterTheOther) {
  DeviceSound sound("null");
  EXPECT_TRUE(sound.play_wave(sale_chime()));
  // Asked for while the first plays: they wait their turn, none is dropped.
  const QByteArray prompt = pcm_wave(16000, 1, QByteArray(3200, '\0').constData(), 3200);
  EXPECT_TRUE(sound.play_wave(prompt));
  EXPECT_TRUE(sound.play_wave(sale_chime()));
  EXPECT_EQ(sound.wait_until_quiet(), 3);
}

TEST(DeviceSound, ImagesThatAreNotSixteenBitPcmAreNotPlayed) {
  QByteArray eight_bit = sale_chime();
  eight_bit[34] = 8;  // bits per sample
  QByteArray cut = sale_chime().left(30);
  QByteArray lying = sale_chime();
  lying[40] = char(0xFF);  // a data chunk longer than the image
  lying[41] = char(0xFF);
  for (const QByteArray& wave : {eight_bit, cut, lying, QByteArray()}) {
    DeviceSound sound("null");
    sound.play_wave(wave);
    EXPECT_EQ(sound.wait_until_quiet(), 0);
  }
}

TEST(DeviceSound, AMissingDeviceIsTriedOnceAndThenReportedAtOnce) {
  DeviceSound sound("no_such_device_here");
  sound.play_wave(sale_chime());
  sound.play_wave(sale_chime());
  EXPECT_EQ(sound.wait_until_quiet(), 0);
  EXPECT_FALSE(sound.play_wave(sale_chime()));
}

}  // namespace
}  // namespace kasvel
