#pragma once
// Administrative entries open only for the administrator account.

namespace kasvel {

// True when the logged-in user's rights text is exactly "管理员"; otherwise
// shows the refusal toast and returns false.
bool administrator_allowed();

}  // namespace kasvel
