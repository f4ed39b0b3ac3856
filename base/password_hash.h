#pragma once
// Staff passwords are kept as salted PBKDF2-HMAC-SHA256 hashes in a text that
// names its own method: "pbkdf2_sha256$<iterations>$<salt hex>$<hash hex>".

#include <string>
#include <string_view>

namespace kasvel {

std::string hash_password(std::string_view password);

// True when `stored` is a hash of `password`. A stored text that is not a
// hash is an older plain password: it matches only the identical text, and
// the caller re-hashes it at that login (needs_rehash).
bool verify_password(std::string_view password, std::string_view stored);
bool needs_rehash(std::string_view stored);

// The web shop's own password format, which the shop checks its logins
// against: the MD5 digest of the password's bytes as 32 upper-case
// hexadecimal digits. Kept because the shop reads it; nothing of ours
// verifies a password with it.
std::string md5_upper_hex(std::string_view bytes);

}  // namespace kasvel
