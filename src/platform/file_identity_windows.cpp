#include <windows.h>

#include <optional>

#include "platform/file_identity.hpp"
#include "platform/windows_paths.hpp"

namespace toolbridge {

namespace {

struct file_id {
    DWORD volume = 0;
    DWORD index_high = 0;
    DWORD index_low = 0;
};

// The volume and the file's index on it, which every name of the file shares. The
// file is opened for no access at all, so a file another program holds open (a
// spreadsheet) is looked at too; a folder needs backup semantics.
std::optional<file_id> id_of(const std::filesystem::path& file) {
    const HANDLE opened = CreateFileW(without_path_limit(file).c_str(), 0,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (opened == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    const BOOL found = GetFileInformationByHandle(opened, &information);
    CloseHandle(opened);
    if (!found) {
        return std::nullopt;
    }
    return file_id{information.dwVolumeSerialNumber, information.nFileIndexHigh,
                   information.nFileIndexLow};
}

}  // namespace

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    try {
        const std::optional<file_id> first = id_of(a);
        const std::optional<file_id> second = id_of(b);
        return first && second && first->volume == second->volume &&
               first->index_high == second->index_high && first->index_low == second->index_low;
    } catch (...) {
        return false;  // a path without_path_limit cannot make absolute
    }
}

}  // namespace toolbridge
