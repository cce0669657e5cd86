// The paths that the file functions are given, checked under Wine, which has no
// 260-character limit and so cannot show the failure itself: a temporary file
// beside a short library name in a long folder must not pass the limit.
//
//   windows_paths_test.exe WORKING_FOLDER
//
// WORKING_FOLDER is the current folder, as Windows names it (Z:\...). Prints one
// line per failed case and exits 1 if any failed.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/windows_paths.hpp"

namespace {

int failures = 0;

void expect(bool held, const std::wstring& what) {
    if (!held) {
        std::printf("FAILED: %ls\n", what.c_str());
        ++failures;
    }
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: windows_paths_test.exe WORKING_FOLDER\n", stderr);
        return 125;
    }
    using toolbridge::temporary_path_beside;
    using toolbridge::without_path_limit;
    const std::wstring here = argv[1];

    struct path_case {
        std::wstring given, expected;
    };
    const path_case cases[] = {
        {L"lib.csv", L"\\\\?\\" + here + L"\\lib.csv"},
        {L"a/b\\..\\.\\lib.csv", L"\\\\?\\" + here + L"\\a\\lib.csv"},
        {L"C:\\shop\\tools\\lib.csv. ", L"\\\\?\\C:\\shop\\tools\\lib.csv"},
        {L"C:/shop//tools/lib.csv", L"\\\\?\\C:\\shop\\tools\\lib.csv"},
        {L"\\\\server\\share\\tools\\lib.csv", L"\\\\?\\UNC\\server\\share\\tools\\lib.csv"},
        {L"\\\\?\\C:\\shop\\..\\lib.csv", L"\\\\?\\C:\\shop\\..\\lib.csv"},
        {L"\\\\.\\pipe\\library", L"\\\\.\\pipe\\library"},
    };
    for (const path_case& one : cases) {
        const std::wstring got = without_path_limit(one.given).native();
        expect(got == one.expected,
               L"without_path_limit(" + one.given + L") is " + got + L", not " + one.expected);
    }

    // A library path that fits the limit, 259 characters with its drive, in a
    // folder of 240.
    const std::wstring folder = L"C:\\" + std::wstring(236, L'f');
    const std::wstring library = folder + L"\\" + std::wstring(19, L'l');
    expect(library.size() == 259, L"the long library path has 259 characters");
    const std::wstring temporary = temporary_path_beside(library, 0).native();
    const std::wstring prefix = L"\\\\?\\" + folder + L"\\~toolbridge-";
    expect(temporary.size() < MAX_PATH || temporary.compare(0, prefix.size(), prefix) == 0,
           L"the temporary path " + temporary + L" fits the limit or has the \\\\?\\ form");
    expect(temporary.compare(0, prefix.size(), prefix) == 0,
           L"the temporary path " + temporary + L" lies beside the library");
    expect(temporary_path_beside(L"lib.csv", 0)
                   .native()
                   .compare(0, here.size() + 5, L"\\\\?\\" + here + L"\\") == 0,
           L"a temporary path beside a library in the current folder names that folder");
    expect(temporary_path_beside(library, 0) != temporary_path_beside(library, 1),
           L"another attempt gives another temporary path");
    return failures == 0 ? 0 : 1;
}
