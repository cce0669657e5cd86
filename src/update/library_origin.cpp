/*
 * Decides whether a library was exported by the CAM system rather than written by a conversion,
 * and words the refusal to overwrite one. The text is read record by record with library_csv. Any
 * bare field, in the header or in a later row, marks the library as exported. So does a later
 * row's preset cell other than the conversion's.
 */
#include "update/library_origin.hpp"

#include <optional>

#include "update/exported_library.hpp"
#include "update/library_csv.hpp"

namespace toolbridge {

namespace {

// The one preset a conversion writes for every tool (tool_library.cpp).
constexpr std::string_view conversion_preset = "Default preset";

}  // namespace

bool is_library_from_cam_system(std::string_view text) {
    if (!has_tool_library_header(text)) {
        return false;
    }
    library_cursor cursor{text, library_separator(text)};
    library_record record;
    std::optional<std::size_t> preset_column;
    bool is_header = true;
    while (next_library_record(cursor, record)) {
        for (std::size_t i = 0; i < record.fields.size(); ++i) {
            const library_field& field = record.fields[i];
            if (!field.quoted) {
                return true;
            }
            if (is_header) {
                if (!preset_column &&
                    header_cell_key(library_field_value(text, field, cursor.separator)) ==
                        library_column_key(library_column::preset)) {
                    // Only the first header cell with the preset key counts; without one, only
                    // bare fields decide.
                    preset_column = i;
                }
            } else if (i == preset_column &&
                       library_field_value(text, field, cursor.separator) != conversion_preset) {
                return true;
            }
        }
        is_header = false;
    }
    // Every field was quoted and every preset was the conversion's, as a conversion writes them.
    return false;
}

std::string refusal_to_replace(std::string_view library_name) {
    return std::string(library_name) +
           " is a tool library exported from the CAM system: it holds presets and settings "
           "from the CAM system, which a new library would lose; to update it from the table, "
           "run toolbridge --update TABLE LIBRARY (to replace it anyway, delete it first)";
}

}  // namespace toolbridge
