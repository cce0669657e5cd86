/*
 * Compares the device and inode numbers that stat reports, links followed, to tell whether two
 * paths reach one existing file.
 */
#include <sys/stat.h>

#include "platform/file_identity.hpp"

namespace toolbridge {

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat first {};
    struct stat second {};
    // Either stat failing, as for a missing path, makes the answer false.
    return stat(a.c_str(), &first) == 0 && stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

}  // namespace toolbridge
