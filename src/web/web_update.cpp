/*
 * Updates a library from a table the page or the node runner holds in memory, and checks whether a
 * file at the library's path may be replaced. update_for_web passes the table's unit to
 * update_library_text, renders the preview as --check's text or as JSON through preview_as_json,
 * keeps the library's bytes unless only text was asked for, and turns any conversion_error into
 * the message plus its help line. replacement_check_for_web refuses any file that
 * is_library_from_cam_system recognises, with the text a conversion_error carrying
 * refusal_to_replace would print.
 */
#include "web/web_update.hpp"

#include <string>
#include <utility>

#include "conversion/conversion_error.hpp"
#include "update/library_origin.hpp"
#include "update/library_update.hpp"
#include "update/update_preview.hpp"
#include "web/preview_json.hpp"
#include "web/report_json.hpp"

namespace toolbridge {

namespace {

// Gives each tool_outcome the word the page's JSON uses for "outcome"; the empty result after the
// switch is reached only by a value outside the enum.
std::string_view outcome_name(tool_outcome outcome) {
    switch (outcome) {
        case tool_outcome::added:
            return "new";
        case tool_outcome::changed:
            return "changed";
        case tool_outcome::unchanged:
            return "unchanged";
        case tool_outcome::only_in_library:
            return "onlyInLibrary";
    }
    return {};
}

// The preview as the page reads it (JSON.parse):
//   {"summary": "3 new, ...", "added": N, "changed": N, "unchanged": N,
//    "onlyInLibrary": N, "warnings": ["warning: ..."],
//    "tools": [{"outcome": "new" | "changed" | "unchanged" | "onlyInLibrary",
//               "number", "description", "tableLine": N, "libraryLine": N,
//               "changes": [{"column", "old", "new", "unit"}]}]}
// where "unit" is "in" or "mm" for a length, shown after each of its values, else "".
std::string preview_as_json(const update_preview& preview) {
    // Same layout as the table preview, but with no heading or exportedAt, and with onlyInLibrary
    // in place of conflicts and notWritten.
    std::string out = "{\"summary\":";
    append_json_string(out, update_summary(preview));
    for (const auto& [name, count] :
         {std::pair{"added", preview.added}, std::pair{"changed", preview.changed},
          std::pair{"unchanged", preview.unchanged},
          std::pair{"onlyInLibrary", preview.only_in_library}}) {
        out += ",\"" + std::string(name) + "\":" + std::to_string(count);
    }
    out += ",\"warnings\":";
    append_json_texts(out, preview.warnings);
    out += ",\"tools\":[";
    for (std::size_t i = 0; i < preview.tools.size(); ++i) {
        const tool_in_preview& tool = preview.tools[i];
        out += i == 0 ? "" : ",";
        append_preview_tool_json(out, outcome_name(tool.outcome), tool.number, tool.description,
                                 tool.table_line, tool.library_line, tool.changes);
    }
    out += "]}";
    return out;
}

}  // namespace

web_conversion update_for_web(std::string_view table, std::string_view table_name,
                              std::string_view library, std::string_view library_name,
                              web_update_request request, length_unit unit) {
    web_conversion result;
    try {
        update_options options;
        // Only the table's unit is set; every other update option keeps its default.
        options.table_unit = unit;
        updated_library updated =
            update_library_text(table, library, table_name, library_name, options);
        // Rendering gets its own handler so that a failure here becomes a conversion error named
        // after library_name, caught by the outer handler.
        try {
            // A plain library request leaves `report` empty, so the runner's --update builds no
            // preview text or JSON.
            if (request == web_update_request::preview_text) {
                result.report = preview_as_text(updated.preview, true);
            } else if (request == web_update_request::library_and_page_preview) {
                result.report = preview_as_json(updated.preview);
            }
        } catch (...) {
            throw_as_conversion_error(std::current_exception(), library_name);
        }
        if (request != web_update_request::preview_text) {
            result.bytes = std::move(updated.bytes);
        }
        const update_preview& preview = updated.preview;
        // Sums the four outcome counts: 3 new, 1 changed, 5 unchanged and 2 only in the library
        // give a tool_count of 11.
        result.tool_count =
            preview.added + preview.changed + preview.unchanged + preview.only_in_library;
        result.converted = true;
    } catch (const conversion_error& failure) {
        // Resets the result so that a report set before the failure is dropped, then keeps both
        // the message and the help line printed under it.
        result = web_conversion{};
        result.bytes = failure.what();
        result.help = failure.help();
    }
    return result;
}

web_conversion replacement_check_for_web(std::string_view existing, std::string_view library_name) {
    web_conversion result;
    // The message comes from constructing a conversion_error and taking what(), so it reads
    // exactly as the native command line prints it; `converted` stays false.
    if (is_library_from_cam_system(existing)) {
        result.bytes = conversion_error(refusal_to_replace(library_name)).what();
    } else {
        result.converted = true;
    }
    return result;
}

}  // namespace toolbridge
