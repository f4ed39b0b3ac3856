#pragma once
// The updater program renewo, byte for byte, as the till carries it.

#include <string_view>

namespace kasvel {

std::string_view updater_program_bytes();

}  // namespace kasvel
