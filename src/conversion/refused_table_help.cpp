#include "conversion/refused_table_help.hpp"

#include <array>

namespace toolbridge {

namespace {

// Files people pick by mistake that say what they are in their first bytes. An Excel
// workbook is a ZIP archive, the commonest of them: the table saved, but not as CSV.
struct file_signature {
    std::string_view bytes;
    std::string_view kind;
};

constexpr std::array<file_signature, 4> signatures{{
    {"\x89PNG\r\n\x1a\n", "a PNG picture"},
    {"PK\x03\x04", "a ZIP archive (an Excel workbook is one)"},
    {"PK\x05\x06", "a ZIP archive (an Excel workbook is one)"},
    {"%PDF-", "a PDF document"},
}};

}  // namespace

std::string refused_table_help(std::string_view table, refusal reason, bool utf8) {
    if (reason == refusal::empty) {
        return "The file is empty: choose the tool table that PathPilot exported.";
    }
    for (const file_signature& signature : signatures) {
        if (table.starts_with(signature.bytes)) {
            return "This file is " + std::string(signature.kind) +
                   ", not a table: choose the tool table that PathPilot exported (CSV).";
        }
    }
    if (reason == refusal::undecodable_byte) {
        // Excel's "CSV (Comma delimited)" is written in the system's code page, its
        // "CSV UTF-8" in UTF-8: either way the spreadsheet does the re-encoding.
        return utf8 ? "This computer reads tables as UTF-8 text: open the table in a spreadsheet "
                      "and save it as \"CSV UTF-8\", then choose that file."
                    : "The table is not text in this computer's encoding: open it in a spreadsheet "
                      "and save it as \"CSV (Comma delimited)\", then choose that file.";
    }
    return {};
}

}  // namespace toolbridge
