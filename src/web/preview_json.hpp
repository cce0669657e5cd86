#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "update/update_preview.hpp"

namespace toolbridge {

// The parts the page's two previews (an update of a library, a library written into
// the table) share, as JSON.

// ["text", ...]
void append_json_texts(std::string& out, const std::vector<std::string>& texts);

// {"outcome", "number", "description", "tableLine": N, "libraryLine": N,
//  "changes": [{"column", "old", "new", "unit"}]}
void append_preview_tool_json(std::string& out, std::string_view outcome, std::string_view number,
                              std::string_view description, std::size_t table_line,
                              std::size_t library_line, const std::vector<field_change>& changes);

}  // namespace toolbridge
