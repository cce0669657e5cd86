/*
 * Checks that update_for_web gives the native update_library_text result on shared fixtures: the
 * same library bytes, a page preview in JSON, the same preview text, and a refusal message when
 * the library is not one. The native run is computed once and each web request is compared against
 * it.
 */
#include "web/web_update.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "update/library_update.hpp"
#include "update/update_preview.hpp"

namespace toolbridge {
namespace {

std::string fixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(TOOLBRIDGE_SOURCE_DIR) / "tests/update/fixtures" / name,
                     std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(WebUpdate, GivesTheNativeUpdatesLibraryPreviewOrMessage) {
    const std::string table = fixture("table_changed.csv");
    const std::string library = fixture("export.csv");
    // The native update is the reference; each request below must reproduce its bytes or its
    // preview.
    const updated_library native = update_library_text(table, library, "table.csv", "library.csv");

    const web_conversion with_page = update_for_web(table, "table.csv", library, "library.csv",
                                                    web_update_request::library_and_page_preview);
    ASSERT_TRUE(with_page.converted);
    EXPECT_EQ(with_page.bytes, native.bytes);
    // Nine tools: the summary's 1 new, 4 changed, 1 unchanged and 3 only in the library add up to
    // 1 + 4 + 1 + 3 = 9.
    EXPECT_EQ(with_page.tool_count, 9u);
    EXPECT_NE(with_page.report.find("\"summary\":\"1 new, 4 changed, 1 unchanged, 3 only in the "
                                    "library\""),
              std::string::npos);
    // Only fragments of the JSON are checked with find, so the rest of the preview can change
    // without breaking the test.
    EXPECT_NE(with_page.report.find("{\"outcome\":\"changed\",\"number\":\"1\",\"description\":"
                                    "\"1/2 4FL CARBIDE loc:1.25\",\"tableLine\":2,\"libraryLine\":"
                                    "2,\"changes\":[{\"column\":\"Overall Length\",\"old\":\"3.5\","
                                    "\"new\":\"3.6\",\"unit\":\"in\"}]}"),
              std::string::npos);

    const web_conversion text = update_for_web(table, "table.csv", library, "library.csv",
                                               web_update_request::preview_text);
    ASSERT_TRUE(text.converted);
    // preview_text writes no library and puts the text in report instead.
    EXPECT_TRUE(text.bytes.empty());
    EXPECT_EQ(text.report, preview_as_text(native.preview, true));

    // "Tool\r\n" has a heading line without a tool_number column, so it is refused, and the
    // message names it by the name passed in, notes.csv.
    const web_conversion refused =
        update_for_web(table, "table.csv", "Tool\r\n", "notes.csv", web_update_request::library);
    EXPECT_FALSE(refused.converted);
    EXPECT_EQ(refused.bytes,
              "Error during conversion: notes.csv: line 1: no tool_number column; this is not a "
              "tool library exported from the CAM system");
}

}  // namespace
}  // namespace toolbridge
