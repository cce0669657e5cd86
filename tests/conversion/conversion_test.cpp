// The conversion run against real files: what reaches the disk, and what doesn't
// when something fails.
#include "conversion/conversion.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace toolbridge {
namespace {

namespace fs = std::filesystem;

// The seven columns of a tool table; one_tool adds one valid row, and most tests build their table
// from it.
const std::string header = "Tool,Description,Z Offset,Diameter,Z Wear,Dia Wear,RPM\n";
const std::string one_tool = header + "1,1/2 4FL CARBIDE loc:1.25,3.5,0.5,0,0,0\n";

// Read in binary so that line ends come back as written, which the check for doubled carriage
// returns depends on.
std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void write_file(const fs::path& file, const std::string& content) {
    std::ofstream(file, std::ios::binary) << content;
}

class Conversion : public ::testing::Test {
  protected:
    // One folder per process and per test name, so parallel runs and tests never share files; it
    // is removed first in case an earlier run left it behind.
    void SetUp() override {
        folder = fs::temp_directory_path() /
                 ("toolbridge-test-" + std::to_string(::getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    // Gives the owner full rights on the folder again so that remove_all can delete it; the
    // error_code overloads keep the teardown from throwing.
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(folder, ignored);
    }
    // The message of the conversion failure that converting `input` to `output` raises.
    static std::string failure_of(const fs::path& input, const fs::path& output) {
        // main here is the conversion's own entry point, which returns the number of tools
        // written.
        try {
            main(input, output);
        } catch (const conversion_error& error) {
            return error.what();
        }
        // Reached only when main returned normally; the empty result makes the caller's checks
        // fail as well.
        ADD_FAILURE() << "the conversion did not fail";
        return "";
    }
    // Nothing but the given files is in the test folder: no temporary file left over.
    void expect_only(std::set<std::string> names) const {
        std::set<std::string> found;
        // Only the folder's top-level names are listed, so a temporary file left beside the output
        // shows up as an extra name.
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            found.insert(entry.path().filename().string());
        }
        EXPECT_EQ(found, names);
    }
    fs::path folder;
};

TEST_F(Conversion, WritesTheLibraryAndReturnsTheToolCount) {
    write_file(folder / "table.csv",
               one_tool + "2,1/4 DRILL,2,0.25,0,0,1200\n3,unused,0,0,0,0,0\n");
    // The "unused" row has all-zero values and is not counted, so the library holds a header line
    // and two tools: three line ends.
    EXPECT_EQ(main(folder / "table.csv", folder / "library.csv"), 2u);
    const std::string library = read_file(folder / "library.csv");
    EXPECT_TRUE(library.starts_with("\"Tool Index (tool_index)\""));
    EXPECT_EQ(std::count(library.begin(), library.end(), '\n'), 3);
    // No doubled carriage return means line ends are written once and not converted twice.
    EXPECT_EQ(library.find("\r\r"), std::string::npos);
    expect_only({"table.csv", "library.csv"});
}

// An empty table gives a message that is exactly the prefix, with nothing after it.
TEST_F(Conversion, AnEmptyFileFailsWithThePrefixAlone) {
    write_file(folder / "table.csv", "");
    EXPECT_EQ(failure_of(folder / "table.csv", folder / "library.csv"),
              "Error during conversion: ");
    expect_only({"table.csv"});
}

TEST_F(Conversion, ReadFailuresNameTheFileAndLeaveTheOutputAlone) {
    write_file(folder / "library.csv", "old library");
    write_file(folder / "wide.csv", one_tool + "\n2,a,1,0.5,0,0,0,\n");
    write_file(folder / "latin1.csv", one_tool + "2,CAF\xC9,1,0.5,0,0,0\n");
    fs::create_directory(folder / "a folder");
    const std::pair<fs::path, std::string> cases[] = {
        {folder / "missing.csv", "missing.csv: No such file or directory"},
        {folder / "a folder", "a folder: Is a directory"},
        {folder / "wide.csv", "wide.csv: line 4 has 8 fields; a tool table row has 7"},
        {folder / "latin1.csv", "latin1.csv: line 3, column 6: byte 0xC9 is not valid text"},
    };
    for (const auto& [input, detail] : cases) {
        const std::string message = failure_of(input, folder / "library.csv");
        EXPECT_TRUE(message.starts_with("Error during conversion: ")) << message;
        EXPECT_NE(message.find(detail), std::string::npos) << message;
        // Checked after each failing case: the existing library is never touched.
        EXPECT_EQ(read_file(folder / "library.csv"), "old library");
    }
    // No temporary file is left over, and missing.csv is not created.
    expect_only({"library.csv", "wide.csv", "latin1.csv", "a folder"});
}

TEST_F(Conversion, WriteFailuresKeepTheOldLibraryAndLeaveNoTemporaryFile) {
    write_file(folder / "table.csv", one_tool);
    fs::create_directory(folder / "library folder");
    // Three outputs that fail on writing: a directory, a path in a folder that does not exist, and
    // /dev/full, whose writes fail for lack of space.
    EXPECT_NE(failure_of(folder / "table.csv", folder / "library folder").find("Is a directory"),
              std::string::npos);
    EXPECT_NE(failure_of(folder / "table.csv", folder / "no such folder" / "library.csv")
                  .find("No such file or directory"),
              std::string::npos);
    if (fs::exists("/dev/full")) {
        EXPECT_NE(failure_of(folder / "table.csv", "/dev/full").find("No space left on device"),
                  std::string::npos);
        // /dev/full is still a character device afterwards, so a failed write did not replace it
        // with a regular file.
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
    }
    expect_only({"table.csv", "library folder"});
}

TEST_F(Conversion, ReadOnlyFolderOrFileKeepsTheOldLibrary) {
    // Root is not stopped by the permission bits, so the refusals this test expects would not
    // happen.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root writes into read-only folders";
    }
    write_file(folder / "table.csv", one_tool);
    fs::create_directory(folder / "locked");
    write_file(folder / "locked" / "library.csv", "old library");
    // The folder loses its write permission, so nothing can be created beside the library.
    fs::permissions(folder / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_NE(failure_of(folder / "table.csv", folder / "locked" / "library.csv")
                  .find("Permission denied"),
              std::string::npos);
    EXPECT_EQ(read_file(folder / "locked" / "library.csv"), "old library");
    // Write permission comes back so the second case below can exercise the file's own mode.
    fs::permissions(folder / "locked", fs::perms::owner_all);

    // A library protected against writing is not replaced behind the user's back.
    fs::permissions(folder / "locked" / "library.csv", fs::perms::owner_read);
    EXPECT_NE(failure_of(folder / "table.csv", folder / "locked" / "library.csv")
                  .find("Permission denied"),
              std::string::npos);
    EXPECT_EQ(read_file(folder / "locked" / "library.csv"), "old library");
}

TEST_F(Conversion, ReplacesAnExistingLibraryKeepingItsPermissions) {
    write_file(folder / "table.csv", one_tool);
    write_file(folder / "library.csv", "old library");
    // Mode 0640 is expected to survive the replacement rather than being reset to a new file's
    // default mode.
    fs::permissions(folder / "library.csv",
                    fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(main(folder / "table.csv", folder / "library.csv"), 1u);
    EXPECT_NE(read_file(folder / "library.csv"), "old library");
    EXPECT_EQ(fs::status(folder / "library.csv").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    expect_only({"table.csv", "library.csv"});
}

TEST_F(Conversion, WritesThroughASymbolicLinkToItsTarget) {
    write_file(folder / "table.csv", one_tool);
    fs::create_directory(folder / "real");
    write_file(folder / "real" / "library.csv", "old library");
    fs::create_symlink("real/library.csv", folder / "link.csv");
    // A chain of two links to the real library: writing through it must leave both links in place
    // and put the library in their final target.
    fs::create_symlink("link.csv", folder / "link to link.csv");
    // A dangling link: its target does not exist yet, and the conversion is expected to create it
    // there while the link remains a link.
    fs::create_symlink("real/new.csv", folder / "dangling.csv");

    EXPECT_EQ(main(folder / "table.csv", folder / "link to link.csv"), 1u);
    EXPECT_TRUE(fs::is_symlink(folder / "link.csv"));
    EXPECT_TRUE(fs::is_symlink(folder / "link to link.csv"));
    EXPECT_EQ(read_file(folder / "real" / "library.csv"), read_file(folder / "link.csv"));
    EXPECT_TRUE(read_file(folder / "real" / "library.csv").starts_with("\"Tool Index"));

    EXPECT_EQ(main(folder / "table.csv", folder / "dangling.csv"), 1u);
    EXPECT_TRUE(fs::is_symlink(folder / "dangling.csv"));
    EXPECT_TRUE(fs::is_regular_file(folder / "real" / "new.csv"));
}

TEST_F(Conversion, WritesALibraryWhoseNameIsAtTheLengthLimit) {
    // The temporary file beside it must not need a longer name than the library.
    write_file(folder / "table.csv", one_tool);
    // 251 letters plus ".csv" make a 255-byte name, the common per-name limit of file systems.
    const std::string name = std::string(251, 'x') + ".csv";
    EXPECT_EQ(main(folder / "table.csv", folder / name), 1u);
    expect_only({"table.csv", name});
}

// The table is converted onto itself and must equal its conversion to another file, so the whole
// input is read before the output replaces it.
TEST_F(Conversion, ConvertsATableOntoItself) {
    write_file(folder / "table.csv", one_tool);
    const fs::path other = folder / "library.csv";
    main(folder / "table.csv", other);
    EXPECT_EQ(main(folder / "table.csv", folder / "table.csv"), 1u);
    EXPECT_EQ(read_file(folder / "table.csv"), read_file(other));
}

}  // namespace
}  // namespace toolbridge
