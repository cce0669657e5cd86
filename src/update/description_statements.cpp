#include "update/description_statements.hpp"

#include "conversion/description_rules.hpp"
#include "conversion/reading_notes.hpp"
#include "conversion/tool_library.hpp"
#include "conversion/tool_record.hpp"

namespace toolbridge {

description_statements read_statements(std::string_view description) {
    // The report's judgement of what is guessed, so that the update and the report
    // never disagree about what a description says. Its numbers play no part here.
    const tool_row row{{}, description, {}, {}, {}};
    const tool_reading reading = read_tool(row);
    const guessed_values guessed = find_guessed_values(row, reading);
    description_statements stated;
    if (!guessed.tool_type) {
        stated.tool_type = reading.tool_type;
    }
    if (!guessed.material) {
        stated.material = reading.material;
    }
    if (!guessed.flutes) {
        stated.flutes = reading.flutes;
    }
    if (!guessed.flute_length) {
        stated.flute_length = parse_loc(description);
    }
    // A ball's radius is half its diameter whatever the description says; the
    // update takes it from there, not from this reading.
    if (const double radius = parse_corner_radius(description); radius != 0.0) {
        stated.corner_radius = radius;
    }
    return stated;
}

}  // namespace toolbridge
