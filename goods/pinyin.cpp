#include "pinyin.h"

namespace kasvel {

std::string pinyin_initials(std::string_view name) { return {}; }

}  // namespace kasvel
