#pragma once
// What a look-up of one row gave: the row, no such row, or no answer from
// the database. "Not found" and "not answered" must stay apart: a window
// that took a failed read for "not found" would tell the user that a
// member or an employee is gone when the link is.

namespace kasvel {

enum class Found { Yes, No, Failed };

}  // namespace kasvel
