#pragma once
// Where the program and its updater find the maker's pages and files, and
// the key that release archives must be signed with. All are viru.ini [shop]
// settings of ours; a missing or empty key means the default.

#include <string>

namespace kasvel {

// The announcement page: announcement text and the server's version.
std::string announcement_page_address();
// The notes on the latest version, a plain GBK text.
std::string update_notes_address();
// A text file whose whole content is the address of the release archive.
std::string update_address_file_address();
// A web page the shop can download the release from by hand.
std::string backup_download_page_address();
// The address the about window's QR picture leads to (the phone app).
std::string phone_app_address();
// The public Ed25519 key release archives are checked against, as base64 of
// its 32 raw bytes; empty (the default) accepts no archive at all.
std::string update_public_key_text();

}  // namespace kasvel
