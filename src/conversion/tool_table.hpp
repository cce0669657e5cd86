#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

#include "conversion/tool_record.hpp"

namespace toolbridge {

// Goes through the whole text of a tool table and calls `on_tool` for every row that
// describes a usable tool, in table order. The first record is the header and is
// skipped whatever it holds; rows with fewer than seven fields and rows whose
// numbers don't read are skipped; a row with more than seven fields throws
// std::runtime_error naming its line. Returns the number of tools found.
std::size_t for_each_tool_record(std::string_view table_text,
                                 const std::function<void(const tool_record&)>& on_tool);

// Throws as for_each_tool_record would when a row is wider than a tool row, without
// reading any row's values: the cheap check before a library is written.
void check_tool_table_rows(std::string_view table_text);

// All usable tools of a table at once.
std::vector<tool_record> read_tool_records(std::string_view table_text);

}  // namespace toolbridge
