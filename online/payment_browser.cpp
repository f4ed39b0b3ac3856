#include "payment_browser.h"

namespace kasvel {

// Out of line: the class's tables live in the online library, where the
// windows and every browser find them.
PaymentBrowser::~PaymentBrowser() = default;

}  // namespace kasvel
