// convert_for_web, the page's one call: the table's bytes and its file name in, the
// library's bytes and number of tools, or the conversion's message, out; with the
// report for the page (its first 2,000 rows and warnings, every count), or the
// report as --check's text and no library (web_request). Built natively too, where
// tests/web/ holds it to main's bytes and messages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "conversion/length_unit.hpp"

namespace toolbridge {

// What the page gets back for a table: the library and its number of tools, or the
// conversion's message ("Error during conversion: " and what went wrong).
struct web_conversion {
    bool converted = false;
    std::string bytes;  // the library when converted, else the message
    std::size_t tool_count = 0;
    std::string report;  // what was read, when asked for and converted
    // When not converted: the line of help under the message, as the native program
    // prints it (help_for_refused_table), or empty.
    std::string help;
};

// What a call asks for beside the outcome: nothing else (the node runner's --nogui,
// which pays nothing for a report), the report for the page (JSON, see
// report_json.hpp) with the library, or the report as text alone and no library (the
// runner's --check).
enum class web_request { library, library_and_page_report, report_text };

// Converts a table that the page holds in memory, named by its file name in any
// message. Judges it whole, as strict UTF-8, before any byte of the library exists.
// Every failure of the conversion becomes its message; only running out of memory
// for the message itself throws (std::bad_alloc). The table's numbers are in `unit`,
// and so are the library and the report.
web_conversion convert_for_web(std::string_view table, std::string_view file_name,
                               web_request request = web_request::library,
                               length_unit unit = length_unit::inches);

}  // namespace toolbridge
