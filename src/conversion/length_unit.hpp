// length_unit, inches or millimetres: the table's unit, and so the library's and
// the report's. Every run takes it, inches by default.
#pragma once

namespace toolbridge {

// The unit the numbers of a tool table are in. The control's export does not say:
// the user does, and a table is inches unless the user says millimetres. The
// library is written in the same unit, so every length in it is the table's number
// as it stands.
enum class length_unit { inches, millimeters };

}  // namespace toolbridge
