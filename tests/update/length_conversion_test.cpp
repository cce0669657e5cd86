/*
 * Checks that convert_length multiplies or divides by 25.4 and that format_double gives the short
 * decimal a person would type. For example, 0.1 in gives "2.54" and 90 mm gives
 * "3.54330708661417". Converting to the same unit must return the value untouched. It also checks
 * that read_length_unit ignores case and surrounding spaces and gives no unit for an unknown or
 * empty word.
 */
#include "update/length_conversion.hpp"

#include <gtest/gtest.h>

#include "conversion/numbers.hpp"

namespace toolbridge {
namespace {

TEST(LengthConversion, ConvertsByExactly25Point4ToTheDigitsAPersonWouldType) {
    const struct {
        double value;
        length_unit from;
        const char* expected;
    } cases[] = {
        {0.1, length_unit::inches, "2.54"},  // 2.5400000000000005 as a bare product
        {0.3125, length_unit::inches, "7.9375"},
        {0.1 * 3, length_unit::inches, "7.62"},  // 0.30000000000000004 in
        {-0.5, length_unit::inches, "-12.7"},
        {12.7, length_unit::millimeters, "0.5"},
        {90, length_unit::millimeters, "3.54330708661417"},
        {0.0, length_unit::inches, "0.0"},
        {39.37007874015748, length_unit::inches, "1000.0"},  // rounds up through the nines
    };
    for (const auto& each : cases) {
        const length_unit to =
            each.from == length_unit::inches ? length_unit::millimeters : length_unit::inches;
        EXPECT_EQ(format_double(convert_length(each.value, each.from, to)), each.expected)
            << each.value;
        // Compared exactly: a value converted to its own unit must come back as the very same
        // double.
        EXPECT_EQ(convert_length(each.value, each.from, each.from), each.value);
    }
}

TEST(LengthConversion, ReadsTheLibrarysWordsForItsUnits) {
    EXPECT_EQ(read_length_unit(" Inches "), length_unit::inches);
    EXPECT_EQ(read_length_unit("millimeters"), length_unit::millimeters);
    EXPECT_EQ(read_length_unit("feet"), std::nullopt);
    EXPECT_EQ(read_length_unit(""), std::nullopt);
}

}  // namespace
}  // namespace toolbridge
