/*
 * Pins the rules that read a tool's description: its type from keywords, carbide or hss, the flute
 * count, the length of cut from a loc: tag, and the corner radius. A final test checks that each
 * rule stays linear on descriptions millions of characters long. Each table pairs a description
 * with the expected result.
 */
#include "conversion/description_rules.hpp"

#include <gtest/gtest.h>

#include <string>

namespace toolbridge {
namespace {

TEST(InferToolType, FirstKeywordInOrderDecides) {
    // Empty gives flat end mill, and matching ignores case. BALL wins over DRILL and FACE, and
    // DRILL over CHAMFER, while SPOT DRILL is a drill. CENTER DRILL counts only with one space,
    // TAPERED contains TAP, and keywords count inside words (SURFACE is a face mill).
    const std::pair<const char*, const char*> cases[] = {
        {"", "flat end mill"},
        {"1/2 4FL CARBIDE", "flat end mill"},
        {"1/4 BALL 2FL", "ball end mill"},
        {"3in FACE MILL", "face mill"},
        {"CENTER DRILL", "spot drill"},
        {"SPOT DRILL", "drill"},
        {"CENTER  DRILL", "drill"},
        {"Center Drill #3", "spot drill"},
        {"BALL DRILL", "ball end mill"},
        {"CHAMFER DRILL", "drill"},
        {"1/4-20 TAP", "tap"},
        {"TAPERED END MILL", "tap"},
        {"ENGRAVING TOOL", "chamfer mill"},
        {"90 DEG CHAMFER", "chamfer mill"},
        {"DOVETAIL 60", "dovetail mill"},
        {"BORING BAR", "boring bar"},
        {"0.250 REAMER", "reamer"},
        {"FACEBALL", "ball end mill"},
        {"SURFACE", "face mill"},
    };
    for (const auto& [description, type] : cases) {
        EXPECT_EQ(infer_tool_type(description), type) << description;
    }
}

TEST(InferMaterial, CarbideOrHss) {
    // Carbide needs the whole word in any case; "CARB IDE", COBALT and the empty description all
    // give hss.
    EXPECT_EQ(infer_material("1/2 4FL CARBIDE"), "carbide");
    EXPECT_EQ(infer_material("Solid Carbide"), "carbide");
    EXPECT_EQ(infer_material("HSS"), "hss");
    EXPECT_EQ(infer_material("COBALT"), "hss");
    EXPECT_EQ(infer_material(""), "hss");
    EXPECT_EQ(infer_material("CARB IDE"), "hss");
}

TEST(ParseFlutes, LeftmostWholeDigitRunBeforeAFluteLetter) {
    // Digits must touch the F or L: "3 FL" falls back to the default 4, and "12x34L" gives 34. The
    // leftmost run wins, leading zeros are dropped ("007F" gives 7), and lower case is accepted.
    // The result is text, so a 20-digit count does not overflow.
    const std::pair<std::string, std::string> cases[] = {
        {"", "4"},
        {"1/2 4FL CARBIDE", "4"},
        {"3FL", "3"},
        {"3FLUTE", "3"},
        {"2F", "2"},
        {"6L", "6"},
        {"2fl", "2"},
        {"3 FL", "4"},
        {"1/4-20 TAP", "4"},
        {"12FL", "12"},
        {"007F", "7"},
        {"0F", "0"},
        {"12x34L", "34"},
        {"1/2 2FL 3FL", "2"},
        {"loc:1.25 2FL", "2"},
        {"99999999999999999999FL", "99999999999999999999"},
    };
    for (const auto& [description, flutes] : cases) {
        EXPECT_EQ(parse_flutes(description), flutes) << description;
    }
}

TEST(ParseLoc, FirstLocTagWithDigitsRightAfterTheColon) {
    // Only lower-case "loc:" counts, with a digit right after the colon, and a tag may sit inside
    // a word ("xloc:"). "loc:.5 loc:3" gives 3 because ".5" starts with a point. A trailing point
    // is accepted, and reading stops at a second point.
    const std::pair<const char*, double> cases[] = {
        {"", 0.0},           {"1/2 EM loc:1.25", 1.25}, {"1/2 EM LOC:1.25", 0.0},
        {"loc:0", 0.0},      {"loc:.5 loc:3", 3.0},     {"loc: 2", 0.0},
        {"loc:2.", 2.0},     {"loc:2.5.7", 2.5},        {"loc:1.25in", 1.25},
        {"xloc:0.75", 0.75}, {"loc:loc:4", 4.0},
    };
    for (const auto& [description, length] : cases) {
        EXPECT_EQ(parse_loc(description), length) << description;
    }
}

TEST(ParseCornerRadius, PointDigitsBeforeCapitalRThenRadiusTag) {
    // The pattern is a point, digits, then capital R: "0.030R" matches ".030R", "1.5R" gives 0.5,
    // and ".R" is skipped. The radius: tag must also start with a point, and an R pattern anywhere
    // wins over the tag.
    const std::pair<const char*, double> cases[] = {
        {"", 0.0},
        {".030R", 0.03},
        {"0.030R", 0.03},
        {"1.5R", 0.5},
        {".030r", 0.0},
        {"radius:.06", 0.06},
        {"radius:0.06", 0.0},
        {".02R radius:.5", 0.02},
        {"1/2 .015R 3FL", 0.015},
        {".5 .25R", 0.25},
        {"RADIUS:.06", 0.0},
        {"radius:.06 radius:.07", 0.06},
        {"x.R .1R", 0.1},
    };
    for (const auto& [description, radius] : cases) {
        EXPECT_EQ(parse_corner_radius(description), radius) << description;
    }
}

TEST(DescriptionRules, StayLinearOnHugeDescriptions) {
    // Long runs of the characters each pattern starts with: a backtracking matcher
    // would take ages or overflow its stack here.
    const std::string digits(2'000'000, '7');
    // Two million sevens with no F keep the default 4, and with an F the whole run comes back.
    // 200,000 tag pairs with no digits give 0, and two million points followed by "5R" give 0.5.
    const std::string points(2'000'000, '.');
    std::string tags;
    for (int i = 0; i < 200'000; ++i) {
        tags += "loc:radius:";
    }
    EXPECT_EQ(parse_flutes(digits), "4");
    EXPECT_EQ(parse_flutes(digits + "F").size(), digits.size());
    EXPECT_EQ(parse_loc(tags), 0.0);
    EXPECT_EQ(parse_corner_radius(points + tags), 0.0);
    EXPECT_EQ(parse_corner_radius(points + "5R"), 0.5);
    EXPECT_EQ(infer_tool_type(tags + "ball"), "ball end mill");
}

}  // namespace
}  // namespace toolbridge
