/*
 * Writes a repeatable CSV tool table from a seed: a header, then numbered rows that are either an
 * empty slot or a random tool with offset, diameter, wear and spindle speed. One splitmix64 source
 * drives every choice, and make_tool picks a tool kind and builds its description.
 * write_tool_table quotes descriptions through field and sends its text buffer to the file about
 * once per MiB. Each row consumes draws in a fixed order, so changing the order or number of draws
 * changes every later row for the same seed.
 */
#include "table_generator.hpp"

#include <array>
#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>

namespace toolbridge::bench {

namespace {

// splitmix64: small, fast and the same on every platform, so tables are repeatable.
struct random_source {
    std::uint64_t state;
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Reduces a draw modulo bound, giving 0 to bound - 1, so bound must not be zero; every call
    // here passes a positive constant.
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }
    template <typename T, std::size_t N>
    const T& pick(const std::array<T, N>& items) {
        return items[below(N)];
    }
};

struct fraction {
    std::string_view text;
    double inches;
};

constexpr std::array<fraction, 12> fractions = {{{"1/16", 0.0625},
                                                 {"1/8", 0.125},
                                                 {"3/16", 0.1875},
                                                 {"1/4", 0.25},
                                                 {"5/16", 0.3125},
                                                 {"3/8", 0.375},
                                                 {"7/16", 0.4375},
                                                 {"1/2", 0.5},
                                                 {"5/8", 0.625},
                                                 {"3/4", 0.75},
                                                 {"7/8", 0.875},
                                                 {"1", 1.0}}};
constexpr std::array<std::string_view, 4> materials = {"CARBIDE", "HSS", "COBALT", "carbide"};
constexpr std::array<std::string_view, 5> flute_counts = {"2", "3", "4", "5", "6"};
constexpr std::array<std::string_view, 6> flute_lengths = {"0.375", "0.5",  "0.75",
                                                           "1",     "1.25", "1.625"};
constexpr std::array<std::string_view, 4> radii = {".010", ".015", ".030", ".060"};
constexpr std::array<std::string_view, 6> taps = {"#4-40",  "#8-32",  "#10-32",
                                                  "1/4-20", "3/8-16", "M6x1.0"};

// Builds text from pieces. (Chains of + on strings trip a false -Wrestrict in g++ 12.)
std::string join(std::initializer_list<std::string_view> pieces) {
    std::string text;
    for (std::string_view piece : pieces) {
        text.append(piece);
    }
    return text;
}

// Formats with a fixed number of decimals, so fixed(2.0, 1) gives 2.0; the values written here fit
// the 48-byte buffer.
std::string fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A CSV field, quoted when it holds a comma or a quote.
std::string field(const std::string& text) {
    if (text.find_first_of(",\"") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    // Each quote is doubled inside the quoted field, so 2.0" FACE MILL 4 INSERT becomes "2.0""
    // FACE MILL 4 INSERT".
    for (char c : text) {
        quoted.push_back(c);
        if (c == '"') {
            quoted.push_back('"');
        }
    }
    quoted.push_back('"');
    return quoted;
}

// One tool: its description and diameter.
std::pair<std::string, double> make_tool(random_source& random) {
    // Size, flute count and material are drawn before the kind, so every tool uses these three
    // draws even when its kind ignores them.
    const fraction& size = random.pick(fractions);
    const std::string_view name = size.text;
    const std::string_view flutes = random.pick(flute_counts);
    const std::string_view material = random.pick(materials);
    // Thirteen outcomes: 0 to 2 give end mills, three chances in thirteen, and 12 falls to
    // default, which splits evenly between boring bars and reamers.
    switch (random.below(13)) {
        case 0:
        case 1:
        case 2:
            return {
                join({name, " ", flutes, "FL ", material, " EM loc:", random.pick(flute_lengths)}),
                size.inches};
        case 3:
            return {join({name, " BALL ", flutes, "FL ", material}), size.inches};
        case 4:
            return {join({name, " ", flutes, "FL BULL NOSE ", random.pick(radii), "R ", material}),
                    size.inches};
        case 5: {
            // Face mills are 1.5, 2.0, 2.5 or 3.0 inches, and the inch mark in the description
            // makes field quote it.
            const double inches = 1.5 + static_cast<double>(random.below(4)) * 0.5;
            return {join({fixed(inches, 1), "\" FACE MILL ", flutes, " INSERT"}), inches};
        }
        case 6:
            return {join({"CENTER DRILL #", std::to_string(1 + random.below(6))}), 0.125};
        case 7: {
            // Drill numbers 1 to 60 map to 0.228 - 0.003 x number inches, so #1 gives 0.225 and
            // #60 gives 0.048.
            const std::size_t number = 1 + random.below(60);
            return {join({"#", std::to_string(number), " JOBBER DRILL ", material}),
                    0.228 - static_cast<double>(number) * 0.003};
        }
        case 8:
            return {join({random.pick(taps), " SPIRAL POINT TAP"}), size.inches};
        case 9:
            return {join({name, " 90 DEG CHAMFER MILL, ", flutes, "FL"}), size.inches};
        case 10:
            return {"ENGRAVING TOOL 60 DEG radius:.005", 0.125};
        case 11:
            return {join({name, " DOVETAIL 60 DEG ", material}), size.inches};
        default:
            if (random.below(2) == 0) {
                // name appears twice, the first time followed by an inch mark, and the comma makes
                // this description quoted.
                return {join({name, "\" BORING BAR, MIN BORE ", name}), size.inches};
            }
            return {join({name, " CHUCKING REAMER ", material}), size.inches};
    }
}

}  // namespace

generated_table write_tool_table(const std::filesystem::path& file, std::size_t rows,
                                 std::uint64_t seed) {
    std::ofstream out(file, std::ios::binary);
    if (!out) {
        throw std::runtime_error("cannot create " + file.string());
    }
    random_source random{seed};
    generated_table table{rows, 0, 0};
    std::string text = "Tool,Description,Z Offset,Diameter,Z Wear,Diameter Wear,RPM\n";
    for (std::size_t row = 1; row <= rows; ++row) {
        const std::string number = std::to_string(row);
        // On average one row in ten is an unused slot, and it takes no further draws.
        if (random.below(10) == 0) {
            text += join({number, ",,0.0,0.0,0.0,0.0,0\n"});  // an unused slot
        } else {
            const auto [description, diameter] = make_tool(random);
            // Z offset runs from 1.5 to 5.4999 in steps of 0.0001.
            const double z_offset = 1.5 + static_cast<double>(random.below(40000)) / 10000;
            // One row in three gets speed 0 and the rest get 1000 to 9900 in steps of 100; the
            // second draw happens only for those.
            const std::size_t rpm = random.below(3) == 0 ? 0 : 1000 + 100 * random.below(90);
            const double diameter_wear = static_cast<double>(random.below(5)) * 0.0005;
            text += join({number, ",", field(description), ",", fixed(z_offset, 4), ",",
                          fixed(diameter, 4), ",0.0,", fixed(diameter_wear, 4), ",",
                          std::to_string(rpm), "\n"});
            ++table.tools;
        }
        // The buffer goes to the file once it reaches 1 MiB and after the last row, so memory
        // stays near 1 MiB for any row count.
        if (text.size() >= (1 << 20) || row == rows) {
            out << text;
            table.bytes += text.size();
            text.clear();
        }
    }
    // With zero rows the loop never runs, so only the header is written here.
    if (rows == 0) {
        out << text;
        table.bytes += text.size();
    }
    // Flushing surfaces any write error of the buffered stream before the counts are returned.
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + file.string());
    }
    return table;
}

}  // namespace toolbridge::bench
