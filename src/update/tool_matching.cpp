/*
 * Decides which library tool, if any, each row of the table takes. Numbers are normalized by
 * matching_number, and both sides are grouped by number. For each number, in table order, a
 * pairing is chosen: one row against one tool pairs outright, otherwise the description and then
 * the diameter must single out exactly one tool. If any row of a number stays unsure, or a library
 * tool of that number has an unknown unit, every row of the number is left alone with a warning.
 * Both result vectors are indexed like `table`.
 */
#include "update/tool_matching.hpp"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "conversion/description_rules.hpp"
#include "conversion/reading_notes.hpp"

namespace toolbridge {

namespace {

// Joins the library line numbers of the given tools, as "4, 9".
std::string lines_of(const exported_library& library, const std::vector<std::size_t>& tools) {
    std::string text;
    for (const std::size_t tool : tools) {
        text += (text.empty() ? "" : ", ") + std::to_string(library.tools[tool].line);
    }
    return text;
}

// Keeps the candidates for which `is_same` holds, in their order.
std::vector<std::size_t> with_same(const std::vector<std::size_t>& candidates,
                                   const auto& is_same) {
    std::vector<std::size_t> found;
    std::copy_if(candidates.begin(), candidates.end(), std::back_inserter(found), is_same);
    return found;
}

}  // namespace

// Only all-digit numbers lose leading zeros: "007" gives "7" and "000" gives "0". "T7" or "7a" is
// only trimmed, and an empty number stays empty.
std::string matching_number(std::string_view number) {
    number = trim_white_space(number);
    const bool whole = !number.empty() && std::all_of(number.begin(), number.end(),
                                                      [](char c) { return c >= '0' && c <= '9'; });
    if (!whole) {
        return std::string(number);
    }
    const std::size_t first = number.find_first_not_of('0');
    return first == std::string_view::npos ? std::string("0") : std::string(number.substr(first));
}

// The comparison is exact apart from white space at the ends and ( ) against [ ], which
// table_description writes. Case and inner spaces must match.
bool same_description(std::string_view a, std::string_view b) {
    a = trim_white_space(a);
    b = trim_white_space(b);
    const auto bracket = [](char c) { return c == '(' ? '[' : c == ')' ? ']' : c; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(),
                      [&bracket](char x, char y) { return bracket(x) == bracket(y); });
}

// The type is the one infer_tool_type gives, but no type is returned where the result of
// find_guessed_values has its tool_type set.
std::optional<std::string_view> named_tool_type(std::string_view description) {
    tool_row tool;
    tool.desc = description;
    tool_reading reading;
    reading.tool_type = infer_tool_type(description);
    if (find_guessed_values(tool, reading).tool_type) {
        return std::nullopt;
    }
    return reading.tool_type;
}

bool same_measure(std::string_view library_text, double value) {
    const std::optional<double> library_value = parse_number(library_text);
    if (!library_value) {
        return false;
    }
    const double a = *library_value;
    if (a == value) {
        return true;
    }
    if (!std::isfinite(a) || !std::isfinite(value)) {
        return false;
    }
    // The tolerance is relative to the larger value: 6 against 6.000000000001 differ by 1e-12,
    // within 3e-12, so they are the same. NaN is never the same, and an infinity only equals
    // itself.
    return std::fabs(a - value) <= 5e-13 * std::max(std::fabs(a), std::fabs(value));
}

bool same_length(std::string_view library_text, double value, length_unit table_unit,
                 length_unit library_unit) {
    // First the table's value is compared in the library's unit. Failing that, the library's value
    // is compared in the table's unit within half a step. For example, with both in millimetres, 6
    // against 6.0004 differs by 0.0004, within 0.0005, so they are the same; 6.0006 is not.
    if (same_measure(library_text, convert_length(value, table_unit, library_unit))) {
        return true;
    }
    const std::optional<double> library_value = parse_number(library_text);
    if (!library_value || !std::isfinite(*library_value) || !std::isfinite(value)) {
        return false;
    }
    // Half the table's last step, and a little more for the rounding of the
    // conversion and of the decimals themselves.
    const double half_step = table_unit == length_unit::inches ? 0.00005 : 0.0005;
    const double difference =
        std::fabs(convert_length(*library_value, library_unit, table_unit) - value);
    return difference <= half_step * (1 + 1e-9);
}

tool_matches match_tools(const std::vector<table_tool>& table, const exported_library& library,
                         length_unit table_unit) {
    tool_matches matches;
    // Each row starts with no library tool and no reason. A row whose number the library lacks
    // keeps both empty.
    matches.library_tool.resize(table.size());
    matches.left_alone_because.resize(table.size());

    std::unordered_map<std::string, std::vector<std::size_t>> library_by_number;
    for (std::size_t i = 0; i < library.tools.size(); ++i) {
        library_by_number[matching_number(library.tools[i].number)].push_back(i);
    }
    // The table's tools by number, numbers in the order they first appear.
    std::unordered_map<std::string, std::vector<std::size_t>> table_by_number;
    std::vector<std::string> numbers;
    for (std::size_t i = 0; i < table.size(); ++i) {
        // A number is recorded the first time it is seen, so the loop below follows the table's
        // order, which iterating the unordered_map would not.
        std::vector<std::size_t>& same = table_by_number[matching_number(table[i].number)];
        if (same.empty()) {
            numbers.push_back(matching_number(table[i].number));
        }
        same.push_back(i);
    }

    for (const std::string& number : numbers) {
        const std::vector<std::size_t>& in_table = table_by_number[number];
        const auto found = library_by_number.find(number);
        // Rows of such a number get neither a match nor a warning.
        if (found == library_by_number.end()) {
            continue;  // new tools
        }
        const std::vector<std::size_t>& in_library = found->second;
        std::vector<std::string> why_not(in_table.size());
        std::vector<std::optional<std::size_t>> chosen(in_table.size());

        for (const std::size_t tool : in_library) {
            // One library tool of this number in an unknown unit makes every row of the number
            // unsure. If several such tools exist, the last one's line is named.
            if (!library.tools[tool].unit) {
                for (std::string& reason : why_not) {
                    reason = "the library's tool on line " +
                             std::to_string(library.tools[tool].line) + " is in \"" +
                             library.tools[tool].unit_cell + "\", a unit toolbridge does not know";
                }
            }
        }
        // `why_not` is never empty here, because each number came from at least one table row.
        if (why_not.front().empty()) {
            // One row and one tool pair without comparing anything, even if the description and
            // diameter differ.
            if (in_table.size() == 1 && in_library.size() == 1) {
                chosen[0] = in_library[0];
            } else {
                for (std::size_t t = 0; t < in_table.size(); ++t) {
                    const table_tool& tool = table[in_table[t]];
                    std::vector<std::size_t> same = with_same(in_library, [&](std::size_t l) {
                        return same_description(library.tools[l].description, tool.description);
                    });
                    // The diameter is tried only when the description picks out zero tools or
                    // several. Its result replaces the description's, and it too must give exactly
                    // one.
                    if (same.size() != 1) {
                        same = with_same(in_library, [&](std::size_t l) {
                            const library_tool& candidate = library.tools[l];
                            // Every unit is set at this point, since a missing one already filled
                            // `why_not` above and skipped this branch.
                            return same_length(candidate.diameter, tool.diameter.value, table_unit,
                                               *candidate.unit);
                        });
                    }
                    if (same.size() == 1) {
                        chosen[t] = same[0];
                    } else {
                        why_not[t] = "the library holds " + std::to_string(in_library.size()) +
                                     " tools numbered " + tool.number + " (lines " +
                                     lines_of(library, in_library) +
                                     "), and neither the description nor the diameter tells "
                                     "which one this is";
                    }
                }
                // Two table tools that both are one library tool: neither is sure.
                for (std::size_t t = 0; t < in_table.size(); ++t) {
                    // Both orders of each pair are visited, so every row that shares a chosen tool
                    // gets the reason.
                    for (std::size_t u = 0; u < in_table.size(); ++u) {
                        if (t != u && chosen[t] && chosen[t] == chosen[u]) {
                            why_not[t] = "the table holds " + std::to_string(in_table.size()) +
                                         " tools numbered " + table[in_table[t]].number +
                                         ", and more than one of them is the library's tool on "
                                         "line " +
                                         std::to_string(library.tools[*chosen[t]].line);
                        }
                    }
                }
            }
        }

        // A single unsure row blocks its whole number. For example, with two rows numbered 5, one
        // matched and one ambiguous, both are left alone, and the matched one's reason becomes
        // "another tool … is unsure".
        const bool unsure = std::any_of(why_not.begin(), why_not.end(),
                                        [](const std::string& reason) { return !reason.empty(); });
        for (std::size_t t = 0; t < in_table.size(); ++t) {
            const std::size_t at = in_table[t];
            if (!unsure) {
                // When nothing is unsure, every row of this number has a chosen tool, from the
                // one-to-one case or from a unique match.
                matches.library_tool[at] = chosen[t];
                continue;
            }
            const std::string reason = why_not[t].empty()
                                           ? "another tool of the table with this number is unsure"
                                           : why_not[t];
            // The warning is a whole line naming the table line and the tool, in the form the
            // preview lists.
            matches.left_alone_because[at] =
                "warning: table line " + std::to_string(table[at].line) + ": tool " +
                table[at].number + ": " + reason + "; nothing changed for tool number " +
                table[at].number;
        }
    }
    return matches;
}

}  // namespace toolbridge
