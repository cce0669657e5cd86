// Reading and writing files on Windows. The destination is opened once, for
// writing, and a pipe or device is written through that one handle. A library that
// is read-only, or that another program holds open without sharing its deletion (a
// spreadsheet), is refused before anything is written, with a message that says
// what to do. The temporary file is named by a \\?\ path (windows_paths.cpp), so a
// library whose path fits the 260-character limit can always be replaced; it is
// marked delete-on-close until just before ReplaceFileW puts it in the library's
// place, which keeps the old library's access rights, owner and creation time (a
// rename where that is refused, and for a new library); hidden and system stay, the
// archive bit is kept set. A replacement refused for a moment (a scanner, a sync
// client) is tried again for about a second. removal_on_console_event_windows.cpp
// handles Ctrl+C, Ctrl+Break and closing the console.
#include <windows.h>

#include <stdexcept>
#include <string>

#include "platform/file_access.hpp"
#include "platform/removal_on_console_event.hpp"
#include "platform/windows_paths.hpp"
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

// What to tell a user whose library another program holds open (a spreadsheet
// showing it, typically), where Windows itself would say "access denied".
const char* const open_elsewhere = "it is open in another program; close it and try again";
const char* const write_protected =
    "it is write-protected (read-only); remove the protection or choose another name";

// A pipe or device (NUL, \\.\pipe\NAME, a serial port) holds no file to lose and
// cannot be replaced by renaming: it is written through the handle that found it
// out. A pipe serves one connection per instance, so opening it a second time could
// find it busy, after its server had seen an empty connection.
void write_through(handle& out, const fs::path& destination,
                   const std::function<void(const byte_writer&)>& produce) {
    produce([&](std::string_view bytes) { write_all(out.value, bytes, destination); });
    if (!out.close_now()) {
        fail("cannot write", destination, GetLastError());
    }
}

// Scanners, indexers and sync clients open a file for a moment just after it was
// written or replaced; a rename meanwhile fails with one of these.
bool may_pass(DWORD error) {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
           error == ERROR_LOCK_VIOLATION || error == ERROR_UNABLE_TO_REMOVE_REPLACED;
}
constexpr int rename_attempts = 10;
constexpr DWORD rename_pause_ms = 100;  // about a second in all

// Whether `file` can be opened for deletion, as replacing it needs; a program
// holding it open without sharing that right (a spreadsheet) refuses it to everyone
// else. Returns ERROR_SUCCESS or the error.
DWORD deletion_refused(const fs::path& file) {
    handle deletable(CreateFileW(file.c_str(), DELETE, share_everything, nullptr, OPEN_EXISTING,
                                 FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return deletable.is_open() ? ERROR_SUCCESS : GetLastError();
}

// The finished temporary file takes the target's place; returns ERROR_SUCCESS or
// why not. ReplaceFileW keeps what belongs to the old library rather than to its
// content: its access rights, owner and creation time. Where it is refused (some
// network shares, file systems without those), a rename does the job, as it does
// for a new library. ReplaceFileW may also remove the old library and then fail to
// rename the new one (`old_library_gone`): the rename finishes the job then. It is
// not tried on a library in use, where it would fail anyway and Wine's leaves a
// file of its own behind.
DWORD put_in_place(const fs::path& temporary, const fs::path& target, bool replacing,
                   bool last_attempt, bool& old_library_gone) {
    if (replacing && !old_library_gone) {
        const DWORD in_use = deletion_refused(target);
        if (in_use == ERROR_SUCCESS) {
            if (ReplaceFileW(target.c_str(), temporary.c_str(), nullptr,
                             REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS,
                             nullptr, nullptr)) {
                return ERROR_SUCCESS;
            }
            const DWORD error = GetLastError();
            if (error == ERROR_UNABLE_TO_MOVE_REPLACEMENT) {
                old_library_gone = true;
            } else if (may_pass(error) && !last_attempt) {
                return error;
            }
        } else if (may_pass(in_use) && !last_attempt) {
            return in_use;
        }
    }
    if (MoveFileExW(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        return ERROR_SUCCESS;
    }
    return GetLastError();
}

// An existing library, as far as replacing it is concerned.
struct existing_library {
    bool exists = false;
    fs::path target;       // the file to replace: the destination, or a link's target
    DWORD attributes = 0;  // its attributes
};

// Finds out whether `destination` can be replaced, before anything is written, and
// refuses it with a message that says what to do when not.
existing_library check_replaceable(HANDLE look, const fs::path& destination) {
    existing_library found{true, destination, 0};
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(look, &information)) {
        fail("cannot write", destination, GetLastError());
    }
    if (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        fail_because("cannot write", destination, "it is a folder");
    }
    // The rename would replace a read-only file (Wine, and Windows for a user
    // allowed to), so the protection is honoured here.
    if (information.dwFileAttributes & FILE_ATTRIBUTE_READONLY) {
        fail_because("cannot replace", destination, write_protected);
    }
    found.attributes = information.dwFileAttributes;
    const DWORD link_attributes = GetFileAttributesW(destination.c_str());
    if (link_attributes != INVALID_FILE_ATTRIBUTES &&
        (link_attributes & FILE_ATTRIBUTE_REPARSE_POINT)) {
        found.target = final_path(look, destination);
    }
    const DWORD refused = deletion_refused(found.target);
    if (refused == ERROR_SHARING_VIOLATION) {
        fail_because("cannot replace", destination, open_elsewhere);
    }
    if (refused != ERROR_SUCCESS) {
        fail("cannot replace", destination, refused);
    }
    return found;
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
    // The destination is opened once, for writing: a pipe or device is written
    // through that handle. Opening a pipe at all connects to it, so no other look
    // may come first. A file is only looked at here.
    existing_library library{false, destination, 0};
    {
        handle opened(CreateFileW(destination.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES,
                                  share_everything, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        if (opened.is_open() && GetFileType(opened.value) != FILE_TYPE_DISK) {
            write_through(opened, destination, produce);
            return;
        }
        if (!opened.is_open()) {
            const DWORD error = GetLastError();
            if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
                if (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) {
                    fail("cannot open", destination, error);
                }
                // A file we may not write, or one in use: a look that asks for
                // nothing says which.
                opened.value =
                    CreateFileW(destination.c_str(), FILE_READ_ATTRIBUTES, share_everything,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
                if (!opened.is_open() || GetFileType(opened.value) != FILE_TYPE_DISK) {
                    fail("cannot open", destination, error);
                }
            }
        }
        if (opened.is_open()) {
            library = check_replaceable(opened.value, destination);
        }
    }
    const fs::path target = without_path_limit(library.target);

    removal_on_console_event removal;
    fs::path temporary;
    handle out(INVALID_HANDLE_VALUE);
    for (unsigned attempt = 0; !out.is_open(); ++attempt) {
        temporary = temporary_path_beside(target, attempt);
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
    bool old_library_gone = false;
    try {
        produce([&](std::string_view bytes) { write_all(out.value, bytes, destination); });
        // When an old library is about to be replaced, make sure the new one is on
        // the disk first, so that a power cut can't leave an empty file in its place.
        if (library.exists && !FlushFileBuffers(out.value)) {
            fail("cannot write", destination, GetLastError());
        }
        {
            // From taking the mark back until the file has a name of its own, a
            // console event removes it by name, and waits while it is renamed.
            const console_events_held held;
            if (marked && !remove_when_closed(out.value, false)) {
                fail("cannot write", destination, GetLastError());
            }
            if (!out.close_now()) {
                fail("cannot write", destination, GetLastError());
            }
        }
        // A hidden or system library stays so. The new file keeps its own archive
        // bit, which tells backups that the content changed; read-only never gets
        // here.
        const DWORD kept = library.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                 FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
        const DWORD own = GetFileAttributesW(temporary.c_str());
        if (kept != 0 && own != INVALID_FILE_ATTRIBUTES) {
            SetFileAttributesW(temporary.c_str(), own | kept);  // best effort
        }
        DWORD error = ERROR_SUCCESS;
        for (int attempt = 1;; ++attempt) {
            {
                const console_events_held held;
                error = put_in_place(temporary, target, library.exists, attempt == rename_attempts,
                                     old_library_gone);
                if (error == ERROR_SUCCESS || old_library_gone) {
                    // The temporary file is the library now, or its only copy.
                    removal.disarm();
                }
            }
            if (error == ERROR_SUCCESS || !may_pass(error) || attempt == rename_attempts) {
                break;
            }
            Sleep(rename_pause_ms);
        }
        if (error == ERROR_SUCCESS && library.exists) {
            // Should the replacing have taken the old library's attributes, the
            // archive bit must still say that the content changed.
            const DWORD now = GetFileAttributesW(target.c_str());
            if (now != INVALID_FILE_ATTRIBUTES && !(now & FILE_ATTRIBUTE_ARCHIVE)) {
                SetFileAttributesW(target.c_str(), now | FILE_ATTRIBUTE_ARCHIVE);  // best effort
            }
        }
        if (error != ERROR_SUCCESS) {
            if (old_library_gone) {
                fail_because("cannot replace", destination,
                             describe_error(error) + "; the new library is kept as " +
                                 path_for_message(temporary.filename()));
            }
            if (library.exists &&
                (error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED)) {
                fail_because("cannot replace", destination, open_elsewhere);
            }
            fail("cannot replace", destination, error);
        }
    } catch (...) {
        if (out.is_open()) {
            out.close_now();
        }
        if (!old_library_gone) {
            const console_events_held held;
            DeleteFileW(temporary.c_str());
            removal.disarm();
        }
        throw;
    }
}

}  // namespace toolbridge
