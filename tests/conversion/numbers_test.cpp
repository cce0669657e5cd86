#include "conversion/numbers.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace toolbridge {
namespace {

struct number_case {
    std::string text;
    std::optional<double> value;  // nullopt: not a number
};

TEST(ParseNumber, FollowsTheTableGrammar) {
    const double inf = std::numeric_limits<double>::infinity();
    const number_case cases[] = {
        {"0.5", 0.5},
        {" 0.5 ", 0.5},
        {"\t0.5\r\n", 0.5},
        {".5", 0.5},
        {"5.", 5.0},
        {"-.5", -0.5},
        {"+3", 3.0},
        {"1e3", 1000.0},
        {"1E-3", 0.001},
        {"2.5e+2", 250.0},
        {"1_000", 1000.0},
        {"1_0.2_5", 10.25},
        {"1e1_0", 1e10},
        {"007", 7.0},
        {"inf", inf},
        {"-Infinity", -inf},
        {"+INF", inf},
        {"1e400", inf},
        {"-1e400", -inf},
        {"1e-400", 0.0},
        // The edges of a double, rounded correctly: the smallest subnormal, the
        // largest finite value and the first text past it, a tie to even.
        {"4.9406564584124654e-324", 5e-324},
        {"2e-324", 0.0},
        {"1.7976931348623158e308", 1.7976931348623157e308},
        {"1.7976931348623159e308", inf},
        {"9007199254740993", 9007199254740992.0},
        {"\xc2\xa0"
         "2",
         2.0},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"abc", std::nullopt},
        {".", std::nullopt},
        {"e5", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"_1", std::nullopt},
        {"1_", std::nullopt},
        {"1__0", std::nullopt},
        {"1_.5", std::nullopt},
        {"1._5", std::nullopt},
        {"1 000", std::nullopt},
        {"0x10", std::nullopt},
        {"1,5", std::nullopt},
        {"--1", std::nullopt},
        {"+-1", std::nullopt},
        {"infinit", std::nullopt},
        {"nana", std::nullopt},
        {"1.5mm", std::nullopt},
        {"\"1\"", std::nullopt},
        {std::string("1\0", 2), std::nullopt},
    };
    for (const number_case& c : cases) {
        SCOPED_TRACE("text: [" + c.text + "]");
        const std::optional<double> parsed = parse_number(c.text);
        ASSERT_EQ(parsed.has_value(), c.value.has_value());
        if (c.value) {
            EXPECT_EQ(*parsed, *c.value);
            EXPECT_EQ(std::signbit(*parsed), std::signbit(*c.value));
        }
    }
}

TEST(ParseNumber, ReadsNanInAnyCaseAndSignedZero) {
    for (const char* text : {"nan", "NaN", "-NAN", "+nan", " nan "}) {
        const std::optional<double> parsed = parse_number(text);
        ASSERT_TRUE(parsed.has_value()) << text;
        EXPECT_TRUE(std::isnan(*parsed)) << text;
    }
    EXPECT_TRUE(std::signbit(*parse_number("-0")));
    EXPECT_TRUE(std::signbit(*parse_number("-1e-999")));
}

TEST(ParseNumber, RoundsLongDigitRunsCorrectly) {
    EXPECT_EQ(*parse_number("0.1000000000000000055511151231257827021181583404541015625"), 0.1);
    EXPECT_EQ(*parse_number(std::string(400, '9')), std::numeric_limits<double>::infinity());
    EXPECT_EQ(*parse_number("0." + std::string(400, '0') + "1"), 0.0);
    EXPECT_EQ(*parse_number("1e99999999999999999999999"), std::numeric_limits<double>::infinity());
}

TEST(FormatDouble, WritesShortestRoundTripDigits) {
    const std::pair<double, const char*> cases[] = {
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {40.0, "40.0"},
        {0.5, "0.5"},
        {654.5, "654.5"},
        {0.002, "0.002"},
        {13.3333, "13.3333"},
        {1200.0, "1200.0"},
        {0.1 * 3, "0.30000000000000004"},
        {3.1416 * 0.7 * 5000 / 12, "916.2999999999998"},
        {0.0001, "0.0001"},
        {0.00012345, "0.00012345"},
        {1e-05, "1e-05"},
        {1.5e-7, "1.5e-07"},
        {1e15, "1000000000000000.0"},
        {1234567890123456.0, "1234567890123456.0"},
        {1e16, "1e+16"},
        {1.5e300, "1.5e+300"},
        {-2.5e-300, "-2.5e-300"},
        {1e100, "1e+100"},
        {5e-324, "5e-324"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
        {123456789.125, "123456789.125"},
        {std::numeric_limits<double>::infinity(), "inf"},
        {-std::numeric_limits<double>::infinity(), "-inf"},
        {std::numeric_limits<double>::quiet_NaN(), "nan"},
        {-std::numeric_limits<double>::quiet_NaN(), "nan"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(format_double(value), text);
    }
}

// A plain decimal of at most 15 significant digits is written from its own digits;
// the text must be the one written from the value, and other forms keep no digits.
TEST(ReadTableNumber, KeepsTheDigitsOfShortPlainDecimalsOnly) {
    const std::pair<const char*, const char*> short_ones[] = {
        {"4.0519", "4.0519"},
        {" 0.1250 ", "0.125"},
        {"-.50", "-0.5"},
        {"+1200", "1200.0"},
        {"5.", "5.0"},
        {"007", "7.0"},
        {"0.00001", "1e-05"},
        {"0.0001", "0.0001"},
        {"10000000000000000", "1e+16"},
        {"123456789012345", "123456789012345.0"},
        {"0.30000000000000", "0.3"},
        {"-0", "-0.0"},
        {"0.000", "0.0"},
    };
    for (const auto& [text, written] : short_ones) {
        const std::optional<table_number> number = read_table_number(text);
        ASSERT_TRUE(number && number->shortest) << text;
        char buffer[max_double_text];
        EXPECT_EQ(std::string(buffer, write_decimal_digits(buffer, *number->shortest)), written)
            << text;
        EXPECT_EQ(format_double(number->value), written) << text;
    }
    for (const char* text : {"1234567890123456", "0.30000000000000004", "1_000", "1e3", "inf",
                             "0.0000000000000000000000001", "100000000000000000000000"}) {
        const std::optional<table_number> number = read_table_number(text);
        ASSERT_TRUE(number) << text;
        EXPECT_FALSE(number->shortest) << text;
        EXPECT_EQ(number->value, *parse_number(text)) << text;
    }
    EXPECT_FALSE(read_table_number("1.2.3"));
}

TEST(WriteDouble, TheMemoGivesTheSameTextsWhateverItRemembers) {
    const auto memo = std::make_unique<double_texts>();
    std::vector<double> values;
    for (int i = 0; i < 5000; ++i) {  // more values than the memo has places
        values.push_back(i * 0.001);
        values.push_back(3.1416 * i * 5000 / 12);
    }
    for (int pass = 0; pass < 2; ++pass) {
        for (const double value : values) {
            char buffer[max_double_text];
            ASSERT_EQ(std::string(buffer, write_double(buffer, value, *memo)),
                      format_double(value));
        }
    }
}

TEST(TrimWhiteSpace, RemovesAsciiAndUnicodeSpacesOnly) {
    EXPECT_EQ(trim_white_space("  12 \t"), "12");
    EXPECT_EQ(trim_white_space("\xe3\x80\x80T5\xc2\xa0"), "T5");
    EXPECT_EQ(trim_white_space("a b"), "a b");
    EXPECT_EQ(trim_white_space("\xc3\xa9"), "\xc3\xa9");  // é is text, not space
    EXPECT_EQ(trim_white_space(" \n "), "");
}

}  // namespace
}  // namespace toolbridge
