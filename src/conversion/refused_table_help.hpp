// refused_table_help, the line of help under a refused table's message: an empty
// file, a picture, archive or PDF told by its first bytes, bytes that are not text
// in the system's encoding; nothing where the message says enough.
#pragma once

#include <string>
#include <string_view>

namespace toolbridge {

// Why a table was refused, as far as the line of help cares.
enum class refusal {
    empty,             // not a byte in it
    undecodable_byte,  // a byte that is not text in the encoding it is read in
    other,             // anything else: a row too wide, a file that cannot be read
};

// The line of help that stands under the conversion's message on every front end,
// where the message alone does not tell a machinist what to do: an empty file, a
// picture, archive or PDF chosen by mistake (told by its first bytes), bytes that
// are not text in the system's encoding (`utf8`: the system reads tables as UTF-8,
// else in its code page). Empty where the message says enough, such as a row of
// eight fields, which names its line.
std::string refused_table_help(std::string_view table, refusal reason, bool utf8);

}  // namespace toolbridge
