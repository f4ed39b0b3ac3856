// Archives are accepted only with the maker's signature over every byte.

#include "release_signature.h"
#include "signing_key.h"
#include "zip_fixture.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace kasvel {
namespace {

namespace fs = std::filesystem;

// Each case is a text and whether parse_public_key must accept it. Only base64 of exactly 32 bytes
// passes, and surrounding spaces or a line end are allowed. Cutting to 43 characters, one extra
// character, characters outside base64 and a PEM header are refused. Note 32 bytes encode to 44
// characters ending in one '=', while 42 characters plus "==" decode to 31 bytes.
TEST(ReleaseSignature, PublicKeysAreReadOnlyInTheirOneForm) {
  test::SigningKey key;
  const std::string good = key.public_base64();
  struct Case {
    std::string text;
    bool ok;
  };
  const Case kCases[] = {
      {good, true},
      {"  " + good + "\r\n", true},
      {"", false},
      {good.substr(0, 43), false},
      {good.substr(0, 42) + "==", false},
      {good + "A", false},
      {std::string(43, '!') + "=", false},
      {"-----BEGIN PUBLIC KEY-----", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    const auto raw = parse_public_key(c.text);
    EXPECT_EQ(raw.has_value(), c.ok);
    // Checking c.ok together with raw guards the dereference, so a wrongly refused case only fails
    // the EXPECT above.
    if (c.ok && raw) {
      EXPECT_EQ(*raw, key.public_raw());
    }
  }
}

// Every case writes its bytes to the same per-process temp file before file_signature_valid reads
// it back. The pid in the name keeps concurrent test runs apart.
TEST(ReleaseSignature, OnlyTheUntouchedArchiveWithItsOwnSignaturePasses) {
  const fs::path file = fs::temp_directory_path() / ("kasvel_sig_" + std::to_string(::getpid()));
  test::SigningKey maker;
  test::SigningKey stranger;
  const std::string archive = "PK\x03\x04" + std::string(100000, 'a') + "end";
  const std::string signature = maker.sign(archive);
  std::string tampered = archive;
  // The archive is about 100 KB and the change sits at byte 50000, in the middle, so only a check
  // over every byte sees it.
  tampered[50000] = 'b';
  std::string bent_signature = signature;
  // Flipping the lowest bit of byte 10 keeps the signature 64 bytes long, so only the
  // cryptographic check can refuse it. "signature cut" covers a 63-byte signature.
  bent_signature[10] ^= 1;

  struct Case {
    const char* name;
    std::string bytes;
    std::string signature;
    std::string key;
    bool valid;
  };
  const Case kCases[] = {
      {"signed", archive, signature, maker.public_raw(), true},
      {"one byte changed", tampered, signature, maker.public_raw(), false},
      {"one byte more", archive + "x", signature, maker.public_raw(), false},
      {"signature bent", archive, bent_signature, maker.public_raw(), false},
      {"signature cut", archive, signature.substr(0, 63), maker.public_raw(), false},
      {"another key", archive, signature, stranger.public_raw(), false},
      {"signed by another", archive, stranger.sign(archive), maker.public_raw(), false},
      {"no key", archive, signature, "", false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    test::write_bytes(file, c.bytes);
    EXPECT_EQ(file_signature_valid(file, c.signature, c.key), c.valid);
  }
  // A file that does not exist gives false like any other refusal.
  EXPECT_FALSE(file_signature_valid(file.string() + ".missing", signature, maker.public_raw()));
  fs::remove(file);
}

}  // namespace
}  // namespace kasvel
