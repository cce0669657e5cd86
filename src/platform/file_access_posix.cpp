#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/file_access.hpp"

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
            fail("cannot write", shown_as, errno);
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

// Follows a chain of symbolic links to the file they name (which need not exist
// yet), so that writing replaces the target and keeps the link.
fs::path resolve_links(const fs::path& destination) {
    fs::path target = destination;
    for (int hops = 0; hops < 40; ++hops) {
        std::error_code error;
        if (!fs::is_symlink(fs::symlink_status(target, error))) {
            return target;
        }
        const fs::path link = fs::read_symlink(target, error);
        if (error) {
            fail("cannot follow the link", destination, error.value());
        }
        target = link.is_absolute() ? link : target.parent_path() / link;
    }
    fail("cannot follow the link", destination, ELOOP);
}

// A name beside the target that no one else uses; O_EXCL makes sure of it.
std::string temporary_name(const fs::path& target, unsigned attempt) {
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    // Built with append: g++ 12 misreads "." + string as an overlapping copy.
    // Only the start of a long name: the suffix must not push it past the
    // file system's limit on name length.
    std::string name(".");
    name.append(target.filename().string().substr(0, 80));
    name.append(".toolbridge-");
    name.append(std::to_string(::getpid()));
    name.append("-");
    name.append(std::to_string(static_cast<unsigned long long>(ticks) % 1000000007ULL + attempt));
    name.append(".tmp");
    return name;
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
    if (S_ISREG(info.st_mode)) {
        content.reserve(static_cast<std::size_t>(info.st_size));
    }
    char chunk[1 << 16];
    for (;;) {
        const ssize_t got = ::read(in.fd, chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            fail("cannot read", file, errno);
        }
        if (got == 0) {
            break;
        }
        content.append(chunk, static_cast<std::size_t>(got));
    }
    return content;
}

void write_file_atomically(const fs::path& destination,
                           const std::function<void(const byte_writer&)>& produce) {
    const fs::path target = resolve_links(destination);
    struct stat existing {};
    const bool exists = ::stat(target.c_str(), &existing) == 0;
    if (exists && S_ISDIR(existing.st_mode)) {
        fail("cannot write", destination, EISDIR);
    }
    // Renaming would replace a library the user protected against writing; refuse as
    // opening it for writing would.
    if (exists && ::access(target.c_str(), W_OK) != 0) {
        fail("cannot write", destination, errno);
    }
    if (exists && !S_ISREG(existing.st_mode)) {
        // A device or a pipe holds no file to lose and cannot be replaced by renaming
        // (replacing /dev/null would be a disaster): write into it directly.
        descriptor out{::open(target.c_str(), O_WRONLY | O_CLOEXEC)};
        if (out.fd < 0) {
            fail("cannot open", destination, errno);
        }
        produce([&](std::string_view bytes) { write_all(out.fd, bytes, destination); });
        if (out.close_now() != 0) {
            fail("cannot write", destination, errno);
        }
        return;
    }

    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    fs::path temporary;
    descriptor out;
    for (unsigned attempt = 0; out.fd < 0; ++attempt) {
        temporary = folder / temporary_name(target, attempt);
        // 0666 less the umask, as for any new file; a replaced file keeps its mode below.
        out.fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (out.fd < 0 && (errno != EEXIST || attempt >= 100)) {
            fail("cannot create", destination, errno);
        }
    }
    try {
        if (exists) {
            ::fchmod(out.fd, existing.st_mode & 07777);
            // Best effort: only the owner or root may hand the file back to its owner.
            [[maybe_unused]] const int ignored = ::fchown(out.fd, existing.st_uid, existing.st_gid);
        }
        produce([&](std::string_view bytes) { write_all(out.fd, bytes, destination); });
        // When an old library is about to be replaced, make sure the new one is on
        // the disk first, so that a power cut can't leave an empty file in its place.
        if (exists && ::fsync(out.fd) != 0) {
            fail("cannot write", destination, errno);
        }
        if (out.close_now() != 0) {
            fail("cannot write", destination, errno);
        }
        if (::rename(temporary.c_str(), target.c_str()) != 0) {
            fail("cannot replace", destination, errno);
        }
    } catch (...) {
        if (out.fd >= 0) {
            out.close_now();
        }
        ::unlink(temporary.c_str());
        throw;
    }
}

}  // namespace toolbridge
