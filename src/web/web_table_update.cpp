/*
 * Exposes to the page and the node runner the writing of a library into a machine's tool table,
 * and turns each outcome into a web_conversion. update_table_for_web first refuses an output that
 * clashes with an input, then runs update_table_text and renders its preview in the form asked
 * for: the command line's messages, JSON through table_preview_as_json, or --check's text. A
 * conversion_error raised anywhere on that path ends as the message in `bytes`. web_file_kind
 * hands kind_of_text's verdict to the page as a plain int.
 */
#include "web/web_table_update.hpp"

#include <string>
#include <utility>

#include "conversion/conversion_error.hpp"
#include "update/file_kind.hpp"
#include "update/table_update.hpp"
#include "update/table_update_preview.hpp"
#include "web/preview_json.hpp"
#include "web/report_json.hpp"

namespace toolbridge {

namespace {

// Gives each pocket_outcome the word the page's JSON uses for "outcome"; the empty result after
// the switch is reached only by a value outside the enum.
std::string_view outcome_name(pocket_outcome outcome) {
    switch (outcome) {
        case pocket_outcome::added:
            return "new";
        case pocket_outcome::changed:
            return "changed";
        case pocket_outcome::unchanged:
            return "unchanged";
        case pocket_outcome::conflict:
            return "conflict";
        case pocket_outcome::not_written:
            return "notWritten";
    }
    return {};
}

// The preview as the page reads it (JSON.parse):
//   {"summary": "2 new, ...", "heading": "...", "exportedAt": "2026-12-17 10:00:00",
//    "added": N, "changed": N, "unchanged": N, "conflicts": N, "notWritten": N,
//    "warnings": ["warning: ..."],
//    "tools": [{"outcome": "new" | "changed" | "unchanged" | "conflict" | "notWritten",
//               "number", "description", "tableLine": N, "libraryLine": N,
//               "changes": [{"column", "old", "new", "unit"}]}]}
std::string table_preview_as_json(const table_update_preview& preview) {
    // Built by hand in a fixed key order: texts go through append_json_string, which escapes them,
    // while the counts are written as bare numbers.
    std::string out = "{\"summary\":";
    append_json_string(out, table_update_summary(preview));
    out += ",\"heading\":";
    append_json_string(out, table_update_heading(preview));
    out += ",\"exportedAt\":";
    append_json_string(out, preview.exported_at);
    // Each count becomes ,"name":N; a preview with 2 added tools writes ,"added":2 here, and the
    // five keys always appear, zero or not.
    for (const auto& [name, count] :
         {std::pair{"added", preview.added}, std::pair{"changed", preview.changed},
          std::pair{"unchanged", preview.unchanged}, std::pair{"conflicts", preview.conflicts},
          std::pair{"notWritten", preview.not_written}}) {
        out += ",\"" + std::string(name) + "\":" + std::to_string(count);
    }
    out += ",\"warnings\":";
    append_json_texts(out, preview.warnings);
    out += ",\"tools\":[";
    for (std::size_t i = 0; i < preview.tools.size(); ++i) {
        const pocket_in_preview& tool = preview.tools[i];
        // A comma goes before every tool but the first, so the array stays valid JSON; with no
        // tools it is just "tools":[].
        out += i == 0 ? "" : ",";
        append_preview_tool_json(out, outcome_name(tool.outcome), tool.number, tool.description,
                                 tool.table_line, tool.library_line, tool.changes);
    }
    out += "]}";
    return out;
}

}  // namespace

web_conversion update_table_for_web(std::string_view library, std::string_view library_name,
                                    std::string_view table, std::string_view table_name,
                                    web_table_request request, web_output_clash clash,
                                    std::string_view output_name) {
    web_conversion result;
    // Every conversion_error thrown inside this block, the refusal included, becomes the message;
    // any other exception leaves the function.
    try {
        // Checked before update_table_text runs, so a clashing output is dealt with ahead of any
        // work on the inputs; output_name is the name the refusal shows.
        if (clash != web_output_clash::none) {
            refuse_output_over(
                clash == web_output_clash::table ? replaced_input::table : replaced_input::library,
                output_name);
        }
        // An empty table is passed with an empty name rather than table_name.
        updated_table updated = update_table_text(library, table, library_name,
                                                  table.empty() ? std::string_view() : table_name);
        // Rendering gets its own handler so that a failure here is rethrown by
        // throw_as_conversion_error as a conversion error named after table_name, and then caught
        // below like any other.
        try {
            switch (request) {
                case web_table_request::table_and_messages:
                    result.report = table_update_messages(updated.preview, true);
                    break;
                case web_table_request::table_and_page_preview:
                    result.report = table_preview_as_json(updated.preview);
                    break;
                case web_table_request::preview_text:
                    result.report = table_update_as_text(updated.preview, true);
                    break;
            }
        } catch (...) {
            throw_as_conversion_error(std::current_exception(), table_name);
        }
        // For preview_text the new table is dropped and `bytes` stays empty: --check reports
        // without writing anything.
        if (request != web_table_request::preview_text) {
            result.bytes = std::move(updated.bytes);
        }
        // Counts every tool in the preview, whatever its outcome, conflicts and not-written ones
        // included.
        result.tool_count = updated.preview.tools.size();
        result.converted = true;
    } catch (const conversion_error& failure) {
        // Resets the result so that a report set before the failure does not travel with the
        // message; `converted` is false again.
        result = web_conversion{};
        result.bytes = failure.what();
    }
    return result;
}

// The cast hands over file_kind's own numbering, which the header gives as 0, 1 or 2.
int web_file_kind(std::string_view text) {
    return static_cast<int>(kind_of_text(text));
}

}  // namespace toolbridge
