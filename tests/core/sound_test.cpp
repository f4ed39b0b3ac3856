// The chime plays through a real PCM device of the sound library: its "null"
// device takes the samples at the device's pace without a sound card.

#include "sound.h"

#include <gtest/gtest.h>

namespace kasvel {
namespace {

TEST(DeviceSound, PlaysTheChimeToTheEndOnItsOwnThread) {
  DeviceSound sound("null");
  EXPECT_TRUE(sound.play_wave(sale_chime()));
  EXPECT_TRUE(sound.play_wave(sale_chime()));  // asked for while the first plays
  EXPECT_TRUE(sound.wait_until_quiet());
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
    EXPECT_FALSE(sound.wait_until_quiet());
  }
}

TEST(DeviceSound, AMissingDeviceIsTriedOnceAndThenReportedAtOnce) {
  DeviceSound sound("no_such_device_here");
  sound.play_wave(sale_chime());
  EXPECT_FALSE(sound.wait_until_quiet());
  EXPECT_FALSE(sound.play_wave(sale_chime()));
}

}  // namespace
}  // namespace kasvel
