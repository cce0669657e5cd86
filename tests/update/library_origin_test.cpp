#include "update/library_origin.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "conversion/library_in_memory.hpp"
#include "update/library_update.hpp"

namespace toolbridge {
namespace {

std::string fixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(TOOLBRIDGE_SOURCE_DIR) / "tests/update/fixtures" / name,
                     std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A library the CAM system exported holds the user's presets: a conversion must not
// replace it. One a conversion wrote, even updated since, holds nothing of theirs.
TEST(LibraryOrigin, TellsTheCamSystemsExportsFromWhatAConversionWrote) {
    const std::string written = convert_in_memory(fixture("table_as_exported.csv"), "t.csv").bytes;
    const std::string updated =
        update_library_text(fixture("table_changed.csv"), written, "t.csv", "l.csv").bytes;
    ASSERT_NE(updated, written);

    std::string renamed_preset = written;
    const std::size_t first_row = renamed_preset.find("\r\n") + 2;
    renamed_preset.replace(renamed_preset.find("\"Default preset\"", first_row), 16,
                           "\"Roughing\"");
    // Cut and joined rather than replace()d in place, which g++ 12 at -O2 takes for an
    // overlapping copy (-Wrestrict).
    const std::size_t quoted_one = written.find("\"1\"", first_row);
    const std::string bare_field =
        written.substr(0, quoted_one) + "1" + written.substr(quoted_one + 3);

    struct origin_case {
        const char* name;
        std::string text;
        bool from_cam_system;
    };
    const origin_case cases[] = {
        {"export", fixture("export.csv"), true},
        {"tab-separated export", fixture("tab_export.csv"), true},
        {"a preset of the user's", renamed_preset, true},
        {"a bare number", bare_field, true},
        {"written by a conversion", written, false},
        {"written, then updated", updated, false},
        {"a table", fixture("table_changed.csv"), false},
        {"empty", "", false},
    };
    for (const origin_case& c : cases) {
        EXPECT_EQ(is_library_from_cam_system(c.text), c.from_cam_system) << c.name;
    }
}

}  // namespace
}  // namespace toolbridge
