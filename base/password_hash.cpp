/*
 * Turns staff passwords into self-describing PBKDF2-HMAC-SHA256 texts and checks logins against
 * them, with an upper-case MD5 hex helper beside. hash_password draws a random salt, derives a
 * 32-byte key and joins prefix, iteration count, salt hex and hash hex with '$'. verify_password
 * splits that text again and re-derives with the stored count and salt, so hashes made with
 * another count still verify. Texts without the prefix are compared as plain passwords.
 */
#include "password_hash.h"


#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <charconv>
#include <vector>

namespace kasvel {
namespace {

constexpr std::string_view kPrefix = "pbkdf2_sha256$";
// Written into each new hash; verify_password uses the count stored in the text, so changing this
// affects only hashes made afterwards.
constexpr int kIterations = 120000;
constexpr size_t kSaltBytes = 16;
constexpr size_t kHashBytes = 32;

// Two lower-case digits per byte, high nibble first: 0x0F becomes "0f", so n bytes give 2n
// characters.
std::string to_hex(const unsigned char* data, size_t n) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    out += digits[data[i] >> 4];
    out += digits[data[i] & 15];
  }
  return out;
}

// Reverses to_hex for either letter case; an odd length or any pair that is not two hex digits
// rejects the whole text, and the end check catches "1g", where from_chars stops after one digit.
bool from_hex(std::string_view hex, std::vector<unsigned char>& out) {
  if (hex.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    unsigned value = 0;
    auto [end, ec] = std::from_chars(hex.data() + i, hex.data() + i + 2, value, 16);
    if (ec != std::errc() || end != hex.data() + i + 2) return false;
    out.push_back(static_cast<unsigned char>(value));
  }
  return true;
}

bool derive(std::string_view password, const std::vector<unsigned char>& salt,
            int iterations, unsigned char* out, size_t out_len) {
  return PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                           salt.data(), static_cast<int>(salt.size()),
                           iterations, EVP_sha256(), static_cast<int>(out_len),
                           out) == 1;
}

}  // namespace

std::string hash_password(std::string_view password) {
  std::vector<unsigned char> salt(kSaltBytes);
  // An empty text signals failure, here and when derivation fails, so no hash is ever built from
  // an unfilled salt.
  if (RAND_bytes(salt.data(), static_cast<int>(salt.size())) != 1) return {};
  unsigned char hash[kHashBytes];
  if (!derive(password, salt, kIterations, hash, sizeof hash)) return {};
  return std::string(kPrefix) + std::to_string(kIterations) + "$" +
         to_hex(salt.data(), salt.size()) + "$" + to_hex(hash, sizeof hash);
}

bool needs_rehash(std::string_view stored) {
  return stored.substr(0, kPrefix.size()) != kPrefix;
}

bool verify_password(std::string_view password, std::string_view stored) {
  if (needs_rehash(stored)) {
    // An older row holds the password itself; compare without early exit.
    if (password.size() != stored.size()) return false;
    return CRYPTO_memcmp(password.data(), stored.data(), stored.size()) == 0;
  }
  std::string_view rest = stored.substr(kPrefix.size());
  size_t d1 = rest.find('$');
  if (d1 == std::string_view::npos) return false;
  size_t d2 = rest.find('$', d1 + 1);
  if (d2 == std::string_view::npos) return false;
  int iterations = 0;
  auto [end, ec] = std::from_chars(rest.data(), rest.data() + d1, iterations);
  // The count must parse and lie between 1 and 10,000,000, which bounds the work one verification
  // can cost.
  if (ec != std::errc() || iterations <= 0 || iterations > 10'000'000) return false;
  std::vector<unsigned char> salt, expected;
  if (!from_hex(rest.substr(d1 + 1, d2 - d1 - 1), salt)) return false;
  // An empty expected hash is refused because comparing zero bytes would match every password.
  if (!from_hex(rest.substr(d2 + 1), expected) || expected.empty()) return false;
  // Derived to the stored hash's own length, so the comparison covers all of it.
  std::vector<unsigned char> actual(expected.size());
  if (!derive(password, salt, iterations, actual.data(), actual.size()))
    return false;
  return CRYPTO_memcmp(actual.data(), expected.data(), expected.size()) == 0;
}

std::string md5_upper_hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (!EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr)) return {};
  std::string hex = to_hex(digest, length);
  for (char& c : hex)
    if (c >= 'a' && c <= 'f') c = static_cast<char>(c - 'a' + 'A');
  return hex;
}

}  // namespace kasvel
