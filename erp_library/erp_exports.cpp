// The two exports of libLedgroxdll.so, with C linkage.

#include "erp_booking.h"
#include "ledgrox.h"

namespace {

// Checks the texts, then the quantity, then the profile, each with its own code, so nothing
// reaches the database until all three pass.
int book(const char* const (&raw)[16], kasvel::ErpOrderKind kind) {
  kasvel::ErpArguments arguments;
  if (!kasvel::copy_erp_arguments(raw, arguments)) return LEDGROX_BAD_TEXT;
  // Index 13 is the fourteenth argument, the quantity.
  if (!kasvel::erp_quantity_accepted(arguments[13])) return LEDGROX_BAD_QUANTITY;
  // The profile is read afresh on each call, so an edited file applies to the next booking.
  const std::optional<kasvel::ErpServer> server =
      kasvel::read_erp_profile(kasvel::erp_profile_path());
  // A missing file still yields defaults.
  if (!server) return LEDGROX_BAD_PROFILE;
  return kasvel::book_erp_order(arguments, kind, *server);
}

}  // namespace

// Both exports take the same sixteen texts and differ only in the kind of
// order they book.
#define LEDGROX_EXPORT(name, kind)                                                        \
  extern "C" __attribute__((visibility("default"))) int name(                            \
      const char* a1, const char* a2, const char* a3, const char* a4, const char* a5,     \
      const char* a6, const char* a7, const char* a8, const char* a9, const char* a10,    \
      const char* a11, const char* a12, const char* a13, const char* a14,                 \
      const char* a15, const char* a16) {                                                 \
    const char* const raw[16] = {a1, a2,  a3,  a4,  a5,  a6,  a7,  a8,                    \
                                 a9, a10, a11, a12, a13, a14, a15, a16};                  \
    return book(raw, kind);                                                               \
  }

// Each expansion defines one exported C function that gathers its sixteen pointers in order and
// passes its kind to book.
LEDGROX_EXPORT(newadd, kasvel::ErpOrderKind::Charged)
LEDGROX_EXPORT(newadb, kasvel::ErpOrderKind::Free)
