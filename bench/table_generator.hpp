#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace toolbridge::bench {

struct generated_table {
    std::size_t rows = 0;   // data rows after the header
    std::size_t tools = 0;  // rows that describe a tool (the rest are empty slots)
    std::size_t bytes = 0;
};

// Writes a tool table as a machine control exports it: a header and `rows` rows of
// every kind of tool the description rules know, with flute counts, loc: tags,
// corner radii, inch marks and commas in quoted descriptions, spindle speeds, and
// about one slot in ten unused (diameter 0). The same seed gives the same table.
generated_table write_tool_table(const std::filesystem::path& file, std::size_t rows,
                                 std::uint64_t seed);

}  // namespace toolbridge::bench
