// Dialog mode on Linux: the dialogs are a program of their own, toolbridge-dialogs,
// linked to Qt, and this program replaces itself with it. The toolbridge program
// thus links no Qt and can be linked statically, so that a command-line conversion
// starts as fast as a program that does nothing; a static program could not load
// Qt into itself. It finds its own directory through /proc/self/exe and runs
// toolbridge-dialogs from beside itself (the build tree), else from
// ../lib/toolbridge/ (an installation), with execv: the same environment, and the
// same arguments after the program's name, so that the table the desktop entry's
// `Exec=toolbridge %f` hands over is offered there. A dialog program that is missing
// or cannot start is one more way of having no desktop: one line, status 2.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "dialogs/desktop.hpp"
#include "dialogs/dialog_mode.hpp"
#include "dialogs/dialog_mode_on_desktop.hpp"

namespace toolbridge {

namespace {

namespace fs = std::filesystem;

// Replaces the process with toolbridge-dialogs, looked for relative to the directory
// of the running program: beside it, as in the build tree, then where
// `cmake --install` puts it, handing on the arguments (the table given at start is
// the dialog program's to find among them). Returns only by throwing
// desktop_unavailable.
[[noreturn]] void exec_dialogs_program(const std::vector<fs::path>& user_arguments) {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        throw desktop_unavailable("cannot find the program's own directory to start " +
                                  std::string(TOOLBRIDGE_DIALOGS_PROGRAM_NAME) + ": " +
                                  error.message());
    }
    const fs::path beside = program.parent_path() / TOOLBRIDGE_DIALOGS_PROGRAM_NAME;
    const fs::path installed = (program.parent_path() / TOOLBRIDGE_DIALOGS_PROGRAM_INSTALLED_DIR /
                                TOOLBRIDGE_DIALOGS_PROGRAM_NAME)
                                   .lexically_normal();
    for (const fs::path& candidate : {beside, installed}) {
        // The environment goes along unchanged: it names the display and the desktop.
        std::vector<char*> arguments{const_cast<char*>(candidate.c_str())};
        for (const fs::path& argument : user_arguments) {
            arguments.push_back(const_cast<char*>(argument.c_str()));
        }
        arguments.push_back(nullptr);
        ::execv(candidate.c_str(), arguments.data());
        // Only a program that is not there sends us on to the next place; one that is
        // there but cannot start is a broken installation worth naming.
        if (errno != ENOENT && errno != ENOTDIR) {
            throw desktop_unavailable("cannot start " + candidate.string() + ": " +
                                      std::strerror(errno));
        }
    }
    throw desktop_unavailable("the dialog program " + beside.string() +
                              " is missing (nor is it in " + installed.parent_path().string() +
                              ")");
}

}  // namespace

int run_dialog_mode(const std::vector<fs::path>& arguments) {
    try {
        exec_dialogs_program(arguments);
    } catch (const std::exception& failure) {
        // stdio rather than iostream: the streams would be set up at every start of
        // the program, command-line mode included, only for this one line.
        std::fprintf(stderr, "%s\n", no_desktop_message(failure.what()).c_str());
        return no_desktop_status;
    }
}

}  // namespace toolbridge
