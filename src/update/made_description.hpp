#pragma once

#include <string>

#include "conversion/length_unit.hpp"
#include "update/exported_library.hpp"

namespace toolbridge {

// A description for a library tool that has none, made from its own values in the
// words the conversion reads back: its type ("end mill", "center drill"), its flute
// count ("3FL"), "carbide", its flute length ("loc:0.75") and a corner radius under
// one unit (".03R"), each where the library gives it, lengths in `table_unit`.
// Empty when the library gives none of them.
std::string made_description(const exported_library& library, const library_tool& tool,
                             length_unit table_unit);

}  // namespace toolbridge
