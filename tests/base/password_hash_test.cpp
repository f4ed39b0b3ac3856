#include "password_hash.h"

#include <gtest/gtest.h>

namespace kasvel {
namespace {

TEST(PasswordHash, VerifiesHashesAndOldPlainRows) {
  std::string stored = hash_password("秘密pw1");
  EXPECT_EQ(stored.rfind("pbkdf2_sha256$", 0), 0u);
  EXPECT_EQ(stored.find("秘密"), std::string::npos);  // no clear text
  EXPECT_EQ(stored.find("pw1"), std::string::npos);
  EXPECT_TRUE(verify_password("秘密pw1", stored));
  EXPECT_FALSE(verify_password("秘密pw2", stored));
  EXPECT_FALSE(verify_password("", stored));
  EXPECT_FALSE(needs_rehash(stored));
  // Two hashes of one password differ by their salt.
  EXPECT_NE(hash_password("a"), hash_password("a"));

  // An older row holds the password itself.
  EXPECT_TRUE(needs_rehash("123456"));
  EXPECT_TRUE(verify_password("123456", "123456"));
  EXPECT_FALSE(verify_password("1234567", "123456"));

  // Damaged hash texts never verify.
  for (const char* broken : {"pbkdf2_sha256$", "pbkdf2_sha256$x$00$00",
                             "pbkdf2_sha256$1000$zz$00", "pbkdf2_sha256$1000$00$"})
    EXPECT_FALSE(verify_password("", broken)) << broken;
}

}  // namespace
}  // namespace kasvel
