#pragma once
// A fresh Ed25519 key pair for a test: it signs archives as the maker's
// release script does and gives its public key as the setting holds it.

#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kasvel::test {

class SigningKey {
 public:
  SigningKey() {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY* key = nullptr;
    EXPECT_EQ(EVP_PKEY_keygen_init(ctx), 1);
    EXPECT_EQ(EVP_PKEY_keygen(ctx, &key), 1);
    EVP_PKEY_CTX_free(ctx);
    m_key.reset(key);
  }

  std::string sign(const std::string& message) const {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    unsigned char signature[64];
    size_t size = sizeof signature;
    EXPECT_EQ(EVP_DigestSignInit(ctx, nullptr, nullptr, nullptr, m_key.get()), 1);
    EXPECT_EQ(EVP_DigestSign(ctx, signature, &size,
                             reinterpret_cast<const unsigned char*>(message.data()),
                             message.size()),
              1);
    EVP_MD_CTX_free(ctx);
    return std::string(reinterpret_cast<char*>(signature), size);
  }

  std::string public_raw() const {
    unsigned char raw[32];
    size_t size = sizeof raw;
    EXPECT_EQ(EVP_PKEY_get_raw_public_key(m_key.get(), raw, &size), 1);
    return std::string(reinterpret_cast<char*>(raw), size);
  }

  // Base64 of the 32 raw bytes, as the "Update public key" setting holds it.
  std::string public_base64() const {
    const std::string raw = public_raw();
    unsigned char text[64] = {};
    const int n = EVP_EncodeBlock(text, reinterpret_cast<const unsigned char*>(raw.data()),
                                  static_cast<int>(raw.size()));
    return std::string(reinterpret_cast<char*>(text), static_cast<size_t>(n));
  }

 private:
  struct Free {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
  };
  std::unique_ptr<EVP_PKEY, Free> m_key;
};

}  // namespace kasvel::test
