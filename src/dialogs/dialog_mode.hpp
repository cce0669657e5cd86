#pragma once

namespace toolbridge {

// Dialog mode as the process entry starts it: asks for the two files, converts and
// shows the outcome. Returns the process exit status.
int run_dialog_mode();

}  // namespace toolbridge
