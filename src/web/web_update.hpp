// update_for_web, the update of a library from a table in memory
// (update_library_text), with its preview as JSON for the page or as --check's text
// for the runner.
#pragma once

#include <string_view>

#include "conversion/length_unit.hpp"
#include "web/web_conversion.hpp"

namespace toolbridge {

// What an update call asks for beside the updated library: nothing else (the node
// runner's --update), the preview for the page (JSON, see preview_as_json), or the
// preview as --check's text and no library.
enum class web_update_request { library, library_and_page_preview, preview_text };

// Updates a library the page (or the runner) holds in memory from a table, each named
// by its file name in any message. The outcome is a web_conversion: the updated
// library in `bytes`, the number of its tools in `tool_count`, the preview asked for
// in `report`; or the conversion's message in `bytes`. Only running out of memory for
// the message itself throws (std::bad_alloc).
web_conversion update_for_web(std::string_view table, std::string_view table_name,
                              std::string_view library, std::string_view library_name,
                              web_update_request request, length_unit unit = length_unit::inches);

// Whether a conversion may replace `existing`, the bytes of the file at the library's
// path, named `library_name`: not when it is a library the CAM system exported
// (is_library_from_cam_system). The outcome's `converted` says it may; else `bytes`
// holds the conversion's message, as the native command line prints it.
web_conversion replacement_check_for_web(std::string_view existing, std::string_view library_name);

}  // namespace toolbridge
