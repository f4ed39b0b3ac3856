/*
 * Checks that a file is signed by an Ed25519 key, through OpenSSL. parse_public_key turns the
 * key's base64 text into the 32 raw bytes that file_signature_valid expects. file_signature_valid
 * checks both lengths, maps the file read-only and hands its bytes to verify. verify makes a
 * one-shot check over the whole file, so the file is never read into memory piece by piece.
 */
#include "release_signature.h"

#include <openssl/evp.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace kasvel {
namespace {

constexpr std::size_t kKeyBytes = 32;
constexpr std::size_t kSignatureBytes = 64;

// All-blank text gives an empty view, which then fails the length check of 44 characters.
std::string_view trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

bool verify(const unsigned char* data, std::size_t size, std::string_view signature,
            std::string_view public_key) {
  // Each OpenSSL object is freed by its unique_ptr on every return path.
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                                  reinterpret_cast<const unsigned char*>(public_key.data()),
                                  public_key.size()),
      &EVP_PKEY_free);
  if (!key) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(),
                                                              &EVP_MD_CTX_free);
  // Ed25519 takes no digest of its own, hence the null digest and the single EVP_DigestVerify over
  // all the data.
  if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1)
    return false;
  return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.data()),
                          signature.size(), data, size) == 1;
}

}  // namespace

std::optional<std::string> parse_public_key(std::string_view base64_text) {
  const std::string_view text = trimmed(base64_text);
  // 32 bytes are 44 base64 characters with one '=' of padding.
  if (text.size() != 44) return std::nullopt;
  // 44 characters decode to 44/4*3 = 33 bytes, the padding counted as a zero byte.
  unsigned char raw[33] = {};
  const int n = EVP_DecodeBlock(raw, reinterpret_cast<const unsigned char*>(text.data()),
                                static_cast<int>(text.size()));
  // EVP_DecodeBlock counts the padding as zero bytes and checks nothing else
  // of it: the last character must be the one '='.
  if (n != 33 || text.back() != '=' || text[42] == '=') return std::nullopt;
  // Only the first 32 bytes are kept; the 33rd is the zero from the padding.
  return std::string(reinterpret_cast<const char*>(raw), kKeyBytes);
}

bool file_signature_valid(const std::filesystem::path& file, std::string_view signature,
                          std::string_view public_key) {
  // Wrong lengths are refused before the file is opened.
  if (signature.size() != kSignatureBytes || public_key.size() != kKeyBytes) return false;
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info {};
  bool ok = false;
  // A folder, device or pipe gives false.
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    const auto size = static_cast<std::size_t>(info.st_size);
    // A zero-length mmap fails, so an empty file is verified against empty data directly.
    if (size == 0) {
      ok = verify(reinterpret_cast<const unsigned char*>(""), 0, signature, public_key);
    } else if (void* map = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
               map != MAP_FAILED) {
      ok = verify(static_cast<const unsigned char*>(map), size, signature, public_key);
      ::munmap(map, size);
    }
  }
  ::close(fd);
  return ok;
}

}  // namespace kasvel
