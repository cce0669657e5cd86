/*
 * Checks how update_library_text changes a library's columns when a tool table gives a tool a new
 * description or diameter. Each case joins the shared header to one library row and puts a table
 * header above one table row. It runs the update and compares the preview's field changes, each
 * written as "Column: old -> new", and the preview's warnings with the expected ones. It then
 * feeds the written bytes back in with the same table and requires the same bytes, so what the
 * preview reported is what was written.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/library_update.hpp"

namespace toolbridge {
namespace {

// One tool as the CAM user tuned it, in the columns the rules fill.
const std::string header =
    "\"Number (tool_number)\",\"Preset Name (preset_name)\",\"Description (tool_description)\","
    "\"Type (tool_type)\",\"Unit (tool_unit)\",\"Diameter (tool_diameter)\",\"Overall Length "
    "(tool_overallLength)\",\"Flute Length (tool_fluteLength)\",\"Body Length "
    "(tool_bodyLength)\",\"Shoulder Length (tool_shoulderLength)\",\"Number of Flutes "
    "(tool_numberOfFlutes)\",\"Material (tool_material)\",\"Corner Radius (tool_cornerRadius)\","
    "\"Tip Angle (tool_tipAngle)\"\r\n";

// One scenario: a library row in the header's fourteen columns, a table row in the seven table
// columns the loop puts above it, and the changes and warnings the update must report.
struct update_case {
    const char* what;
    std::string library_row;  // after the header
    std::string table_row;    // after the table's header
    std::vector<std::string> changes;
    // Defaults to empty, so a case that expects no warning can leave it out.
    std::vector<std::string> warnings = {};
};

// Flattens every tool's changes, in preview order, into plain strings so a case can state what it
// expects as text; a preview with no changes gives an empty list.
std::vector<std::string> changes_of(const update_preview& preview) {
    std::vector<std::string> changes;
    for (const tool_in_preview& tool : preview.tools) {
        for (const field_change& change : tool.changes) {
            // Both sides are shown in the change's unit; the cases show an empty cell as "(empty)"
            // and lengths with "in" or "mm", as in "Corner Radius: (empty) -> 0.015 in".
            changes.push_back(change.column + ": " +
                              shown_change_value(change.old_value, change.unit, true) + " -> " +
                              shown_change_value(change.new_value, change.unit, true));
        }
    }
    return changes;
}

// Only what the new description states and the old one did not moves a column: ".015R" sets the
// corner radius, "3FL HSS" the flute count and material, "DRILL" the type and a 118 tip angle, and
// "BALL" half the diameter as the radius (0.25 / 2 = 0.125). A word that was already in the old
// description leaves the user's value as it is. A millimetre tool's "loc:0.375" becomes 0.375 x
// 25.4 = 9.525 mm. A changed diameter brings a warning about the presets.
TEST(ChangedDescription, MovesOnlyWhatTheNewDescriptionNewlyStates) {
    const update_case cases[] = {
        {"a corner radius added: nothing the rules would only guess moves",
         "1,\"Default preset\",\"1/8\"\" Radius Mill 2 flute\",\"bull nose end mill\","
         "\"inches\",0.125,1.5,0.5,0.708661,0.5,2,\"carbide\",,\r\n",
         "1,\"1/8\"\" Radius Mill 2 flute .015R\",0,0.125,0,0,0",
         {"Description: 1/8\" Radius Mill 2 flute -> 1/8\" Radius Mill 2 flute .015R",
          "Corner Radius: (empty) -> 0.015 in"}},
        {"a flute count the old description already stated stays as the user set it",
         "1,\"Default preset\",\"1/4 2FL\",\"flat end mill\",\"inches\",0.25,2,0.75,0.75,0.75,3,"
         "\"carbide\",0,\r\n",
         "1,1/4 2FL .015R,0,0.25,0,0,0",
         {"Description: 1/4 2FL -> 1/4 2FL .015R", "Corner Radius: 0 in -> 0.015 in"}},
        {"a newly stated flute count and material win over the library",
         "1,\"Default preset\",\"1/4 EM\",\"flat end mill\",\"inches\",0.25,2,0.75,0.75,0.75,4,"
         "\"carbide\",0,\r\n",
         "1,1/4 3FL HSS EM,0,0.25,0,0,0",
         {"Description: 1/4 EM -> 1/4 3FL HSS EM", "Material: carbide -> hss",
          "Number of Flutes: 4 -> 3"}},
        {"a newly stated type brings a drill's tip angle",
         "1,\"Default preset\",\"3/8 JOBBER\",\"flat end mill\",\"inches\",0.375,3,1.125,1.125,"
         "1.125,2,\"hss\",0,\r\n",
         "1,3/8 JOBBER DRILL,0,0.375,0,0,0",
         {"Description: 3/8 JOBBER -> 3/8 JOBBER DRILL", "Type: flat end mill -> drill",
          "Tip Angle: (empty) -> 118"}},
        {"a type word the library already follows moves nothing, not even the tip angle",
         "1,\"Default preset\",\"3/8 JOBBER\",\"drill\",\"inches\",0.375,3,1.125,1.125,1.125,2,"
         "\"hss\",0,135\r\n",
         "1,3/8 JOBBER DRILL,0,0.375,0,0,0",
         {"Description: 3/8 JOBBER -> 3/8 JOBBER DRILL"}},
        {"a shorter loc: takes the shoulder that was the flute length, not the longer body",
         "1,\"Default preset\",\"1/2 EM\",\"flat end mill\",\"inches\",0.5,3,0.5,0.708661,0.5,2,"
         "\"carbide\",0,\r\n",
         "1,1/2 EM loc:0.375,0,0.5,0,0,0",
         {"Description: 1/2 EM -> 1/2 EM loc:0.375", "Flute Length: 0.5 in -> 0.375 in",
          "Shoulder Length: 0.5 in -> 0.375 in"}},
        {"a longer loc: takes the body and shoulder it would pass, and is warned past the "
         "overall length",
         "1,\"Default preset\",\"1/2 EM\",\"flat end mill\",\"inches\",0.5,1.5,0.5,0.708661,0.6,"
         "2,\"carbide\",0,\r\n",
         "1,1/2 EM loc:2,0,0.5,0,0,0",
         {"Description: 1/2 EM -> 1/2 EM loc:2", "Flute Length: 0.5 in -> 2 in",
          "Body Length: 0.708661 in -> 2 in", "Shoulder Length: 0.6 in -> 2 in"},
         {"warning: table line 2: tool 1: flute length 2 in (loc: in the description) is longer "
          "than the overall length 1.5 in (the library's); correct loc: in the description or "
          "the overall length in the CAM system"}},
        {"a millimetre tool takes loc: converted, its lengths shown in millimetres; the "
         "description's guesses leave the rest",
         "1,\"Default preset\",\"\",\"chamfer mill\",\"millimeters\",6,50,18,36,27,2,\"carbide\",,"
         "90\r\n",
         "1,CHAMFER loc:0.375,0,0.2362,0,0,0",
         {"Description: (empty) -> CHAMFER loc:0.375", "Flute Length: 18 mm -> 9.525 mm"}},
        {"a newly stated ball takes half the diameter as its radius",
         "1,\"Default preset\",\"1/4 2FL\",\"flat end mill\",\"inches\",0.25,2,0.75,0.75,0.75,2,"
         "\"hss\",0,\r\n",
         "1,1/4 BALL 2FL .03R,0,0.25,0,0,0",
         {"Description: 1/4 2FL -> 1/4 BALL 2FL .03R", "Type: flat end mill -> ball end mill",
          "Corner Radius: 0 in -> 0.125 in"}},
        {"a ball whose radius the library leaves empty keeps it empty",
         "1,\"Default preset\",\"1/4 2FL\",\"flat end mill\",\"inches\",0.25,2,0.75,0.75,0.75,2,"
         "\"hss\",,\r\n",
         "1,1/4 BALL 2FL,0,0.25,0,0,0",
         {"Description: 1/4 2FL -> 1/4 BALL 2FL", "Type: flat end mill -> ball end mill"}},
        {"a ball's radius follows its new diameter",
         "1,\"Default preset\",\"1/4 BALL\",\"ball end mill\",\"inches\",0.25,2,0.75,0.75,0.75,2,"
         "\"hss\",0.125,\r\n",
         "1,1/4 BALL,0,0.3125,0,0,0",
         {"Diameter: 0.25 in -> 0.3125 in", "Corner Radius: 0.125 in -> 0.15625 in"},
         {"warning: table line 2: tool 1: the diameter changes from 0.25 in to 0.3125 in; its "
          "presets were set for the old diameter"}},
        {"an empty ball radius stays empty when the diameter changes",
         "1,\"Default preset\",\"8MM BALL\",\"ball end mill\",\"millimeters\",8,60,16,16,16,2,"
         "\"hss\",,\r\n",
         "1,8MM BALL,0,0.375,0,0,0",
         {"Diameter: 8 mm -> 9.525 mm"},
         {"warning: table line 2: tool 1: the diameter changes from 8 mm to 9.525 mm; its "
          "presets were set for the old diameter"}},
    };
    for (const update_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string library = header + c.library_row;
        // The table's lengths are in inches: 0.375 against the 8 mm ball becomes 9.525 mm, while
        // 0.2362 against the 6 mm chamfer mill counts as no change.
        const std::string table = "T,D,Z,Dia,ZW,DW,RPM\n" + c.table_row + "\n";
        const updated_library updated =
            update_library_text(table, library, "table.csv", "library.csv");
        EXPECT_EQ(changes_of(updated.preview), c.changes);
        EXPECT_EQ(updated.preview.warnings, c.warnings);
        // What the preview shows is what is written: updating again changes nothing.
        const updated_library again =
            update_library_text(table, updated.bytes, "table.csv", "library.csv");
        EXPECT_EQ(again.bytes, updated.bytes);
    }
}

}  // namespace
}  // namespace toolbridge
