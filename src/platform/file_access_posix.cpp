// Reading and writing files on Linux. An existing library is replaced in one rename
// or not at all, and nothing is left behind: the library is written into an unnamed
// O_TMPFILE file in its folder, fsynced when it replaces a library, and named only
// when complete, with the library's own name when there was none, otherwise with a
// temporary name followed at once by rename(2). Every name is given relative to the
// open folder (openat, linkat, renameat, unlinkat), so only the library's own path
// must fit the system's limit. The new file takes the old library's owner (where
// root converts), its group (where a member of it converts) and then its mode, set
// last because chown clears the setuid and setgid bits. SIGXFSZ is ignored while
// writing, so a file-size limit fails the write with EFBIG like a full disk.
//
// Where O_TMPFILE is refused (FAT, network shares), a named temporary file is used,
// which removal_on_signal_posix.cpp removes on a stop signal. A destination that is
// one of the program's own descriptors (/dev/stdout, /dev/fd/N, /proc/self/fd/N, a
// link to one) is the file the caller opened: it is written through that
// descriptor, at its offset, never replaced. One that exists and is no regular file
// (a pipe, a FIFO, a device) is written directly.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/file_access.hpp"
#include "platform/removal_on_signal.hpp"

namespace toolbridge {

namespace {

namespace fs = std::filesystem;

[[noreturn]] void fail(const std::string& what, const fs::path& file, int error) {
    throw std::runtime_error(what + " " + path_for_message(file) + ": " + std::strerror(error));
}

// Closes a descriptor when the scope ends, whatever happened.
struct descriptor {
    int fd = -1;
    ~descriptor() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    // Closes now and reports a failure (some file systems report write errors only here).
    int close_now() {
        const int result = ::close(fd);
        fd = -1;
        return result;
    }
};

void write_all(int fd, std::string_view bytes, const fs::path& shown_as) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            // A descriptor handed over by the caller may be non-blocking.
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                pollfd ready{fd, POLLOUT, 0};
                ::poll(&ready, 1, -1);
                continue;
            }
            fail("cannot write", shown_as, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Reads what is there, up to `size` bytes; 0 at the end of the file.
std::size_t read_some(int fd, char* into, std::size_t size, const fs::path& file) {
    for (;;) {
        const ssize_t got = ::read(fd, into, size);
        if (got >= 0) {
            return static_cast<std::size_t>(got);
        }
        if (errno != EINTR) {
            fail("cannot read", file, errno);
        }
    }
}

// A large table filled page by page costs a page fault every 4 KiB, which for a
// table of tens of megabytes takes longer than converting it; huge pages cut that
// to one fault every 2 MiB. Only advice: where the system has no huge pages for us,
// nothing changes.
void advise_huge_pages(char* start, std::size_t size) {
    constexpr std::uintptr_t huge_page = std::uintptr_t{1} << 21;
    const auto begin = reinterpret_cast<std::uintptr_t>(start);
    const std::uintptr_t first = (begin + huge_page - 1) & ~(huge_page - 1);
    const std::uintptr_t end = (begin + size) & ~(huge_page - 1);
    if (end > first) {
        ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
    }
}

// Follows a chain of symbolic links to the file they name (which need not exist
// yet), so that writing replaces the target and keeps the link.
fs::path resolve_links(const fs::path& destination) {
    fs::path target = destination;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat link_status {};
        if (::lstat(target.c_str(), &link_status) != 0) {
            if (errno == ENOENT) {
                return target;
            }
            fail("cannot create", destination, errno);
        }
        if (!S_ISLNK(link_status.st_mode)) {
            return target;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(target.c_str(), link.data(), link.size());
        if (length < 0) {
            fail("cannot follow the link", destination, errno);
        }
        link.resize(static_cast<std::size_t>(length));
        const fs::path next(link);
        target = next.is_absolute() ? next : target.parent_path() / next;
    }
    fail("cannot follow the link", destination, ELOOP);
}

// Whether `text` is a descriptor number as the kernel writes it: decimal, no sign,
// no leading zero (/proc/self/fd/01 does not exist).
bool is_descriptor_number(std::string_view text) {
    if (text.empty() || text.size() > 9 || (text.size() > 1 && text.front() == '0')) {
        return false;
    }
    for (const char digit : text) {
        if (digit < '0' || digit > '9') {
            return false;
        }
    }
    return true;
}

// The descriptor that `name` stands for when it is an entry of this process's own
// descriptor table (/proc/self/fd/N, /dev/fd/N, /proc/PID/fd/N,
// /proc/thread-self/fd/N), or -1.
int descriptor_of_entry(const fs::path& name) {
    const std::string number = name.filename().string();
    if (!is_descriptor_number(number)) {
        return -1;
    }
    const fs::path folder = name.has_parent_path() ? name.parent_path() : fs::path(".");
    char resolved[PATH_MAX];
    if (::realpath(folder.c_str(), resolved) == nullptr) {
        return -1;
    }
    const std::string process = "/proc/" + std::to_string(::getpid());
    std::string_view table(resolved);
    if (!table.starts_with(process + "/") || !table.ends_with("/fd")) {
        return -1;
    }
    table.remove_prefix(process.size());
    table.remove_suffix(3);
    // What is left between them: nothing, or /task/TID for one thread's view.
    if (!table.empty() && !(table.starts_with("/task/") && is_descriptor_number(table.substr(6)))) {
        return -1;
    }
    return std::stoi(number);
}

// The descriptor that `destination` names when it is one of this process's own:
// /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N, or a link to one of them.
// -1 for anything else, also when it cannot be told, which the ordinary way then
// reports.
int own_descriptor_named(const fs::path& destination) {
    fs::path name = destination;
    for (int hops = 0; hops < 40; ++hops) {
        if (const int descriptor = descriptor_of_entry(name); descriptor >= 0) {
            return descriptor;
        }
        struct stat link_status {};
        if (::lstat(name.c_str(), &link_status) != 0 || !S_ISLNK(link_status.st_mode)) {
            return -1;
        }
        std::string link(PATH_MAX, '\0');
        const ssize_t length = ::readlink(name.c_str(), link.data(), link.size());
        if (length < 0) {
            return -1;
        }
        link.resize(static_cast<std::size_t>(length));
        const fs::path next(link);
        name = next.is_absolute() ? next : name.parent_path() / next;
    }
    return -1;
}

// One of the program's own descriptors as the destination is the open file the
// caller handed over (`{ echo head; toolbridge --nogui t.csv /dev/stdout; } >f`):
// the caller chose its truncation and its position, and there is no old library
// to keep. It is written where it stands, at its offset, in append mode if it was
// opened so; renaming a new file onto it would cut the caller's descriptor off
// from the file, and needs a folder that the caller may not let us write.
void write_through_descriptor(int handed, const fs::path& destination,
                              const std::function<void(const byte_writer&)>& produce) {
    const int flags = ::fcntl(handed, F_GETFL);
    if (flags < 0) {
        fail("cannot open", destination, errno);
    }
    if ((flags & O_ACCMODE) == O_RDONLY || (flags & O_PATH) != 0) {
        fail("cannot write", destination, EBADF);
    }
    produce([&](std::string_view bytes) { write_all(handed, bytes, destination); });
}

// A file-size limit (ulimit -f) makes a write past it raise SIGXFSZ, which would
// end the program on the spot and leave a named temporary file behind. Ignored
// while the library is written, the write fails with EFBIG instead and takes the
// way of every other failure; what the signal did before is given back after.
struct file_size_signal_ignored {
    file_size_signal_ignored() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        replaced = ::sigaction(SIGXFSZ, &ignore, &previous) == 0;
    }
    ~file_size_signal_ignored() {
        if (replaced) {
            ::sigaction(SIGXFSZ, &previous, nullptr);
        }
    }
    file_size_signal_ignored(const file_size_signal_ignored&) = delete;
    file_size_signal_ignored& operator=(const file_size_signal_ignored&) = delete;

    struct sigaction previous {};
    bool replaced = false;
};

// A name beside the target that no one else uses; O_EXCL or link() make sure of it.
std::string temporary_name(std::string_view library_name, unsigned attempt) {
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    // Built with append: g++ 12 misreads "." + string as an overlapping copy.
    // Only the start of a long name: the suffix must not push it past the
    // file system's limit on name length.
    std::string name(".");
    name.append(library_name.substr(0, 80));
    name.append(".toolbridge-");
    name.append(std::to_string(::getpid()));
    name.append("-");
    name.append(std::to_string(static_cast<unsigned long long>(ticks) % 1000000007ULL + attempt));
    name.append(".tmp");
    return name;
}

// A pipe, a FIFO, a terminal or a device holds no file to lose and cannot be
// replaced by renaming (replacing /dev/null would be a disaster): it is opened and
// written as a plain open for writing would.
void write_directly(const fs::path& destination,
                    const std::function<void(const byte_writer&)>& produce) {
    descriptor out{::open(destination.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC)};
    if (out.fd < 0) {
        fail("cannot open", destination, errno);
    }
    produce([&](std::string_view bytes) { write_all(out.fd, bytes, destination); });
    if (out.close_now() != 0) {
        fail("cannot write", destination, errno);
    }
}

// The library's folder, open, and the library's name in it. Every file of a
// replacement is named relative to the folder, so that only the library's own
// path has to fit the system's limit on paths, not the longer temporary one.
struct library_place {
    descriptor folder;
    std::string name;
};

// The new library while it is written, and the name it has so far in the folder:
// none at all while it is an unnamed file, which no way of ending the program can
// leave behind.
struct new_file {
    descriptor out;
    std::string name;
};

// File systems that have no unnamed files say so in one of these ways (a kernel
// older than O_TMPFILE reads the flag as O_DIRECTORY and answers EISDIR).
bool refuses_unnamed_files(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL || error == ENOSYS;
}

// An unnamed file in the folder, or none where the file system has no such thing
// (FAT, network shares) or /proc, through which it gets its name, is missing.
void create_unnamed(new_file& file, const library_place& place, const fs::path& destination) {
    if (::access("/proc/self/fd", X_OK) != 0) {
        return;
    }
    // 0666 less the umask, as for any new file; a replaced file keeps its mode.
    file.out.fd = ::openat(place.folder.fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (file.out.fd < 0 && !refuses_unnamed_files(errno)) {
        fail("cannot create", destination, errno);
    }
}

// The old way, where there are no unnamed files: a named temporary file, which a
// stop signal removes (SIGKILL and power cuts can still leave it).
void create_named(new_file& file, const library_place& place, const fs::path& destination,
                  removal_on_signal& removal) {
    for (unsigned attempt = 0; file.out.fd < 0; ++attempt) {
        const std::string name = temporary_name(place.name, attempt);
        const stop_signals_held held;
        file.out.fd =
            ::openat(place.folder.fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (file.out.fd >= 0) {
            file.name = name;
            removal.arm(place.folder.fd, name);
        } else if (errno != EEXIST || attempt >= 100) {
            fail("cannot create", destination, errno);
        }
    }
}

// Gives the complete unnamed file its first name: the library's own when there is
// no library yet (nothing else ever appears in the folder), otherwise a temporary
// one beside it, for the rename that replaces the old library in one step.
void give_name(new_file& file, const library_place& place, const fs::path& destination,
               bool replacing, removal_on_signal& removal) {
    const std::string unnamed = "/proc/self/fd/" + std::to_string(file.out.fd);
    for (unsigned attempt = 0; file.name.empty(); ++attempt) {
        const bool as_library = !replacing && attempt == 0;
        const std::string name = as_library ? place.name : temporary_name(place.name, attempt);
        const stop_signals_held held;
        if (::linkat(AT_FDCWD, unnamed.c_str(), place.folder.fd, name.c_str(), AT_SYMLINK_FOLLOW) ==
            0) {
            file.name = name;
            if (!as_library) {
                removal.arm(place.folder.fd, name);
            }
        } else if (errno != EEXIST || attempt >= 100) {
            fail("cannot write", destination, errno);
        }
        // EEXIST for the library's own name: someone created it meanwhile, and it
        // is replaced by a rename, as an existing library would be.
    }
}

// The replaced library's owner, group and mode, as far as the system lets us give
// them to the new file. Only root may give a file to another owner; any member of
// the library's group may give it that group, so a user who converts onto a
// library that the group shares gives it back to the group, which can then still
// write it. The mode comes last, because chown(2) clears the setuid and setgid bits.
void keep_owner_group_and_mode(int out, const struct stat& old_library) {
    if (::fchown(out, old_library.st_uid, old_library.st_gid) != 0) {
        [[maybe_unused]] const int group_only =
            ::fchown(out, static_cast<uid_t>(-1), old_library.st_gid);
    }
    ::fchmod(out, old_library.st_mode & 07777);
}

}  // namespace

std::string path_for_message(const fs::path& file) {
    return file.string();
}

std::string read_whole_file(const fs::path& file) {
    descriptor in{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0) {
        fail("cannot open", file, errno);
    }
    struct stat info {};
    if (::fstat(in.fd, &info) != 0) {
        fail("cannot read", file, errno);
    }
    if (S_ISDIR(info.st_mode)) {
        fail("cannot read", file, EISDIR);
    }
    std::string content;
    std::size_t filled = 0;
    if (S_ISREG(info.st_mode) && info.st_size > 0) {
        // A regular file is read straight into a string of its size, without a
        // second copy; the file may still shrink or grow while it is read.
        content.reserve(static_cast<std::size_t>(info.st_size));
        advise_huge_pages(content.data(), content.capacity());
        content.resize(static_cast<std::size_t>(info.st_size));
        while (filled < content.size()) {
            const std::size_t got =
                read_some(in.fd, content.data() + filled, content.size() - filled, file);
            if (got == 0) {
                break;
            }
            filled += got;
        }
        content.resize(filled);
        if (filled < static_cast<std::size_t>(info.st_size)) {
            return content;
        }
    }
    char chunk[1 << 16];
    while (const std::size_t got = read_some(in.fd, chunk, sizeof chunk, file)) {
        content.append(chunk, got);
    }
    return content;
}

void write_file_atomically(const fs::path& destination,
                           const std::function<void(const byte_writer&)>& produce) {
    const file_size_signal_ignored no_stop_at_file_size_limit;
    if (const int handed = own_descriptor_named(destination); handed >= 0) {
        write_through_descriptor(handed, destination, produce);
        return;
    }
    // What the destination is, links followed the way open() follows them (which
    // includes /proc/self/fd/1, the link behind /dev/stdout, to a pipe).
    struct stat existing {};
    bool exists = true;
    if (::stat(destination.c_str(), &existing) != 0) {
        if (errno != ENOENT) {
            fail("cannot create", destination, errno);
        }
        exists = false;
    }
    if (exists && S_ISDIR(existing.st_mode)) {
        fail("cannot write", destination, EISDIR);
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        write_directly(destination, produce);
        return;
    }
    const fs::path target = resolve_links(destination);
    if (exists) {
        // A link that names no reachable path, such as /proc/PID/fd/N of another
        // process for a deleted file, leaves nothing to rename onto: the file is
        // written as open() reaches it.
        struct stat at_target {};
        if (::stat(target.c_str(), &at_target) != 0 && errno != ENOENT) {
            fail("cannot create", destination, errno);
        }
        if (at_target.st_dev != existing.st_dev || at_target.st_ino != existing.st_ino) {
            write_directly(destination, produce);
            return;
        }
        // Renaming would replace a library the user protected against writing;
        // refuse as opening it for writing would.
        if (::access(target.c_str(), W_OK) != 0) {
            fail("cannot write", destination, errno);
        }
    }

    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    library_place place{{::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC)},
                        target.filename().string()};
    if (place.folder.fd < 0) {
        fail("cannot create", destination, errno);
    }
    // Made after the folder is open, so that it is disarmed before the folder closes.
    removal_on_signal removal;
    new_file file;
    create_unnamed(file, place, destination);
    if (file.out.fd < 0) {
        create_named(file, place, destination, removal);
    }
    try {
        if (exists) {
            keep_owner_group_and_mode(file.out.fd, existing);
        }
        produce([&](std::string_view bytes) { write_all(file.out.fd, bytes, destination); });
        // When an old library is about to be replaced, make sure the new one is on
        // the disk first, so that a power cut can't leave an empty file in its place.
        if (exists && ::fsync(file.out.fd) != 0) {
            fail("cannot write", destination, errno);
        }
        if (file.name.empty()) {
            give_name(file, place, destination, exists, removal);
        }
        if (file.out.close_now() != 0) {
            fail("cannot write", destination, errno);
        }
        if (file.name != place.name) {
            const stop_signals_held held;
            if (::renameat(place.folder.fd, file.name.c_str(), place.folder.fd,
                           place.name.c_str()) != 0) {
                fail("cannot replace", destination, errno);
            }
            removal.disarm();
        }
    } catch (...) {
        if (file.out.fd >= 0) {
            file.out.close_now();
        }
        if (!file.name.empty()) {
            const stop_signals_held held;
            ::unlinkat(place.folder.fd, file.name.c_str(), 0);
            removal.disarm();
        }
        throw;
    }
}

}  // namespace toolbridge
