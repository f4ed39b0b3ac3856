#pragma once
// Records the sounds the program plays instead of playing them.

#include "sound.h"

#include <vector>

namespace kasvel::test {

class RecordingSound : public Sound {
 public:
  bool play_wave(const QByteArray& wave) override {
    played.push_back(wave);
    return true;
  }
  std::vector<QByteArray> played;
};

}  // namespace kasvel::test
