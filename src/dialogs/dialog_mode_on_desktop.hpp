// run_dialog_mode_on, the flow on a lent desktop, and no_desktop_message /
// no_desktop_status (exit 2) when there is none.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

#include "dialogs/desktop.hpp"

namespace toolbridge {

// The exit status of dialog mode when there is no desktop to show dialogs on.
inline constexpr int no_desktop_status = 2;

// The code that runs with the desktop's services while they are available.
using desktop_user = std::function<void(const desktop_services&)>;

// Makes a platform's desktop services available to `use` for the length of the
// call, or throws desktop_unavailable saying why it cannot.
using desktop_lender = std::function<void(const desktop_user& use)>;

// The one line printed on standard error when dialog mode cannot show dialogs: what
// failed, and how to convert without a desktop. Only the first line of `reason` is
// kept so that the message stays one line whatever a toolkit reports.
std::string no_desktop_message(std::string_view reason);

// Dialog mode on the desktop that `lend` provides: runs the dialog flow, offering
// `start_table` when it is not empty, and returns 0 whatever it showed. When the
// desktop cannot be had, or fails under the flow, writes no_desktop_message and a
// line end to `errors` and returns no_desktop_status.
int run_dialog_mode_on(const desktop_lender& lend, std::ostream& errors,
                       const std::filesystem::path& start_table = {});

}  // namespace toolbridge
