#include "conversion/table_report.hpp"

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "conversion/numbers.hpp"
#include "conversion/reading_notes.hpp"
#include "conversion/table_unit.hpp"
#include "conversion/tool_library.hpp"
#include "conversion/tool_table.hpp"

namespace toolbridge {

namespace {

// The widest cutters an inch shop puts in a tool table are face mills and fly
// cutters of 2 to 3 inches, a few of 4; an end mill is rarely over 1 inch. In a
// table written in millimetres nearly every tool is 6 or more (6, 8, 10, 12, 16 mm
// end mills), so a diameter over 4 is far likelier millimetres than a real cutter.
constexpr double largest_likely_inch_diameter = 4.0;
// Millimetre end mills and drills go up to 20 or 25 mm; beyond are face mills, of
// which a table has few.
constexpr double largest_common_millimetre_diameter = 25.0;
// The other way round: a millimetre shop's smallest cutters are engraving tools and
// micro drills under 1 mm, but a table of nothing else is far likelier in inches.
constexpr double smallest_likely_millimetre_table_diameter = 1.0;

std::string_view field(const std::vector<std::string_view>& fields, std::size_t at) {
    return at < fields.size() ? trim_white_space(fields[at]) : std::string_view();
}

// A row a spreadsheet wrote with semicolons between its fields: "5;1/2 EM;3.5;..."
// reads as one field, and so looks like a pocket with a number and nothing else.
bool holds_semicolons(const std::vector<std::string_view>& fields) {
    return fields.size() < tool_row_fields &&
           std::any_of(fields.begin(), fields.end(), [](std::string_view text) {
               return text.find(';') != std::string_view::npos;
           });
}

// A pocket of the machine's carousel with no tool in it: no description, and a
// diameter that is empty or zero. Real exports are full of them.
bool is_empty_pocket(const std::vector<std::string_view>& fields) {
    if (!field(fields, desc_at).empty() || holds_semicolons(fields)) {
        return false;
    }
    const std::string_view diameter = field(fields, diam_at);
    if (diameter.empty()) {
        return true;
    }
    const std::optional<double> value = parse_number(diameter);
    return value && *value == 0;
}

std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    out.append(text);
    out.push_back('"');
    return out;
}

// A number field that did not read: "no Z offset", or `Z offset "3.5in" is not a number`.
std::string unreadable(std::string_view name, std::string_view text) {
    if (text.empty()) {
        return "no " + std::string(name);
    }
    return std::string(name) + " " + quoted(text) + " is not a number";
}

// The table's own headings line, such as the control writes under its title line:
// its Z offset, diameter and spindle speed fields all hold words. A mistyped tool
// has a number in at least one of them.
bool is_column_headings(const std::vector<std::string_view>& fields) {
    if (fields.size() != tool_row_fields) {
        return false;
    }
    for (const std::size_t at : {zoff_at, diam_at, rpm_at}) {
        const std::string_view text = field(fields, at);
        if (text.empty() || parse_number(text)) {
            return false;
        }
    }
    return true;
}

std::string why_left_out(const left_out_row& row) {
    const std::vector<std::string_view>& fields = row.fields;
    switch (row.reason) {
        case left_out_reason::too_few_fields:
            if (fields.empty()) {
                return "blank line";
            }
            if (holds_semicolons(fields)) {
                return "its fields are separated by semicolons, not commas";
            }
            return "only " + std::to_string(fields.size()) + " of a tool row's " +
                   std::to_string(tool_row_fields) + " fields";
        case left_out_reason::diameter_not_a_number:
            return unreadable("diameter", field(fields, diam_at));
        case left_out_reason::diameter_not_above_zero:
            return "diameter " + std::string(field(fields, diam_at)) + " is not above zero";
        case left_out_reason::z_offset_not_a_number:
            return unreadable("Z offset", field(fields, zoff_at));
        case left_out_reason::speed_not_a_number:
            return unreadable("spindle speed", field(fields, rpm_at));
    }
    return {};
}

std::string tool_name(std::string_view number) {
    return number.empty() ? std::string("tool (no number)") : "tool " + std::string(number);
}

// The lists of a report and how long they may grow.
struct report_lists {
    table_report& report;
    std::size_t most_listed;

    void warn(std::size_t line, const std::string& text) const {
        ++report.warning_count;
        if (report.warnings.size() < most_listed) {
            report.warnings.push_back(
                {line, "warning: line " + std::to_string(line) + ": " + text});
        } else {
            ++report.warnings_not_listed;
        }
    }
    bool lists_another_row() const {
        if (report.rows.size() < most_listed) {
            return true;
        }
        ++report.rows_not_listed;
        return false;
    }
};

// The warnings about one tool, in a fixed order: a number another tool already has,
// then what the library gets wrong, the worst first. Each says where its numbers
// come from and what to do.
void warn_about_tool(const report_lists& report, const report_row& row, const tool_row& tool,
                     const tool_reading& reading, length_unit unit,
                     std::unordered_map<std::string, std::size_t>& first_line_of_number) {
    if (!row.number.empty()) {
        const auto [first, is_new] = first_line_of_number.try_emplace(row.number, row.line);
        if (!is_new) {
            report.warn(row.line, "tool number " + row.number + " is also on line " +
                                      std::to_string(first->second) + "; renumber one of them");
        }
    }
    const std::string name = tool_name(row.number);
    if (const std::optional<std::string> misreading =
            find_misreading(row.description, reading.tool_type)) {
        report.warn(row.line, name + ": " + *misreading);
    }
    for (const std::string& near_miss : find_near_misses(row.description, reading.tool_type)) {
        report.warn(row.line, name + ": " + near_miss);
    }
    const double speed = tool.rpm.value;
    if (speed > 0 && speed < library_spindle_speed) {
        report.warn(row.line, name + ": the library's spindle speed " +
                                  std::to_string(library_spindle_speed) +
                                  " rpm is above its maximum " + row.max_rpm +
                                  " (the table's RPM); set the speed in the CAM system "
                                  "before cutting");
    }
    const double diameter = tool.diam.value;
    if (reading.corner_radius > diameter / 2) {
        report.warn(row.line, name + ": corner radius " + row.corner_radius +
                                  " (from the description) is more than half the diameter " +
                                  row.diameter + "; correct the radius in the description");
    }
    if (reading.flute_length > reading.overall_length) {
        const bool no_loc = row.guessed.flute_length;
        const bool no_z_offset = row.guessed.overall_length;
        report.warn(
            row.line,
            name + ": flute length " + row.flute_length +
                (no_loc ? " (three diameters: the description has no loc:)"
                        : " (loc: in the description)") +
                " is longer than the overall length " + row.overall_length +
                (no_z_offset ? " (the flute length plus one inch: the Z offset is not above 0)"
                             : " (the Z offset)") +
                (no_loc ? "; add loc: to its description" : "; correct loc: or the Z offset"));
    }
    if (unit == length_unit::inches && diameter > largest_likely_inch_diameter) {
        report.warn(row.line, name + ": diameter " + row.diameter +
                                  " is larger than any cutter in inches; if the table is in "
                                  "millimetres, convert it as millimetres");
    }
}

// Where the question whether a millimetre table is in inches goes: it is about the
// whole table, and is asked at its first tool, once every diameter is known.
struct inch_question {
    std::size_t line = 0;  // of the first tool; 0 before it
    std::string tool;
    std::size_t warnings_before = 0;  // listed before the first tool's own
    double largest_diameter = 0;
    std::string largest_text;

    void note(const report_row& row, double diameter, const table_report& report) {
        if (line == 0) {
            line = row.line;
            tool = tool_name(row.number);
            warnings_before = report.warnings.size();
        }
        if (diameter > largest_diameter) {
            largest_diameter = diameter;
            largest_text = row.diameter;
        }
    }

    void ask(table_report& report, std::size_t most_listed) const {
        if (line == 0 || largest_diameter >= smallest_likely_millimetre_table_diameter) {
            return;
        }
        ++report.warning_count;
        if (warnings_before >= most_listed) {
            ++report.warnings_not_listed;
            return;
        }
        const auto at = report.warnings.begin() + static_cast<std::ptrdiff_t>(warnings_before);
        report.warnings.insert(
            at, {line, "warning: line " + std::to_string(line) + ": " + tool +
                           ": every diameter is under 1, the largest " + largest_text +
                           ", smaller than nearly any cutter in "
                           "millimetres; if the table is in inches, convert it as inches"});
        if (report.warnings.size() > most_listed) {
            report.warnings.pop_back();
            ++report.warnings_not_listed;
        }
    }
};

std::string counted(std::size_t count, std::string_view one, std::string_view many,
                    std::string_view none) {
    if (count == 0) {
        return std::string(none);
    }
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

}  // namespace

table_report report_table(std::string_view judged_table, std::size_t most_listed,
                          length_unit asked_unit) {
    table_report report;
    const table_unit decided = decide_table_unit(asked_unit, judged_table);
    const length_unit unit = decided.unit;
    report.unit = unit;
    report.unit_from_title = decided.from_title;
    const report_lists lists{report, most_listed};
    if (decided.against_title) {
        lists.warn(1, std::string(millimetres_against_the_title));
    }
    std::unordered_map<std::string, std::size_t> first_line_of_number;
    bool seen_a_tool = false;
    inch_question asks_if_inches;
    report.tool_count = for_each_table_row(
        judged_table,
        [&](const tool_row& tool, std::size_t line) {
            const tool_reading reading = read_tool(tool, unit);
            report_row row;
            row.line = line;
            row.number = tool.num;
            row.description = tool.desc;
            row.is_tool = true;
            row.tool_type = reading.tool_type;
            row.material = reading.material;
            row.flutes = reading.flutes;
            row.flute_length = format_double(reading.flute_length);
            row.corner_radius = format_double(reading.corner_radius);
            row.diameter = format_double(tool.diam.value);
            row.overall_length = format_double(reading.overall_length);
            // As the library has it: a speed of zero or less is no limit, and is empty.
            row.max_rpm = tool.rpm.value > 0 ? format_double(tool.rpm.value) : std::string();
            row.guessed = find_guessed_values(tool, reading);
            seen_a_tool = true;
            const double diameter = tool.diam.value;
            if (diameter > largest_likely_inch_diameter &&
                diameter <= largest_common_millimetre_diameter) {
                ++report.diameters_like_millimetres;
            }
            // A title that says metric leaves no inch reading to suggest.
            if (unit == length_unit::millimeters && !decided.from_title) {
                asks_if_inches.note(row, diameter, report);
            }
            warn_about_tool(lists, row, tool, reading, unit, first_line_of_number);
            if (lists.lists_another_row()) {
                report.rows.push_back(std::move(row));
            }
        },
        [&](const left_out_row& left_out) {
            report_row row;
            row.line = left_out.line;
            row.number = field(left_out.fields, num_at);
            row.description = field(left_out.fields, desc_at);
            if (holds_semicolons(left_out.fields)) {
                // Named as its first field, the tool's number, as for every row.
                row.number = trim_white_space(
                    std::string_view(row.number).substr(0, std::string_view(row.number).find(';')));
            }
            row.empty_pocket = left_out.fields.empty() || is_empty_pocket(left_out.fields);
            ++report.left_out;
            if (row.empty_pocket) {
                ++report.empty_pockets;
                row.left_out = "empty pocket";
            } else if (!seen_a_tool && is_column_headings(left_out.fields)) {
                // Its fields are headings, not a tool's number and description.
                ++report.column_headings;
                row.column_headings = true;
                row.number.clear();
                row.description.clear();
                row.left_out = "column headings";
            } else {
                row.left_out = why_left_out(left_out);
                lists.warn(row.line, tool_name(row.number) + " left out: " + row.left_out +
                                         "; correct the table to convert it");
            }
            if (lists.lists_another_row()) {
                report.rows.push_back(std::move(row));
            }
        });
    asks_if_inches.ask(report, most_listed);
    return report;
}

bool table_looks_metric(const table_report& report) {
    return report.diameters_like_millimetres > report.tool_count / 2;
}

std::string report_summary(const table_report& report) {
    std::string summary =
        counted(report.tool_count, "tool to save", "tools to save", "No tools to save") + "; ";
    if (report.column_headings != 0) {
        summary += counted(report.column_headings, "line of column headings",
                           "lines of column headings", "") +
                   "; ";
    }
    summary += counted(report.empty_pockets, "empty pocket", "empty pockets", "no empty pockets") +
               "; " + counted(report.warning_count, "warning", "warnings", "no warnings");
    if (report.tool_count != 0) {
        if (report.unit == length_unit::inches) {
            summary += "; lengths in inches";
        } else {
            summary += report.unit_from_title
                           ? "; lengths in millimetres, as the table's title says"
                           : "; lengths in millimetres";
        }
    }
    return summary;
}

}  // namespace toolbridge
