#pragma once
// The web shop's connection, opened afresh by each window of the web-user
// steps when it opens, so a connection lost meanwhile does not stay lost.

namespace kasvel {

struct Services;

// Connects anew to the shop database of the mode read now; a failed
// connect leaves the slot without a connection, and the window's
// statements then report their failure.
void renew_shop_db(Services& services);

}  // namespace kasvel
