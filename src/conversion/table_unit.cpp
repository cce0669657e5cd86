/*
 * Picks the unit a table's lengths are read in: a metric title forces millimetres, otherwise the
 * asked unit stands, flagged when millimetres contradict the inch title.
 */
#include "conversion/table_unit.hpp"

namespace toolbridge {

table_unit decide_table_unit(length_unit asked, const table_title& title) {
    if (title.says_metric) {
        return {length_unit::millimeters, true, false};
    }
    return {asked, false, asked == length_unit::millimeters && title.says_inches};
}

table_unit decide_table_unit(length_unit asked, std::string_view table_text) {
    return decide_table_unit(asked, read_table_title(table_text));
}

}  // namespace toolbridge
