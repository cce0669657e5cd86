/*
 * Checks how the length unit of a table is decided from its title and the unit the user asked for.
 * It then checks that report_table and report_summary carry that decision into the flags, the
 * warnings and the summary line.
 */
#include "conversion/table_unit.hpp"

#include <gtest/gtest.h>

#include <string>

#include "conversion/table_report.hpp"

namespace toolbridge {
namespace {

constexpr char metric_title[] = "Mill Tool Table (metric),2026-12-17 10:00:00.5 - v1,x\n";
constexpr char inch_title[] = "Mill Tool Table,2026-12-17 10:00:00.5 - v1,x\n";
constexpr char headings[] = "Tool,Description,Z Offset,Diameter,Z Wear,Dia Wear,RPM\n";

TEST(TableUnit, TheTitleSaysMetricOrTheUserDecides) {
    // A metric title overrides an inch request, so from_title is true. An inch title is followed
    // when inches are asked and is flagged by against_title when millimetres are asked. A header
    // row as the first line leaves the choice to the user, with both flags false.
    struct unit_case {
        const char* first_line;
        length_unit asked;
        length_unit read_in;
        bool from_title;
        bool against_title;
    };
    const unit_case cases[] = {
        {metric_title, length_unit::inches, length_unit::millimeters, true, false},
        {metric_title, length_unit::millimeters, length_unit::millimeters, true, false},
        {inch_title, length_unit::inches, length_unit::inches, false, false},
        {inch_title, length_unit::millimeters, length_unit::millimeters, false, true},
        {headings, length_unit::inches, length_unit::inches, false, false},
        {headings, length_unit::millimeters, length_unit::millimeters, false, false},
    };
    for (const unit_case& c : cases) {
        // The trace joins the title with "in" or "mm", so a failure shows both inputs of the case.
        SCOPED_TRACE(std::string(c.first_line) + (c.asked == length_unit::inches ? "in" : "mm"));
        const table_unit decided = decide_table_unit(c.asked, std::string(c.first_line));
        EXPECT_EQ(decided.unit, c.read_in);
        EXPECT_EQ(decided.from_title, c.from_title);
        EXPECT_EQ(decided.against_title, c.against_title);
    }
}

// The report says where its unit comes from, offers no inch reading of a metric
// table (the question whether tools under 1 mm are inches), and warns when
// millimetres were asked against the inch title.
TEST(TableUnit, TheReportSaysWhatTheTitleDecided) {
    // Both diameters, 0.5 and 0.8, are under 1, which in millimetres would look like inches. Under
    // the metric title no such warning is given.
    const std::string small_tools = "1,ENGRAVER,30,0.5,0,0,0\n2,DRILL,30,0.8,0,0,0\n";
    const table_report metric = report_table(metric_title + small_tools);
    EXPECT_EQ(metric.unit, length_unit::millimeters);
    EXPECT_TRUE(metric.unit_from_title);
    EXPECT_EQ(report_summary(metric),
              "2 tools to save; no empty pockets; no warnings; lengths in millimetres, as the "
              "table's title says");

    const table_report against =
        report_table(inch_title + small_tools, list_everything, length_unit::millimeters);
    EXPECT_FALSE(against.unit_from_title);
    // The two warnings are the title conflict, then the under-1 diameters, in that order.
    ASSERT_EQ(against.warnings.size(), 2u);
    EXPECT_EQ(against.warnings[0].text,
              "warning: line 1: the table's title \"Mill Tool Table\" says its lengths are in "
              "inches, but they are read in millimetres as asked; if the control runs in inches, "
              "convert the table in inches");
    EXPECT_NE(against.warnings[1].text.find("every diameter is under 1"), std::string::npos);
    // Since the user chose the unit, the summary drops the "as the table's title says" ending.
    EXPECT_EQ(report_summary(against),
              "2 tools to save; no empty pockets; 2 warnings; lengths in millimetres");
}

}  // namespace
}  // namespace toolbridge
