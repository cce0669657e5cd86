#pragma once

#include <filesystem>

#include "update/file_kind.hpp"
#include "update/table_update_preview.hpp"

namespace toolbridge {

// Writes the library at `library` into the machine's table at `table` and writes the
// new table to `output`, which is never either of them (compared as files, however
// the paths are spelled): the table as the control exported it is the backup. Both
// files are read whole and judged before anything is written, and the output is
// replaced only by a complete table (write_file_atomically), so a failure leaves
// every file as it was. Throws conversion_error and nothing else.
table_update_preview update_table(const std::filesystem::path& library,
                                  const std::filesystem::path& table,
                                  const std::filesystem::path& output);

// What update_table would do, and nothing written.
table_update_preview preview_table_update(const std::filesystem::path& library,
                                          const std::filesystem::path& table);

// What a file is (kind_of_text); other where it cannot be read. Never throws.
file_kind kind_of_file(const std::filesystem::path& file);

}  // namespace toolbridge
