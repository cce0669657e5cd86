/*
 * Runs the table update on real files. Both files are read whole and the text check is chosen by
 * the platform's default encoding, then update_table_text does the work. update_table refuses an
 * output that is the same file as either input before it reads anything, and only then replaces
 * the output atomically. preview_table_update does the same reading and writes nothing. Both turn
 * any failure into conversion_error through throw_as_conversion_error with the table's path, while
 * kind_of_file answers other instead of throwing.
 */
#include "update/table_update_run.hpp"

#include <exception>
#include <string>
#include <utility>

#include "conversion/conversion_error.hpp"
#include "platform/code_page.hpp"
#include "platform/file_access.hpp"
#include "platform/file_identity.hpp"
#include "update/table_update.hpp"

namespace toolbridge {

namespace {

updated_table read_and_update(const std::filesystem::path& library,
                              const std::filesystem::path& table) {
    // The table is read before the library, so a table that cannot be read stops the run before
    // the library is opened.
    const std::string table_text = read_whole_file(table);
    const std::string library_text = read_whole_file(library);
    table_update_options options;
    // A null check means strict UTF-8 where that is the default encoding; elsewhere each file is
    // checked with find_byte_outside_code_page.
    options.outside_code_page = default_encoding_is_utf8() ? nullptr : &find_byte_outside_code_page;
    // An empty table's message is the conversion's, with nothing after the prefix.
    return update_table_text(library_text, table_text, path_for_message(library),
                             table_text.empty() ? std::string() : path_for_message(table), options);
}

}  // namespace

table_update_preview update_table(const std::filesystem::path& library,
                                  const std::filesystem::path& table,
                                  const std::filesystem::path& output) {
    try {
        // These checks come before any reading, and refuse_output_over does not return. A refused
        // output therefore leaves every file untouched.
        if (same_file(output, table)) {
            refuse_output_over(replaced_input::table, path_for_message(output));
        }
        if (same_file(output, library)) {
            refuse_output_over(replaced_input::library, path_for_message(output));
        }
        updated_table updated = read_and_update(library, table);
        // The whole table has already been built in memory, so the writer passes it in a single
        // call.
        write_file_atomically(output,
                              [&updated](const byte_writer& write) { write(updated.bytes); });
        return std::move(updated.preview);
    } catch (...) {
        // The catch-all keeps the promise that only conversion_error leaves this function,
        // including for failures in reading, comparing or writing.
        throw_as_conversion_error(std::current_exception(), path_for_message(table));
    }
}

table_update_preview preview_table_update(const std::filesystem::path& library,
                                          const std::filesystem::path& table) {
    try {
        return read_and_update(library, table).preview;
    } catch (...) {
        throw_as_conversion_error(std::current_exception(), path_for_message(table));
    }
}

file_kind kind_of_file(const std::filesystem::path& file) {
    try {
        std::error_code error;
        // The error_code overload keeps a missing or unreachable path from throwing; the catch
        // covers a failure while reading.
        if (!std::filesystem::is_regular_file(file, error)) {
            return file_kind::other;
        }
        return kind_of_text(read_whole_file(file));
    } catch (...) {
        return file_kind::other;
    }
}

}  // namespace toolbridge
