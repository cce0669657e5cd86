// Dialog mode on Linux: Qt lives in a module beside the program that is opened only
// here, so that command-line mode never loads it.
#include <dlfcn.h>

#include <array>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>

#include "dialog_mode.hpp"
#include "dialog_mode_on_desktop.hpp"
#include "qt_module_entry.hpp"

namespace toolbridge {

namespace {

namespace fs = std::filesystem;

// Where the module is looked for, relative to the directory of the running program:
// beside it, as in the build tree, then where `cmake --install` puts it.
fs::path find_qt_module() {
    std::error_code error;
    const fs::path program = fs::read_symlink("/proc/self/exe", error);
    if (error) {
        throw desktop_unavailable("cannot find the program's own directory to load " +
                                  std::string(TOOLBRIDGE_QT_MODULE_NAME) + ": " + error.message());
    }
    const fs::path beside = program.parent_path() / TOOLBRIDGE_QT_MODULE_NAME;
    const fs::path installed =
        program.parent_path() / TOOLBRIDGE_QT_MODULE_INSTALLED_DIR / TOOLBRIDGE_QT_MODULE_NAME;
    for (const fs::path& candidate : {beside, installed}) {
        if (fs::exists(candidate, error)) {
            return candidate;
        }
    }
    throw desktop_unavailable("the Qt module " + beside.string() + " is missing (nor is it in " +
                              installed.parent_path().lexically_normal().string() + ")");
}

toolbridge_qt_run_dialogs_function* load_qt_module() {
    const fs::path module = find_qt_module();
    // Never closed: Qt does not expect to be unloaded, and the process ends soon.
    void* handle = ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        throw desktop_unavailable(std::string("cannot load the Qt module: ") + ::dlerror());
    }
    void* entry = ::dlsym(handle, qt_module_entry_name);
    if (entry == nullptr) {
        throw desktop_unavailable(module.string() +
                                  " is not a toolbridge Qt module: " + ::dlerror());
    }
    return reinterpret_cast<toolbridge_qt_run_dialogs_function*>(entry);
}

// Carries the caller's code into the module and its outcome back out, so that no
// exception crosses the module's C entry.
struct lent_run {
    const desktop_user& use;
    std::exception_ptr failure;
};

void use_qt_desktop(const desktop_services* desktop, void* context) {
    lent_run& run = *static_cast<lent_run*>(context);
    try {
        run.use(*desktop);
    } catch (...) {
        run.failure = std::current_exception();
    }
}

// Qt gave up while starting and would abort: end the process as dialog mode ends
// whenever there is no desktop.
[[noreturn]] void give_up(const char* reason) {
    std::cerr << no_desktop_message(reason) << std::endl;
    std::_Exit(no_desktop_status);
}

void lend_qt_desktop(const desktop_user& use) {
    toolbridge_qt_run_dialogs_function* const run_dialogs = load_qt_module();
    lent_run run{use, nullptr};
    const toolbridge_qt_host host{use_qt_desktop, &run, give_up};
    std::array<char, 512> reason{};
    if (run_dialogs(&host, reason.data(), reason.size()) != 0) {
        throw desktop_unavailable(reason.data());
    }
    if (run.failure) {
        std::rethrow_exception(run.failure);
    }
}

}  // namespace

int run_dialog_mode() {
    return run_dialog_mode_on(lend_qt_desktop, std::cerr);
}

}  // namespace toolbridge
