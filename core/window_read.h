#pragma once
// A read a window waits on (a list, a search, a report, a record): run on
// the window thread as a sale is, serving the windows while one of its
// statements waits on the network, so that a window on a link that died
// stays drawn and the please-wait notice comes up, where it would otherwise
// be still for as long as the system takes to give up on the link. A read
// answered at once costs nothing more. The read keeps whatever time limits
// its caller set (none for a report over a million sales: it is waited for,
// never cut).
//
// What the read returns says whether the database answered (an optional, a
// `Found::Failed`, a rows object that is not ok): the window tells a failed
// read with tell_look_up_failure (look_up_failure.h) and keeps what it
// showed and what was typed.

#include "please_wait.h"
#include "services.h"

#include <optional>
#include <type_traits>
#include <utility>

namespace kasvel {

template <typename Read>
std::invoke_result_t<Read&> read_waiting(Services& services, Read&& read,
                                         PleaseWait::Show when = PleaseWait::Show::WhenSlow) {
  PleaseWait wait(services.please_wait, services.databases, when);
  std::optional<std::invoke_result_t<Read&>> result;
  wait.run_serving_windows([&] { result.emplace(read()); });
  return std::move(*result);
}

}  // namespace kasvel
