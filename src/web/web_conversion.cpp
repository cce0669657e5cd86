#include "web/web_conversion.hpp"

#include <utility>

#include "conversion/conversion_error.hpp"
#include "conversion/library_in_memory.hpp"

namespace toolbridge {

web_conversion convert_for_web(std::string_view table, std::string_view file_name) {
    web_conversion result;
    try {
        converted_library library = convert_in_memory(table, file_name);
        result.bytes = std::move(library.bytes);
        result.tool_count = library.tool_count;
        result.converted = true;
    } catch (const conversion_error& failure) {
        result.bytes = failure.what();
    }
    return result;
}

}  // namespace toolbridge
