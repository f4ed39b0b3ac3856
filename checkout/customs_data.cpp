/*
 * Keeps one process-wide CustomsData, created on first use, and resets it to defaults.
 */
#include "customs_data.h"

namespace kasvel {

CustomsData& customs_data() {
  static CustomsData data;
  return data;
}

void clear_customs_data() { customs_data() = CustomsData{}; }

}  // namespace kasvel
