// The calls the page's script makes into the module. Plain C, so that the script
// needs no binding library: it copies the table into the module's memory, converts,
// reads the outcome out and releases it.
#include <emscripten/emscripten.h>

#include <cstddef>
#include <string_view>

#include "web/web_conversion.hpp"
#include "web/web_table_update.hpp"
#include "web/web_update.hpp"

extern "C" {

// The outcome of one conversion, owned by the script until it releases it.
// `request`: 0 the library, 1 the library and the page's report, 2 the report as text
// and no library (toolbridge::web_request). `unit`: 0 inches, 1 millimetres
// (toolbridge::length_unit), the table's and so the library's.
EMSCRIPTEN_KEEPALIVE toolbridge::web_conversion* toolbridge_convert(const char* table,
                                                                    std::size_t table_size,
                                                                    const char* file_name,
                                                                    std::size_t file_name_size,
                                                                    int request, int unit) {
    if (request < 0 || request > 2 || unit < 0 || unit > 1) {
        return nullptr;
    }
    try {
        return new toolbridge::web_conversion(toolbridge::convert_for_web(
            std::string_view(table, table_size), std::string_view(file_name, file_name_size),
            static_cast<toolbridge::web_request>(request),
            static_cast<toolbridge::length_unit>(unit)));
    } catch (...) {
        return nullptr;  // not even the message fits in memory: the script says so
    }
}

// The outcome of one update of a library from a table, read and released as a
// conversion's. `request`: 0 the updated library, 1 the library and the page's preview,
// 2 the preview as text and no library (toolbridge::web_update_request). `unit` as for
// a conversion: the table's.
EMSCRIPTEN_KEEPALIVE toolbridge::web_conversion* toolbridge_update(
    const char* table, std::size_t table_size, const char* table_name, std::size_t table_name_size,
    const char* library, std::size_t library_size, const char* library_name,
    std::size_t library_name_size, int request, int unit) {
    if (request < 0 || request > 2 || unit < 0 || unit > 1) {
        return nullptr;
    }
    try {
        return new toolbridge::web_conversion(toolbridge::update_for_web(
            std::string_view(table, table_size), std::string_view(table_name, table_name_size),
            std::string_view(library, library_size),
            std::string_view(library_name, library_name_size),
            static_cast<toolbridge::web_update_request>(request),
            static_cast<toolbridge::length_unit>(unit)));
    } catch (...) {
        return nullptr;
    }
}

// The outcome of writing a library into the machine's table, read and released as a
// conversion's: the new table in the bytes. `request`: 0 the table and the command
// line's messages, 1 the table and the page's preview, 2 the preview as text and no
// table (toolbridge::web_table_request). `clash`: 0, or 1 (2) when the caller found
// the output to be the table (the library), which is refused naming `output_name`.
EMSCRIPTEN_KEEPALIVE toolbridge::web_conversion* toolbridge_update_table(
    const char* library, std::size_t library_size, const char* library_name,
    std::size_t library_name_size, const char* table, std::size_t table_size,
    const char* table_name, std::size_t table_name_size, int request, int clash,
    const char* output_name, std::size_t output_name_size) {
    if (request < 0 || request > 2 || clash < 0 || clash > 2) {
        return nullptr;
    }
    try {
        return new toolbridge::web_conversion(toolbridge::update_table_for_web(
            std::string_view(library, library_size),
            std::string_view(library_name, library_name_size), std::string_view(table, table_size),
            std::string_view(table_name, table_name_size),
            static_cast<toolbridge::web_table_request>(request),
            static_cast<toolbridge::web_output_clash>(clash),
            std::string_view(output_name, output_name_size)));
    } catch (...) {
        return nullptr;
    }
}

// Whether a conversion may replace the file whose bytes are `existing`, read and
// released as a conversion's outcome: converted, or the message that refuses it.
EMSCRIPTEN_KEEPALIVE toolbridge::web_conversion* toolbridge_replacement_check(
    const char* existing, std::size_t existing_size, const char* library_name,
    std::size_t library_name_size) {
    try {
        return new toolbridge::web_conversion(toolbridge::replacement_check_for_web(
            std::string_view(existing, existing_size),
            std::string_view(library_name, library_name_size)));
    } catch (...) {
        return nullptr;
    }
}

// What a file is by its content: 0 a tool library, 1 a tool table, 2 anything else.
EMSCRIPTEN_KEEPALIVE int toolbridge_file_kind(const char* text, std::size_t size) {
    return toolbridge::web_file_kind(std::string_view(text, size));
}

EMSCRIPTEN_KEEPALIVE int toolbridge_converted(const toolbridge::web_conversion* outcome) {
    return outcome->converted ? 1 : 0;
}

// The library's bytes when converted, else the message's (UTF-8).
EMSCRIPTEN_KEEPALIVE const char* toolbridge_bytes(const toolbridge::web_conversion* outcome) {
    return outcome->bytes.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t toolbridge_size(const toolbridge::web_conversion* outcome) {
    return outcome->bytes.size();
}

EMSCRIPTEN_KEEPALIVE std::size_t toolbridge_tool_count(const toolbridge::web_conversion* outcome) {
    return outcome->tool_count;
}

// The report asked for (UTF-8), empty when none was or the table did not convert.
EMSCRIPTEN_KEEPALIVE const char* toolbridge_report(const toolbridge::web_conversion* outcome) {
    return outcome->report.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t toolbridge_report_size(const toolbridge::web_conversion* outcome) {
    return outcome->report.size();
}

// The line of help under the message when not converted (UTF-8), else empty.
EMSCRIPTEN_KEEPALIVE const char* toolbridge_help(const toolbridge::web_conversion* outcome) {
    return outcome->help.data();
}

EMSCRIPTEN_KEEPALIVE std::size_t toolbridge_help_size(const toolbridge::web_conversion* outcome) {
    return outcome->help.size();
}

EMSCRIPTEN_KEEPALIVE void toolbridge_release(toolbridge::web_conversion* outcome) {
    delete outcome;
}
}
