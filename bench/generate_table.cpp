// Writes a generated tool table, for tests that compare two converters on a large,
// varied table: generate_table FILE ROWS SEED
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "table_generator.hpp"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: generate_table FILE ROWS SEED\n");
        return 1;
    }
    try {
        const auto table = toolbridge::bench::write_tool_table(
            argv[1], std::strtoull(argv[2], nullptr, 10), std::strtoull(argv[3], nullptr, 10));
        std::printf("%zu rows, %zu tools, %zu bytes\n", table.rows, table.tools, table.bytes);
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "generate_table: %s\n", failure.what());
        return 1;
    }
}
