#pragma once

#include <string_view>

#include "web/web_conversion.hpp"

namespace toolbridge {

// What a call that writes a library into a table asks for beside the new table: the
// command line's messages (the node runner's --update-table), the preview for the
// page (JSON, see table_preview_as_json), or the preview as --check's text and no
// table.
enum class web_table_request { table_and_messages, table_and_page_preview, preview_text };

// Which input the caller found the output to be, if any: the runner compares the
// files, as the native program does, and the refusal is the native one.
enum class web_output_clash { none, table, library };

// Writes a library the page (or the runner) holds in memory into the machine's
// table, each named by its file name in any message. The outcome is a
// web_conversion: the new table in `bytes`, the number of tool numbers in the
// preview in `tool_count`, what was asked for in `report`; or the conversion's
// message in `bytes`. An output that is an input (`clash`) is refused as the native
// program refuses it, naming `output_name`. Only running out of memory for the
// message itself throws (std::bad_alloc).
web_conversion update_table_for_web(std::string_view library, std::string_view library_name,
                                    std::string_view table, std::string_view table_name,
                                    web_table_request request,
                                    web_output_clash clash = web_output_clash::none,
                                    std::string_view output_name = {});

// What a file is, by its content, as file_kind: 0 a tool library, 1 a tool table, 2
// anything else.
int web_file_kind(std::string_view text);

}  // namespace toolbridge
