/*
 * Checks that update_table_for_web matches the native update_table_text on shared fixtures for
 * each web_table_request: the table bytes, the message text, a JSON page preview and a plain text
 * preview. It also checks the refusal when the output would overwrite the source table, and how
 * web_file_kind classifies the two fixtures and a third kind of text.
 */
#include "web/web_table_update.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "update/table_update.hpp"
#include "update/table_update_preview.hpp"

namespace toolbridge {
namespace {

std::string fixture(const std::string& name) {
    std::ifstream in(std::filesystem::path(TOOLBRIDGE_SOURCE_DIR) / "tests/update/fixtures" / name,
                     std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

TEST(WebTableUpdate, GivesTheNativeTableMessagesPreviewOrRefusal) {
    const std::string library = fixture("export.csv");
    const std::string table = fixture("control_table.csv");
    // The native run is the reference that every web request below is compared with.
    const updated_table native = update_table_text(library, table, "library.csv", "table.csv");

    const web_conversion with_messages = update_table_for_web(
        library, "library.csv", table, "table.csv", web_table_request::table_and_messages);
    ASSERT_TRUE(with_messages.converted);
    EXPECT_EQ(with_messages.bytes, native.bytes);
    // The messages equal those table_update_messages builds from the native preview with true as
    // its second argument.
    EXPECT_EQ(with_messages.report, table_update_messages(native.preview, true));

    const web_conversion with_page = update_table_for_web(
        library, "library.csv", table, "table.csv", web_table_request::table_and_page_preview);
    EXPECT_EQ(with_page.bytes, native.bytes);
    // On success the count is the number of tools in the native preview.
    EXPECT_EQ(with_page.tool_count, native.preview.tools.size());
    // Only fragments of the JSON are looked for, so fields around them may change without breaking
    // the test.
    EXPECT_NE(with_page.report.find("\"exportedAt\":\"2026-12-17 10:00:00\",\"added\":2,"
                                    "\"changed\":2,\"unchanged\":7,\"conflicts\":0,"
                                    "\"notWritten\":3"),
              std::string::npos);
    EXPECT_NE(with_page.report.find("{\"outcome\":\"changed\",\"number\":\"1\",\"description\":"
                                    "\"1/2 4FL CARBIDE loc:1.25\",\"tableLine\":3,\"libraryLine\":"
                                    "2,\"changes\":[{\"column\":\"Diameter\",\"old\":\"0.4995000\","
                                    "\"new\":\"0.5000000\",\"unit\":\"in\"}]}"),
              std::string::npos);

    const web_conversion text = update_table_for_web(library, "library.csv", table, "table.csv",
                                                     web_table_request::preview_text);
    // preview_text writes no table and returns the preview as text in report.
    EXPECT_TRUE(text.bytes.empty());
    EXPECT_EQ(text.report, table_update_as_text(native.preview, true));

    // Naming the output "./table.csv" with web_output_clash::table makes the output the source
    // table itself, so the update must be refused.
    const web_conversion over_the_table = update_table_for_web(
        library, "library.csv", table, "table.csv", web_table_request::table_and_messages,
        web_output_clash::table, "./table.csv");
    EXPECT_FALSE(over_the_table.converted);
    // rfind with position 0 matches only at the start, so this checks that the message begins with
    // the prefix; text after it may vary.
    EXPECT_EQ(over_the_table.bytes.rfind("Error during conversion: ./table.csv: this is the "
                                         "table the new one is made from",
                                         0),
              0u);
    // 0 for the exported library, 1 for the tool table, 2 for text whose first line starts "Lathe
    // Tool Table".
    EXPECT_EQ(web_file_kind(library), 0);
    EXPECT_EQ(web_file_kind(table), 1);
    EXPECT_EQ(web_file_kind("Lathe Tool Table,x\r\n"), 2);
}

}  // namespace
}  // namespace toolbridge
