/*
 * Converts a whole table into a string in the calling thread. The output writer appends each chunk
 * it hands over to the result, and any failure is rethrown as a conversion_error naming the table.
 */
#include "conversion/library_in_memory.hpp"

#include <exception>

#include "conversion/conversion_error.hpp"
#include "conversion/library_output.hpp"
#include "conversion/table_judgement.hpp"
#include "conversion/table_unit.hpp"

namespace toolbridge {

converted_library convert_in_memory(std::string_view table, std::string_view table_name,
                                    length_unit unit) {
    try {
        // Judging comes before writing, so a flawed table throws before any library bytes exist
        // and no partial library is returned.
        judge_table(table, table_name);
        converted_library library;
        library.tool_count = write_library(
            table, [&library](std::string_view bytes) { library.bytes += bytes; },
            decide_table_unit(unit, table).unit);
        return library;
    } catch (...) {
        throw_as_conversion_error(std::current_exception(), table_name);
    }
}

}  // namespace toolbridge
