/*
 * Checks that updating a tool library from the control's table warns about preset spindle and ramp
 * speeds above the table's RPM and never lowers them. Each case runs `update_library_text` on the
 * same table and a library built by `library_with`, once with a Maximum RPM column and once
 * without. With the column, the table's RPM goes into that column on every preset. Without it,
 * tool 1's rows keep every byte. A table RPM of 0 sets no limit at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "update/library_update.hpp"

namespace toolbridge {
namespace {

// A tool with three presets: one within the machine's 2500 rpm, one whose ramp is
// faster, one whose spindle and ramp both are; and a new tool of a 4000 rpm spindle,
// whose default preset runs at 5000.
const std::string table = "T,D,Z,Dia,ZW,DW,RPM\n1,1 EM,0,1,0,0,2500\n2,1/4 EM,2,0.25,0,0,4000\n";

// Builds a CRLF library of three presets of tool 1. When `maximum_column` is set, the header gains
// a Maximum RPM column and each row gets an empty cell for it, so a row reads
// `"inches",,2000,...`.
std::string library_with(bool maximum_column) {
    const std::string maximum =
        maximum_column ? ",\"Maximum RPM (tool_maximumRotationalSpeed)\"" : "";
    const std::string no_maximum = maximum_column ? "," : "";
    return "\"Number (tool_number)\",\"Preset Name (preset_name)\",\"Description "
           "(tool_description)\",\"Diameter (tool_diameter)\",\"Unit (tool_unit)\"" +
           maximum +
           ",\"Spindle Speed (tool_spindleSpeed)\",\"Ramp Spindle Speed "
           "(tool_rampSpindleSpeed)\"\r\n"
           "1,\"Steel\",\"1 EM\",1,\"inches\"" +
           no_maximum +
           ",2000,1500\r\n"
           "1,\"Aluminum\",\"1 EM\",1,\"inches\"" +
           no_maximum +
           ",2000,3000\r\n"
           "1,\"Default preset\",\"1 EM\",1,\"inches\"" +
           no_maximum + ",5000,5000.0\r\n";
}

TEST(PresetSpeeds, APresetFasterThanTheMachineIsWarnedAndLeftAsTheUserSetIt) {
    // Both library layouts must give the same warnings, and differ only in where the limit ends
    // up.
    for (const bool maximum_column : {false, true}) {
        SCOPED_TRACE(maximum_column ? "with a Maximum RPM column" : "without one");
        const std::string library = library_with(maximum_column);
        const updated_library updated =
            update_library_text(table, library, "table.csv", "library.csv");
        // The warning adds this reason only when the library has nowhere to store the limit.
        const std::string kept = maximum_column ? ""
                                                : "; the library has no Maximum RPM column "
                                                  "to keep it";
        // Tool 1's Steel preset (2000 and 1500 against 2500) draws no warning. Tool 2's preset
        // comes from the default preset's 5000/5000.0, and its speeds are printed as 5000 because
        // it is a new preset.
        const std::vector<std::string> expected = {
            "warning: table line 2: tool 1: preset \"Aluminum\" (library line 3): ramp spindle "
            "speed 3000 rpm is above the machine's maximum 2500 rpm (the table's RPM" +
                kept + "); lower it in the CAM system",
            "warning: table line 2: tool 1: preset \"Default preset\" (library line 4): spindle "
            "speed 5000 rpm and ramp spindle speed 5000.0 rpm are above the machine's maximum "
            "2500 rpm (the table's RPM" +
                kept + "); lower them in the CAM system",
            "warning: table line 3: tool 2: its new preset \"Default preset\": spindle speed 5000 "
            "rpm and ramp spindle speed 5000 rpm are above the machine's maximum 4000 rpm (the "
            "table's RPM" +
                kept + "); lower them in the CAM system",
        };
        EXPECT_EQ(updated.preview.warnings, expected);
        // Two tools: tool 1 from the library, and tool 2, which only the table has.
        ASSERT_EQ(updated.preview.tools.size(), 2u);
        if (maximum_column) {
            // The limit goes where the library keeps it, on every preset; the speeds stay.
            ASSERT_EQ(updated.preview.tools[0].changes.size(), 1u);
            EXPECT_EQ(updated.preview.tools[0].changes[0].column, "Maximum RPM");
            EXPECT_EQ(updated.preview.tools[0].changes[0].new_value, "2500");
            std::string expected_bytes = library;
            // Fills each preset's empty Maximum RPM cell: `"inches",,2000` becomes
            // `"inches",2500,2000`. The search restarts at the replacement point, and the inserted
            // text holds no `",,`, so the loop ends.
            for (std::size_t at = 0; (at = expected_bytes.find("\",,", at)) != std::string::npos;) {
                expected_bytes.replace(at, 3, "\",2500,");
            }
            // Only the prefix is compared, because rows for the new tool 2 follow the library's
            // own rows.
            EXPECT_EQ(updated.bytes.substr(0, expected_bytes.size()), expected_bytes);
        } else {
            // Nothing else of the tool differs: its rows keep every byte.
            EXPECT_EQ(updated.preview.tools[0].outcome, tool_outcome::unchanged);
            EXPECT_EQ(updated.bytes.substr(0, library.size()), library);
        }
    }
}

// The default preset's 5000 rpm would exceed any positive limit, but a table RPM of 0 suppresses
// every speed warning.
TEST(PresetSpeeds, ASpeedOfZeroIsNoLimit) {
    const updated_library updated = update_library_text(
        "T,D,Z,Dia,ZW,DW,RPM\n1,1 EM,0,1,0,0,0\n", library_with(false), "table.csv", "library.csv");
    EXPECT_TRUE(updated.preview.warnings.empty());
}

}  // namespace
}  // namespace toolbridge
