#include "web/web_conversion.hpp"

#include <exception>
#include <utility>

#include "conversion/conversion_error.hpp"
#include "conversion/library_in_memory.hpp"
#include "conversion/report_text.hpp"
#include "conversion/table_judgement.hpp"
#include "conversion/table_report.hpp"
#include "update/misplaced_files.hpp"
#include "web/report_json.hpp"

namespace toolbridge {

namespace {

// The page lists this many rows and warnings of a report at most, and says how many
// more there are: a table of a million rows still converts in a browser tab, but a
// document of a million table rows would not stay usable.
constexpr std::size_t rows_on_the_page = 2000;

// The report alone, judged as a conversion judges the table, with its messages.
std::string report_text_of(std::string_view table, std::string_view file_name, length_unit unit) {
    try {
        judge_table(table, file_name);
        return report_as_text(report_table(table, list_everything, unit), true);
    } catch (...) {
        throw_as_conversion_error(std::current_exception(), file_name);
    }
}

}  // namespace

web_conversion convert_for_web(std::string_view table, std::string_view file_name,
                               web_request request, length_unit unit) {
    web_conversion result;
    try {
        if (request == web_request::report_text) {
            result.report = report_text_of(table, file_name, unit);
            result.converted = true;
            return result;
        }
        converted_library library = convert_in_memory(table, file_name, unit);
        if (request == web_request::library_and_page_report) {
            try {
                result.report = report_as_json(report_table(table, rows_on_the_page, unit));
            } catch (...) {
                throw_as_conversion_error(std::current_exception(), file_name);
            }
        }
        result.bytes = std::move(library.bytes);
        result.tool_count = library.tool_count;
        result.converted = true;
    } catch (const conversion_error& failure) {
        result = web_conversion{};
        result.bytes = failure.what();
        result.help = help_for_refused_table(failure, table);
    }
    return result;
}

}  // namespace toolbridge
