/*
 * Runs the in-memory update against real files. read_and_update reads both files whole, chooses
 * the text check from the platform's default encoding and passes everything to
 * update_library_text. prepare_update and write_updated_library each wrap their step in one
 * catch-all that rethrows as conversion_error naming the library, and update_library is just those
 * two calls in order, so a preview shows exactly the bytes that are written.
 * refuse_to_replace_cam_export, help_for_refused_table_file and is_tool_library read a file only
 * after is_regular_file confirms it is one, and they turn any failure into a pass, no help, or
 * false.
 */
#include "update/library_update_run.hpp"

#include <exception>
#include <string>

#include "conversion/conversion_error.hpp"
#include "platform/code_page.hpp"
#include "platform/file_access.hpp"
#include "update/exported_library.hpp"
#include "update/library_origin.hpp"
#include "update/library_update.hpp"
#include "update/misplaced_files.hpp"

namespace toolbridge {

namespace {

updated_library read_and_update(const std::filesystem::path& table,
                                const std::filesystem::path& library, length_unit table_unit) {
    const std::string table_text = read_whole_file(table);
    const std::string library_text = read_whole_file(library);
    update_options options;
    options.table_unit = table_unit;
    // A UTF-8 default leaves the check null, which update_options takes as strict UTF-8; otherwise
    // each file is also checked against the code page.
    options.outside_code_page = default_encoding_is_utf8() ? nullptr : &find_byte_outside_code_page;
    // An empty table's message is the conversion's, with nothing after the prefix.
    return update_library_text(table_text, library_text,
                               table_text.empty() ? std::string() : path_for_message(table),
                               path_for_message(library), options);
}

}  // namespace

update_preview update_library(const std::filesystem::path& table,
                              const std::filesystem::path& library,
                              const std::filesystem::path& output, length_unit table_unit) {
    // All reading and judging finish before anything is written, so a failure leaves output
    // untouched even when it is the library itself.
    updated_library updated = prepare_update(table, library, table_unit);
    write_updated_library(updated, library, output);
    return std::move(updated.preview);
}

updated_library prepare_update(const std::filesystem::path& table,
                               const std::filesystem::path& library, length_unit table_unit) {
    try {
        return read_and_update(table, library, table_unit);
    } catch (...) {
        // Whatever was thrown, from reading a file or from judging either text, goes to
        // throw_as_conversion_error with the library's name, so callers see only conversion_error.
        throw_as_conversion_error(std::current_exception(), path_for_message(library));
    }
}

void write_updated_library(const updated_library& updated, const std::filesystem::path& library,
                           const std::filesystem::path& output) {
    try {
        write_file_atomically(output,
                              [&updated](const byte_writer& write) { write(updated.bytes); });
    } catch (...) {
        // Failures while writing are reported under the library's name too, even when output is a
        // different path.
        throw_as_conversion_error(std::current_exception(), path_for_message(library));
    }
}

update_preview preview_update(const std::filesystem::path& table,
                              const std::filesystem::path& library, length_unit table_unit) {
    return prepare_update(table, library, table_unit).preview;
}

void refuse_to_replace_cam_export(const std::filesystem::path& library) {
    std::string text;
    try {
        std::error_code error;
        // The error_code overload reports a missing path or a failed query as false rather than
        // throwing, so no file, or a directory, passes.
        if (!std::filesystem::is_regular_file(library, error)) {
            return;
        }
        text = read_whole_file(library);
    } catch (...) {
        // An unreadable file passes here and is left for the conversion to report.
        return;
    }
    if (is_library_from_cam_system(text)) {
        throw conversion_error(refusal_to_replace(path_for_message(library)));
    }
}

std::string help_for_refused_table_file(const conversion_error& failure,
                                        const std::filesystem::path& table) {
    // The conversion's own help takes precedence; the table is read again only when that help is
    // empty.
    if (!failure.help().empty()) {
        return failure.help();
    }
    try {
        std::error_code error;
        if (!std::filesystem::is_regular_file(table, error)) {
            return {};
        }
        return help_for_refused_table(failure, read_whole_file(table));
    } catch (...) {
        return {};
    }
}

bool is_tool_library(const std::filesystem::path& file) {
    try {
        std::error_code error;
        if (!std::filesystem::is_regular_file(file, error)) {
            return false;
        }
        // A file that cannot be read counts as not a library instead of throwing.
        return has_tool_library_header(read_whole_file(file));
    } catch (...) {
        return false;
    }
}

}  // namespace toolbridge
