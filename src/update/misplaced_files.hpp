#pragma once

#include <string>
#include <string_view>

#include "conversion/conversion_error.hpp"

namespace toolbridge {

// The line of help under a refused table's message, for every front end: the
// conversion's own (an empty file, a picture, archive or PDF, text not in the
// system's encoding), or, where the file given as the table is a tool library, that
// it is one and what to do with it. Empty where the message says enough.
std::string help_for_refused_table(const conversion_error& failure, std::string_view table_text);

// Throws conversion_error where the file given as the table is a tool library, or the
// file given as the library to update is a tool table, saying which file is which
// kind and the order meant (the table first, then the library). Quiet where each file
// is of its kind, or of neither: then the reading of each says what is wrong.
void check_update_files(std::string_view table_text, std::string_view library_text,
                        std::string_view table_name, std::string_view library_name);

}  // namespace toolbridge
