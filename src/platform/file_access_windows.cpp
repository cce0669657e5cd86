#include <windows.h>

#include <stdexcept>
#include <string>

#include "platform/file_access.hpp"
#include "platform/removal_on_console_event.hpp"
#include "platform/windows_text.hpp"

namespace toolbridge {

namespace {

namespace fs = std::filesystem;

// The system's own wording for an error, in the user's language, without the
// period and line end that FormatMessage puts after it.
std::string describe_error(DWORD code) {
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring description = length != 0 ? std::wstring(text, length) : std::wstring();
    LocalFree(text);
    while (!description.empty() && (description.back() == L'\n' || description.back() == L'\r' ||
                                    description.back() == L' ' || description.back() == L'.')) {
        description.pop_back();
    }
    if (description.empty()) {
        return "Windows error " + std::to_string(code);
    }
    return wide_to_utf8(description);
}

[[noreturn]] void fail_because(const std::string& what, const fs::path& file,
                               const std::string& reason) {
    throw std::runtime_error(what + " " + path_for_message(file) + ": " + reason);
}

[[noreturn]] void fail(const std::string& what, const fs::path& file, DWORD error) {
    fail_because(what, file, describe_error(error));
}

// Closes a handle when the scope ends, whatever happened.
struct handle {
    HANDLE value = INVALID_HANDLE_VALUE;

    explicit handle(HANDLE opened) : value(opened) {}
    handle(const handle&) = delete;
    handle& operator=(const handle&) = delete;
    ~handle() {
        if (is_open()) {
            CloseHandle(value);
        }
    }
    bool is_open() const { return value != INVALID_HANDLE_VALUE; }
    // Closes now and reports a failure (a network share may report write errors only here).
    bool close_now() {
        const BOOL closed = CloseHandle(value);
        value = INVALID_HANDLE_VALUE;
        return closed != 0;
    }
};

constexpr DWORD share_everything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

void write_all(HANDLE out, std::string_view bytes, const fs::path& shown_as) {
    constexpr std::size_t most_per_call = std::size_t{1} << 30;
    while (!bytes.empty()) {
        const DWORD chunk =
            static_cast<DWORD>(bytes.size() < most_per_call ? bytes.size() : most_per_call);
        DWORD written = 0;
        if (!WriteFile(out, bytes.data(), chunk, &written, nullptr)) {
            fail("cannot write", shown_as, GetLastError());
        }
        bytes.remove_prefix(written);
    }
}

bool is_folder(const fs::path& file) {
    const DWORD attributes = GetFileAttributesW(file.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// The file that an open handle reached, links followed, as \\?\C:\...; writing
// beside it replaces the link's target and keeps the link.
fs::path final_path(HANDLE opened, const fs::path& shown_as) {
    std::wstring name(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetFinalPathNameByHandleW(
            opened, name.data(), static_cast<DWORD>(name.size()), FILE_NAME_NORMALIZED);
        if (length == 0) {
            fail("cannot follow the link", shown_as, GetLastError());
        }
        if (length < name.size()) {
            name.resize(length);
            return fs::path(name);
        }
        name.resize(length);
    }
}

// A name beside the target that no one else uses; CREATE_NEW makes sure of it. It
// stays short whatever the target is called, so it fits where the target fits.
std::wstring temporary_name(unsigned attempt) {
    return L"~toolbridge-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(GetTickCount64() % 1000000007ULL + attempt) + L".tmp";
}

// Marks an open file to vanish when its last handle closes, or takes the mark
// back. Until the new library is about to take the old one's place, the mark makes
// sure that no way of ending the program (Task Manager, a crash, a power cut
// aside) leaves the temporary file behind: Windows removes it with the handle.
bool remove_when_closed(HANDLE opened, bool remove) {
    FILE_DISPOSITION_INFO disposition{};
    disposition.DeleteFile = remove ? TRUE : FALSE;
    return SetFileInformationByHandle(opened, FileDispositionInfo, &disposition,
                                      sizeof disposition) != 0;
}

// A device such as NUL or a pipe holds no file to lose and cannot be replaced by
// renaming: it is written into directly.
void write_directly(const fs::path& destination,
                    const std::function<void(const byte_writer&)>& produce) {
    handle out(CreateFileW(destination.c_str(), GENERIC_WRITE, share_everything, nullptr,
                           OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!out.is_open()) {
        fail("cannot open", destination, GetLastError());
    }
    produce([&](std::string_view bytes) { write_all(out.value, bytes, destination); });
    if (!out.close_now()) {
        fail("cannot write", destination, GetLastError());
    }
}

}  // namespace

std::string path_for_message(const fs::path& file) {
    return wide_to_utf8(file.native());
}

std::string read_whole_file(const fs::path& file) {
    // Sharing writes too lets a table be read while a spreadsheet holds it open.
    handle in(CreateFileW(file.c_str(), GENERIC_READ, share_everything, nullptr, OPEN_EXISTING,
                          FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!in.is_open()) {
        const DWORD error = GetLastError();
        // Windows refuses to open a folder as a file with "access denied", which
        // would send the user looking for a permission problem.
        if (is_folder(file)) {
            fail_because("cannot read", file, "it is a folder");
        }
        fail("cannot open", file, error);
    }
    std::string content;
    LARGE_INTEGER size{};
    if (GetFileType(in.value) == FILE_TYPE_DISK && GetFileSizeEx(in.value, &size)) {
        content.reserve(static_cast<std::size_t>(size.QuadPart));
    }
    static constexpr DWORD chunk_size = 1 << 16;
    std::string chunk(chunk_size, '\0');
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(in.value, chunk.data(), chunk_size, &got, nullptr)) {
            const DWORD error = GetLastError();
            if (error == ERROR_BROKEN_PIPE) {
                break;  // a pipe's writer has finished: its end of file
            }
            fail("cannot read", file, error);
        }
        if (got == 0) {
            break;
        }
        content.append(chunk.data(), got);
    }
    return content;
}

void write_file_atomically(const fs::path& destination,
                           const std::function<void(const byte_writer&)>& produce) {
    // A look at what is there now, without opening it for reading or writing (which
    // a spreadsheet holding the file might refuse).
    fs::path target = destination;
    bool exists = false;
    DWORD kept_attributes = 0;
    {
        handle probe(CreateFileW(destination.c_str(), 0, share_everything, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (probe.is_open()) {
            exists = true;
            if (GetFileType(probe.value) != FILE_TYPE_DISK) {
                probe.close_now();
                write_directly(destination, produce);
                return;
            }
            BY_HANDLE_FILE_INFORMATION information{};
            if (!GetFileInformationByHandle(probe.value, &information)) {
                fail("cannot write", destination, GetLastError());
            }
            if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                fail_because("cannot write", destination, "it is a folder");
            }
            // A hidden library stays hidden; read-only is not copied, since the
            // rename below refuses to replace a read-only file anyway.
            kept_attributes =
                information.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
            const DWORD link_attributes = GetFileAttributesW(destination.c_str());
            if (link_attributes != INVALID_FILE_ATTRIBUTES &&
                (link_attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
                target = final_path(probe.value, destination);
            }
        }
    }

    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(L".");
    removal_on_console_event removal;
    fs::path temporary;
    handle out(INVALID_HANDLE_VALUE);
    for (unsigned attempt = 0; !out.is_open(); ++attempt) {
        temporary = folder / temporary_name(attempt);
        const console_events_held held;
        // DELETE for the mark below; FILE_SHARE_DELETE lets a console event
        // remove it by name while it is open.
        out.value = CreateFileW(temporary.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_DELETE,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (out.is_open()) {
            removal.arm(temporary);
        } else {
            const DWORD error = GetLastError();
            if ((error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) || attempt >= 100) {
                fail("cannot create", destination, error);
            }
        }
    }
    // Best effort: a file system without the mark still has the console events.
    const bool marked = remove_when_closed(out.value, true);
    try {
        produce([&](std::string_view bytes) { write_all(out.value, bytes, destination); });
        // When an old library is about to be replaced, make sure the new one is on
        // the disk first, so that a power cut can't leave an empty file in its place.
        if (exists && !FlushFileBuffers(out.value)) {
            fail("cannot write", destination, GetLastError());
        }
        // From taking the mark back to the rename, only a console event could still
        // come between, and it waits until the rename is done.
        const console_events_held held;
        if (marked && !remove_when_closed(out.value, false)) {
            fail("cannot write", destination, GetLastError());
        }
        if (!out.close_now()) {
            fail("cannot write", destination, GetLastError());
        }
        if (kept_attributes != 0) {
            SetFileAttributesW(temporary.c_str(), kept_attributes);  // best effort
        }
        // One rename that either replaces the old file whole or leaves it alone;
        // write-through returns only once the rename itself is on the disk.
        if (!MoveFileExW(temporary.c_str(), target.c_str(),
                         MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
            fail("cannot replace", destination, GetLastError());
        }
        removal.disarm();
    } catch (...) {
        if (out.is_open()) {
            out.close_now();
        }
        const console_events_held held;
        DeleteFileW(temporary.c_str());
        removal.disarm();
        throw;
    }
}

}  // namespace toolbridge
