/*
 * Checks write_library, which writes a converted library through a callback, optionally cutting
 * the table at the piece starts find_table_flaws returns and handling the pieces on several
 * threads. The library written by one thread with no pieces is the reference: every piece size and
 * thread count must give the same bytes and the same tool count, in inches and in millimeters. A
 * write that throws must stop all threads, and its own exception must reach the caller.
 */
#include "conversion/library_output_in_pieces.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/tool_table.hpp"

namespace toolbridge {
namespace {

// A table with what makes pieces hard to cut: quoted fields over several lines,
// blank lines, short and skipped rows, CR LF and lone CR line ends.
std::string awkward_table(int tools) {
    // The header ends in CR LF, and tool % 6 picks one of six kinds of row.
    std::string table = "Tool,Description,Z Offset,Diameter,Z Wear,Diameter Wear,RPM\r\n";
    for (int tool = 1; tool <= tools; ++tool) {
        const std::string number = std::to_string(tool);
        switch (tool % 6) {
            case 0:
                // A quoted description over an LF and a CR LF, with doubled quotes inside.
                table +=
                    number + ",\"1/2 4FL CARBIDE\nloc:1.25, \"\"long\"\"\r\n\",3.5,0.5,0,0,0\n";
                break;
            case 1:
                table += number + ",1/4 BALL .030R," + number + ".25,0.25,0,0,1200\r\n";
                break;
            case 2:
                // A blank line before the row, and a row that ends in a lone CR.
                table += "\n" + number + ",unused,0,0,0,0,0\r";
                break;
            case 3:
                // A row of two fields only.
                table += number + ",short row\n";
                break;
            case 4:
                table += number + ",#7 DRILL,2.0153,0.2010,0,0,8000.0\r\n";
                break;
            default:
                // Quoted number, a description with a doubled quote and a trailing space, "1e1" as
                // the offset, empty wear fields and "1_200" as the RPM.
                table += "\"" + number + "\",\"T\"\"" + number + "\" ,1e1,.5,,,1_200\n";
        }
    }
    return table;
}

std::string library_of(std::string_view table, const std::vector<std::size_t>& piece_starts,
                       unsigned threads, std::size_t& tools,
                       length_unit unit = length_unit::inches) {
    std::string library;
    // The callback appends each chunk in the order write_library hands it over; write_library
    // returns the tool count.
    tools = write_library(
        table, piece_starts, threads, [&library](std::string_view bytes) { library.append(bytes); },
        unit);
    return library;
}

TEST(LibraryOutput, PiecesOnSeveralThreadsWriteTheSameLibrary) {
    const std::string table = awkward_table(3000);
    for (const length_unit unit : {length_unit::inches, length_unit::millimeters}) {
        std::size_t expected_tools = 0;
        const std::string expected = library_of(table, {}, 1, expected_tools, unit);
        // The reference count equals read_tool_records' count, so writing neither adds nor drops a
        // tool.
        ASSERT_EQ(expected_tools, read_tool_records(table).size());
        for (const std::size_t piece_size : {1u, 100u, 4096u}) {
            // A wide row or invalid UTF-8 would stop the conversion, hence the asserts; more than
            // two starts shows the table really is cut, down to 1-byte pieces.
            const table_flaws flaws = find_table_flaws(table, true, piece_size);
            ASSERT_FALSE(flaws.wide_row || flaws.invalid_utf8);
            ASSERT_GT(flaws.piece_starts.size(), 2u);
            for (const unsigned threads : {1u, 2u, 3u, 8u}) {
                std::size_t tools = 0;
                EXPECT_EQ(library_of(table, flaws.piece_starts, threads, tools, unit), expected)
                    << piece_size << "-byte pieces on " << threads << " threads";
                EXPECT_EQ(tools, expected_tools);
            }
        }
        // Every row in the unit asked for.
        const std::string unit_field =
            unit == length_unit::inches ? ",\"inches\"," : ",\"millimeters\",";
        std::size_t rows_in_unit = 0;
        for (std::size_t at = expected.find(unit_field); at != std::string::npos;
             at = expected.find(unit_field, at + 1)) {
            ++rows_in_unit;
        }
        EXPECT_EQ(rows_in_unit, expected_tools);
    }
}

TEST(LibraryOutput, AHeaderOnlyTableInPiecesIsTheHeader) {
    const std::string table = "Tool,Description\n\n\n";
    // Starting at 1 shows the count is really set to 0: a header followed by blank lines gives the
    // header alone.
    std::size_t tools = 1;
    const std::string expected = library_of(table, {}, 1, tools);
    EXPECT_EQ(tools, 0u);
    const table_flaws flaws = find_table_flaws(table, true, 1);
    EXPECT_EQ(library_of(table, flaws.piece_starts, 4, tools), expected);
    EXPECT_EQ(tools, 0u);
}

// A write that fails (a full disk) stops every thread: nothing more is written after
// it, and its failure is what the caller sees.
TEST(LibraryOutput, AFailedWriteStopsEveryThread) {
    const std::string table = awkward_table(3000);
    const table_flaws flaws = find_table_flaws(table, true, 256);
    for (const unsigned threads : {1u, 2u, 4u}) {
        // Atomic, so the counts stay right whichever thread calls the callback.
        std::atomic<int> writes{0};
        std::atomic<int> writes_after_failure{0};
        const auto failing = [&](std::string_view) {
            const int write = ++writes;
            if (write > 3) {
                ++writes_after_failure;
            }
            // The third write throws; any call after it counts as a write after the failure.
            if (write == 3) {
                throw std::runtime_error("cannot write library.csv: No space left on device");
            }
        };
        EXPECT_THROW(
            {
                try {
                    write_library(table, flaws.piece_starts, threads, failing);
                } catch (const std::runtime_error& failure) {
                    EXPECT_STREQ(failure.what(),
                                 "cannot write library.csv: No space left on device");
                    throw;
                }
            },
            std::runtime_error)
            << threads << " threads";
        // Zero for every thread count: no thread writes again once a write has failed.
        EXPECT_EQ(writes_after_failure, 0) << threads << " threads";
    }
}

}  // namespace
}  // namespace toolbridge
