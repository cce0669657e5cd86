// The files of a run: read_whole_file, write_file_atomically (write beside, then
// replace in one rename; a pipe or device is written directly, one of the program's
// own descriptors in place), path_for_message. The only way a conversion writes a
// file. How each system does it is at the top of file_access_posix.cpp and
// file_access_windows.cpp.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace toolbridge {

// Platform file access, kept in one place so that the conversion itself never
// touches the operating system. Failures throw std::runtime_error with a message
// that names the file.

// A path as UTF-8 text for messages.
std::string path_for_message(const std::filesystem::path& file);

// The whole content of a file.
std::string read_whole_file(const std::filesystem::path& file);

// Receives the bytes of a file being written, in order.
using byte_writer = std::function<void(std::string_view)>;

// Writes a new `destination` without ever leaving it half written: `produce` writes
// into a file beside it that has no name yet where the system allows (so that no way
// of ending the program leaves it behind), which replaces `destination` in one rename
// only when everything went well. On failure an existing destination keeps its old
// content and nothing else is left in its folder. A symbolic link is written through
// to its target; an existing destination that is no regular file (a pipe, a FIFO, a
// device such as /dev/null) is written directly, and so is, on Linux, one of the
// program's own descriptors (/dev/stdout, /dev/fd/N), at its offset.
void write_file_atomically(const std::filesystem::path& destination,
                           const std::function<void(const byte_writer&)>& produce);

}  // namespace toolbridge
