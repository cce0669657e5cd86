/*
 * Dialog mode in builds without dialogs: one stderr line pointing to --nogui, then status 1.
 */
#include <cstdio>

#include "dialog_mode.hpp"

namespace toolbridge {

int run_dialog_mode() {
    std::fputs(
        "toolbridge: dialog mode is not available in this build; convert with "
        "toolbridge --nogui TABLE.csv LIBRARY.csv\n",
        stderr);
    return 1;
}

}  // namespace toolbridge
