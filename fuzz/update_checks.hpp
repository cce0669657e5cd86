#pragma once

#include <string_view>

namespace toolbridge::fuzzing {

// Runs arbitrary bytes through the update of a library from a table: the bytes are
// the library, followed where they hold a line "--table--" by a table of their own
// (else a small fixed one, in inches and in millimetres). Aborts with a message on
// standard error when a rule breaks: the update fails only as a conversion failure,
// and a refused library names its line; with a table of no tools the library comes
// back byte for byte; updating the result again changes nothing.
void check_update_invariants(std::string_view bytes);

}  // namespace toolbridge::fuzzing
