#pragma once
// Release archives are accepted only when signed with the maker's Ed25519
// key: the archive and its signature travel over plain HTTP, and whatever
// the updater unpacks replaces the program and is started.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace kasvel {

// The 32 raw bytes of an Ed25519 public key written as base64 (blanks and
// line ends around it allowed); nothing for any other text.
std::optional<std::string> parse_public_key(std::string_view base64_text);

// True when `signature` (64 raw bytes, as `openssl pkeyutl -sign -rawin`
// writes it) signs the whole file with the key (32 raw bytes). The file is
// mapped, not read into memory.
bool file_signature_valid(const std::filesystem::path& file, std::string_view signature,
                          std::string_view public_key);

}  // namespace kasvel
