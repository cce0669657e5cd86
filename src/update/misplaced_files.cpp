/*
 * Tells the user when the file given as the table and the file given as the library to update are
 * in each other's places, judging each text with kind_of_text. help_for_refused_table supplies the
 * help line under a table that reading refused, and check_update_files runs before any reading and
 * throws a conversion_error that names which file is which kind.
 */
#include "update/misplaced_files.hpp"

#include "update/file_kind.hpp"

namespace toolbridge {

namespace {

// The way from a library to the machine, which a user who gives a library as the
// table is likely after.
constexpr std::string_view library_as_table_help =
    "This file is a tool library, not a tool table: choose the tool table that PathPilot "
    "exported. To write a library into the machine's tool table: toolbridge --update-table "
    "LIBRARY.csv TABLE.csv OUTPUT.csv";

}  // namespace

std::string help_for_refused_table(const conversion_error& failure, std::string_view table_text) {
    // The conversion's own help comes first, so a refused file keeps its specific explanation even
    // when it is also a library.
    if (!failure.help().empty()) {
        return failure.help();
    }
    // Only text judged a tool library gets the library-to-table help; any other kind gets an empty
    // string, so the message stands alone.
    return kind_of_text(table_text) == file_kind::tool_library ? std::string(library_as_table_help)
                                                               : std::string();
}

void check_update_files(std::string_view table_text, std::string_view library_text,
                        std::string_view table_name, std::string_view library_name) {
    const bool table_is_library = kind_of_text(table_text) == file_kind::tool_library;
    const bool library_is_table = kind_of_text(library_text) == file_kind::tool_table;
    const std::string table(table_name);
    const std::string library(library_name);
    // With both swapped, the message names the two files in the order to give them: the one passed
    // as the library first, since it is the table.
    if (table_is_library && library_is_table) {
        throw conversion_error(table + " is a tool library and " + library +
                               " is a tool table: give the table first, then the library to "
                               "update (" +
                               library + ", then " + table + ")");
    }
    if (table_is_library) {
        throw conversion_error(table +
                               " is a tool library, not a tool table: give the tool table that "
                               "PathPilot exported first, then the library to update");
    }
    if (library_is_table) {
        throw conversion_error(library + " is a tool table, not a library to update: give the " +
                               "table first, then a library exported from the CAM system");
    }
}

}  // namespace toolbridge
