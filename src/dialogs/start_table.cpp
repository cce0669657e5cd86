#include "dialogs/start_table.hpp"

#include <system_error>

namespace toolbridge {

std::filesystem::path table_given_at_start(const std::vector<std::filesystem::path>& arguments) {
    if (arguments.empty() || arguments.front().empty()) {
        return {};
    }
    // Anything that is not a readable file's name (a folder, a word, a name that
    // cannot be looked at) starts the dialogs as a start without arguments does.
    std::error_code error;
    if (!std::filesystem::is_regular_file(arguments.front(), error)) {
        return {};
    }
    std::filesystem::path table = std::filesystem::absolute(arguments.front(), error);
    return error ? std::filesystem::path() : table.lexically_normal();
}

}  // namespace toolbridge
