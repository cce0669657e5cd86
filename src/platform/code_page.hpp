// The system's text encoding: default_encoding_is_utf8, and
// find_byte_outside_code_page for the Windows ANSI code pages.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace toolbridge {

// The system's default text encoding, as far as reading a tool table needs it.
// Linux and macOS run in UTF-8; Windows runs in its ANSI code page, which is UTF-8
// only under the "Beta: Unicode UTF-8" setting.

// Whether the system's default text encoding is UTF-8, which the conversion then
// checks strictly itself.
bool default_encoding_is_utf8();

// Where the default encoding is a code page other than UTF-8: the offset of the
// first byte of `text` that the code page cannot decode, or nothing when it all
// decodes (always, in a single-byte page).
std::optional<std::size_t> find_byte_outside_code_page(std::string_view text);

// Text in the system's default encoding (a table's, or a report that quotes one) as
// UTF-8, for the desktop's message boxes: as it is where the encoding is UTF-8.
std::string system_text_to_utf8(std::string_view text);

}  // namespace toolbridge
