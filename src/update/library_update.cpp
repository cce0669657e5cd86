#include "update/library_update.hpp"

#include <algorithm>
#include <charconv>
#include <exception>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "conversion/conversion_error.hpp"
#include "conversion/csv_records.hpp"
#include "conversion/description_rules.hpp"
#include "conversion/numbers.hpp"
#include "conversion/table_unit.hpp"
#include "conversion/tool_library.hpp"
#include "conversion/tool_table.hpp"
#include "update/description_statements.hpp"
#include "update/exported_library.hpp"
#include "update/library_csv.hpp"
#include "update/misplaced_files.hpp"
#include "update/preset_speed_warning.hpp"
#include "update/tool_matching.hpp"

namespace toolbridge {

namespace {

// The keys of the columns --nogui writes, in its order.
const std::vector<std::string>& nogui_keys() {
    static const std::vector<std::string> keys = [] {
        std::string header;
        append_library_header(header);
        const std::vector<csv_record> records = read_csv_records(header);
        std::vector<std::string> found;
        for (const std::string& cell : records.front().fields) {
            found.emplace_back(header_cell_key(cell));
        }
        return found;
    }();
    return keys;
}

tool_row row_of(const table_tool& tool) {
    return {tool.number, tool.description, tool.z_offset, tool.diameter, tool.speed};
}

// The values --nogui writes for a tool of a table in `unit`, in its column order.
std::vector<std::string> nogui_values(const table_tool& tool, library_rendering& memo,
                                      length_unit unit) {
    const tool_row row = row_of(tool);
    std::string bytes(library_row_bound(row), '\0');
    char* const end = write_library_row(bytes.data(), row, memo, unit);
    bytes.resize(static_cast<std::size_t>(end - bytes.data()));
    return read_csv_records(bytes).front().fields;
}

// A number as the library writes numbers: the conversion's shortest digits, and a
// whole number without its ".0" where the library writes them so.
std::string in_number_style(std::string text, const exported_library& library) {
    if (library.whole_numbers_without_point && text.ends_with(".0") &&
        kind_of_value(text) == value_kind::number &&
        text.find_first_of("eE") == std::string::npos) {
        text.resize(text.size() - 2);
    }
    return text;
}

std::string number_text(double value, const exported_library& library) {
    return in_number_style(format_double(value), library);
}

// A number of the table, from its own digits where they are the shortest.
std::string table_number_text(const table_number& number, const exported_library& library) {
    if (!number.shortest) {
        return number_text(number.value, library);
    }
    char digits[max_double_text];
    char* const end = write_decimal_digits(digits, *number.shortest);
    return in_number_style(std::string(digits, end), library);
}

// One column of a tool that takes a new value on each of its rows.
struct planned_change {
    std::size_t column = 0;
    std::string text;
};

struct tool_plan {
    std::vector<planned_change> changes;
    std::vector<field_change> shown;
    std::vector<std::string> warnings;  // about this tool, whether it changes or not
};

// Whether a cell already holds `text`: the same number, or the same words.
bool holds(std::string_view cell, std::string_view text) {
    cell = trim_white_space(cell);
    if (kind_of_value(text) == value_kind::number && kind_of_value(cell) == value_kind::number) {
        return same_measure(cell, *parse_number(text));
    }
    return cell == text;
}

bool is_length(library_column column) {
    switch (column) {
        case library_column::diameter:
        case library_column::overall_length:
        case library_column::flute_length:
        case library_column::body_length:
        case library_column::shoulder_length:
        case library_column::corner_radius:
            return true;
        default:
            return false;
    }
}

class tool_planner {
  public:
    tool_planner(const exported_library& library, length_unit table_unit)
        : library_(library), table_unit_(table_unit) {}

    // What changes in `library_tool` for `tool`: the machine's columns that differ;
    // where the description differs, the columns its rules fill that the new
    // description newly states; a ball's radius with its diameter. And what the
    // update warns about the tool.
    tool_plan plan(const table_tool& tool, const library_tool& in_library) {
        tool_plan plan;
        unit_ = *in_library.unit;
        first_row_cells(in_library);

        // The control writes [ ] for ( ): the same description, not a new one. Without
        // a description column there is no old description to compare with.
        const bool new_description = library_.column(library_column::description) &&
                                     !same_description(tool.description, in_library.description);
        if (new_description) {
            add(plan, library_column::description, tool.description);
        }
        const bool new_diameter =
            !same_length(in_library.diameter, tool.diameter.value, table_unit_, unit_);
        if (new_diameter) {
            add(plan, library_column::diameter, length_text(tool.diameter));
        }
        // A Z offset or a speed of zero or less says nothing: the tool was not
        // measured, or has no limit.
        if (tool.z_offset.value > 0 &&
            !same_length(in_library.overall_length, tool.z_offset.value, table_unit_, unit_)) {
            add(plan, library_column::overall_length, length_text(tool.z_offset));
        }
        if (tool.speed.value > 0 && !same_measure(in_library.maximum_speed, tool.speed.value)) {
            add(plan, library_column::maximum_speed, table_number_text(tool.speed, library_));
        }
        bool ball_newly_stated = false;
        if (new_description) {
            ball_newly_stated = follow_description(plan, tool, in_library);
        }
        // A ball end mill's corner radius is half its diameter by definition, not a
        // setting; the CAM system's own exports leave it empty, and so it stays.
        if ((new_diameter || ball_newly_stated) && type_after(plan, tool) == "ball end mill" &&
            !trim_white_space(old_cell(library_column::corner_radius)).empty()) {
            const std::optional<double> diameter =
                new_diameter ? std::optional(length_value(tool.diameter.value))
                             : parse_number(trim_white_space(in_library.diameter));
            if (diameter) {
                add_if_other(plan, library_column::corner_radius, number_text(*diameter / 2));
            }
        }

        if (new_diameter) {
            const field_change& diameter = *find_shown(plan, library_column::diameter);
            plan.warnings.push_back(warning_about(tool) + "the diameter changes from " +
                                    with_unit(diameter.old_value) + " to " +
                                    with_unit(diameter.new_value) +
                                    "; its presets were set for the old diameter");
        }
        warn_if_flutes_pass_overall_length(plan, tool);
        return plan;
    }

  private:
    // The columns the rules fill, each where the new description states a value that
    // the old one did not state (or stated otherwise): a default never moves what the
    // CAM user set, and neither does a word the old description already had. Returns
    // whether the ball word is newly stated.
    bool follow_description(tool_plan& plan, const table_tool& tool,
                            const library_tool& in_library) {
        const description_statements now = read_statements(tool.description);
        const description_statements before = read_statements(in_library.description);
        const std::optional<std::string_view> type = newly_stated(now.tool_type, before.tool_type);
        if (type && add_if_other(plan, library_column::type, std::string(*type))) {
            // The tip angle is the type's: a drill's is the conversion's, another
            // tool's none.
            add_if_other(plan, library_column::tip_angle,
                         *type == "drill" ? std::to_string(library_drill_tip_angle) : "");
        }
        if (const auto material = newly_stated(now.material, before.material)) {
            add_if_other(plan, library_column::material, std::string(*material));
        }
        if (const auto flutes = newly_stated(now.flutes, before.flutes)) {
            add_if_other(plan, library_column::flutes, std::string(*flutes));
        }
        if (const auto loc = newly_stated(now.flute_length, before.flute_length)) {
            const double length = length_value(*loc);
            const std::string text = number_text(length);
            const std::string old_flute_length = old_cell(library_column::flute_length);
            if (add_if_other(plan, library_column::flute_length, text)) {
                // The body and the shoulder follow where they were the flute length
                // (the conversion made them so), or where the flutes would now pass
                // them; a length the user set longer stays.
                for (const library_column column :
                     {library_column::body_length, library_column::shoulder_length}) {
                    const std::string cell = old_cell(column);
                    const std::optional<double> value = parse_number(trim_white_space(cell));
                    if (value && (holds(cell, old_flute_length) || *value < length)) {
                        add_if_other(plan, column, text);
                    }
                }
            }
        }
        if (const auto radius = newly_stated(now.corner_radius, before.corner_radius);
            radius && type_after(plan, tool) != "ball end mill") {
            add_if_other(plan, library_column::corner_radius, number_text(length_value(*radius)));
        }
        return type == "ball end mill";
    }

    // The tool's type once the update is written: the library's (or its new one), or
    // where the library has no type column, the rules' reading of the description.
    std::string type_after(const tool_plan& plan, const table_tool& tool) const {
        if (!library_.column(library_column::type)) {
            return std::string(infer_tool_type(tool.description));
        }
        return std::string(trim_white_space(cell_after(plan, library_column::type)));
    }

    // A flute length beyond the overall length, where the update makes it so: a tool
    // whose flutes are longer than the tool itself is no tool. Worded as the report
    // words it for a table.
    void warn_if_flutes_pass_overall_length(tool_plan& plan, const table_tool& tool) const {
        const bool new_flutes = find_shown(plan, library_column::flute_length) != nullptr;
        const bool new_overall = find_shown(plan, library_column::overall_length) != nullptr;
        if (!new_flutes && !new_overall) {
            return;
        }
        const std::string flutes = cell_after(plan, library_column::flute_length);
        const std::string overall = cell_after(plan, library_column::overall_length);
        const std::optional<double> flute_length = parse_number(trim_white_space(flutes));
        const std::optional<double> overall_length = parse_number(trim_white_space(overall));
        if (!flute_length || !overall_length || !(*flute_length > *overall_length)) {
            return;
        }
        plan.warnings.push_back(
            warning_about(tool) + "flute length " + with_unit(flutes) +
            (new_flutes ? " (loc: in the description)" : " (the library's)") +
            " is longer than the overall length " + with_unit(overall) +
            (new_overall ? " (the Z offset)" : " (the library's)") + "; correct " +
            (new_flutes ? "loc: in the description" : "the flute length in the CAM system") +
            (new_overall ? " or the Z offset" : " or the overall length in the CAM system"));
    }

    static std::string warning_about(const table_tool& tool) {
        return "warning: table line " + std::to_string(tool.line) + ": tool " + tool.number + ": ";
    }

    std::string with_unit(std::string_view text) const {
        return std::string(trim_white_space(text)) + " " + std::string(unit_symbol(unit_));
    }

    std::string number_text(double value) const { return toolbridge::number_text(value, library_); }

    std::string length_text(const table_number& length) const {
        return unit_ == table_unit_ ? table_number_text(length, library_)
                                    : number_text(convert_length(length.value, table_unit_, unit_));
    }

    double length_value(double length) const { return convert_length(length, table_unit_, unit_); }

    void first_row_cells(const library_tool& in_library) {
        const library_row& row = library_.rows[in_library.first_row];
        library_cursor cursor{library_.text, library_.separator, row.begin, row.line};
        next_library_record(cursor, record_);
    }

    std::string old_cell(library_column which) const {
        const std::optional<std::size_t> column = library_.column(which);
        if (!column || *column >= record_.fields.size()) {
            return {};
        }
        return library_field_value(library_.text, record_.fields[*column], library_.separator);
    }

    const field_change* find_shown(const tool_plan& plan, library_column which) const {
        const std::optional<std::size_t> column = library_.column(which);
        for (std::size_t i = 0; column && i < plan.changes.size(); ++i) {
            if (plan.changes[i].column == *column) {
                return &plan.shown[i];
            }
        }
        return nullptr;
    }

    // The cell as the update leaves it.
    std::string cell_after(const tool_plan& plan, library_column which) const {
        const field_change* change = find_shown(plan, which);
        return change != nullptr ? change->new_value : old_cell(which);
    }

    void add(tool_plan& plan, library_column which, std::string text) {
        const std::optional<std::size_t> column = library_.column(which);
        if (!column) {
            return;
        }
        plan.shown.push_back({std::string(header_cell_label(library_.header_cells[*column])),
                              old_cell(which), text,
                              is_length(which) ? std::string(unit_symbol(unit_)) : ""});
        plan.changes.push_back({*column, std::move(text)});
    }

    // Adds the change where the cell holds another value; whether it did.
    bool add_if_other(tool_plan& plan, library_column which, std::string text) {
        const std::optional<std::size_t> column = library_.column(which);
        if (!column || holds(old_cell(which), text)) {
            return false;
        }
        add(plan, which, std::move(text));
        return true;
    }

    const exported_library& library_;
    length_unit table_unit_;
    length_unit unit_ = length_unit::inches;  // the library tool's
    library_record record_;
};

// Writes one row of a changed tool: its fields as read, but those of `changes` with
// their new text, each written as the field was (quoted or bare) where the new value
// is of the same kind, else as the library writes that kind.
void write_changed_row(std::string& out, const exported_library& library, const library_row& row,
                       const std::vector<planned_change>& changes, library_record& record) {
    library_cursor cursor{library.text, library.separator, row.begin, row.line};
    next_library_record(cursor, record);
    const std::string_view text = library.text;
    // A row that leaves out the last column gets it where that column changes.
    std::size_t width = record.fields.size();
    for (const planned_change& change : changes) {
        width = std::max(width, change.column + 1);
    }
    for (std::size_t i = 0; i < width; ++i) {
        if (i > 0) {
            out.push_back(library.separator);
        }
        const auto change = std::find_if(changes.begin(), changes.end(),
                                         [i](const planned_change& c) { return c.column == i; });
        if (i >= record.fields.size()) {
            if (change != changes.end()) {
                append_library_field(out, change->text, style_for(library, i, change->text),
                                     library.separator);
            }
            continue;
        }
        const library_field& field = record.fields[i];
        if (change == changes.end()) {
            out.append(text, field.begin, field.end - field.begin);
            continue;
        }
        const std::string old_value = library_field_value(text, field, library.separator);
        field_style style = style_for(library, i, change->text);
        if (kind_of_value(old_value) == kind_of_value(change->text)) {
            style.quoted = field.quoted;
        }
        append_library_field(out, change->text, style, library.separator);
    }
    out.append(text, record.content_end, record.end - record.content_end);
}

// The next tool index after the library's whole-number indices.
unsigned long long next_free_index(const exported_library& library) {
    unsigned long long next = 1;
    for (const library_tool& tool : library.tools) {
        const std::string_view index = trim_white_space(tool.index);
        unsigned long long value = 0;
        const auto [end, error] = std::from_chars(index.data(), index.data() + index.size(), value);
        if (error == std::errc() && end == index.data() + index.size() && value >= next) {
            next = value + 1;
        }
    }
    return next;
}

// A new tool's cells: --nogui's values in the library's columns. The table's own
// texts (its number and description, which --nogui copies into several columns) go
// in as they are written, even where they look like numbers: only the numbers
// toolbridge renders take the library's number style.
std::vector<std::string> new_row_cells(const exported_library& library,
                                       const std::vector<std::optional<std::size_t>>& nogui_column,
                                       const std::vector<std::string>& values,
                                       const table_tool& tool, const std::string& index) {
    const std::size_t width = library.header_cells.size();
    std::vector<std::string> cells(width);
    for (std::size_t i = 0; i < width; ++i) {
        if (library.column(library_column::index) == i) {
            cells[i] = index;
        } else if (nogui_column[i]) {
            const std::string& value = values[*nogui_column[i]];
            cells[i] = value == tool.number || value == tool.description
                           ? value
                           : in_number_style(value, library);
        }
    }
    return cells;
}

// A new tool's row, in the library's dialect.
void write_new_row(std::string& out, const exported_library& library,
                   const std::vector<std::string>& cells) {
    const std::size_t width = cells.size();
    const std::size_t written =
        library.rows_leave_out_last_column && width > 0 && cells.back().empty() ? width - 1 : width;
    for (std::size_t i = 0; i < written; ++i) {
        if (i > 0) {
            out.push_back(library.separator);
        }
        append_library_field(out, cells[i], style_for(library, i, cells[i]), library.separator);
    }
    out += library.line_end;
}

// Where each column of the library stands among --nogui's.
std::vector<std::optional<std::size_t>> nogui_columns(const exported_library& library) {
    std::vector<std::optional<std::size_t>> nogui_column(library.header_cells.size());
    const std::vector<std::string>& keys = nogui_keys();
    for (std::size_t i = 0; i < library.header_cells.size(); ++i) {
        const auto found =
            std::find(keys.begin(), keys.end(), header_cell_key(library.header_cells[i]));
        if (found != keys.end()) {
            nogui_column[i] = static_cast<std::size_t>(found - keys.begin());
        }
    }
    return nogui_column;
}

// The warnings for the presets of a tool that run faster than the machine's maximum
// speed, which the table gives; `cells_of_row(r)` gives the cells of the tool's r-th
// preset and its library line (0 for a preset the update adds).
void warn_about_preset_speeds(const exported_library& library, const table_tool& tool,
                              std::size_t rows, const auto& cells_of_row,
                              std::vector<std::string>& warnings) {
    const std::optional<std::size_t> spindle = library.column(library_column::spindle_speed);
    const std::optional<std::size_t> ramp = library.column(library_column::ramp_spindle_speed);
    if (!(tool.speed.value > 0) || (!spindle && !ramp)) {
        return;
    }
    const bool library_keeps_maximum = library.column(library_column::maximum_speed).has_value();
    for (std::size_t r = 0; r < rows; ++r) {
        const auto row = cells_of_row(r);
        const std::vector<std::string>& cells = row.first;
        const auto cell = [&cells](std::optional<std::size_t> column) {
            return column && *column < cells.size() ? std::string_view(cells[*column])
                                                    : std::string_view();
        };
        const preset_speeds preset{tool.number,
                                   tool.line,
                                   trim_white_space(cell(library.column(library_column::preset))),
                                   row.second,
                                   cell(spindle),
                                   cell(ramp)};
        if (std::optional<std::string> warning =
                preset_speed_warning(preset, tool.speed.value, library_keeps_maximum)) {
            warnings.push_back(std::move(*warning));
        }
    }
}

updated_library update(std::string_view table_text, std::string_view library_text,
                       std::string_view table_name, std::string_view library_name,
                       const update_options& options) {
    check_update_files(table_text, library_text, table_name, library_name);
    judge_table(table_text, table_name, 0, options.outside_code_page);
    const exported_library library =
        read_exported_library(library_text, library_name, options.outside_code_page);

    std::vector<table_tool> table;
    for_each_table_row(
        table_text,
        [&table](const tool_row& row, std::size_t line) {
            table.push_back(
                {line, std::string(row.num), std::string(row.desc), row.zoff, row.diam, row.rpm});
        },
        [](const left_out_row&) {});

    const tool_matches matches = match_tools(table, library, options.table_unit);
    updated_library result;
    update_preview& preview = result.preview;

    // What happens to each tool, in table order.
    std::vector<std::optional<tool_plan>> plans(library.tools.size());
    std::vector<bool> matched(library.tools.size());
    std::vector<std::vector<std::string>> added;  // the new tools' cells
    std::vector<std::optional<std::size_t>> nogui_column;
    const auto memo = std::make_unique<library_rendering>();
    unsigned long long next_index = next_free_index(library);
    tool_planner planner(library, options.table_unit);
    library_record preset_record;
    for (std::size_t t = 0; t < table.size(); ++t) {
        const table_tool& tool = table[t];
        if (!matches.left_alone_because[t].empty()) {
            preview.warnings.push_back(matches.left_alone_because[t]);
            continue;
        }
        if (!matches.library_tool[t] && !library.column(library_column::unit) &&
            options.table_unit != length_unit::inches) {
            // A library that cannot say a tool's unit has every tool in inches; a new
            // tool written in the table's millimetres would be read as inches.
            preview.warnings.push_back("warning: table line " + std::to_string(tool.line) +
                                       ": tool " + tool.number +
                                       ": the library has no tool_unit column, so its tools are "
                                       "in inches; a tool of a table in millimetres is not added");
            continue;
        }
        // A text the library's CSV cannot hold would read back as another text: the
        // next update would see another tool, or no library at all.
        const bool writes_texts =
            !matches.library_tool[t] ||
            (library.column(library_column::description) &&
             !same_description(tool.description,
                               library.tools[*matches.library_tool[t]].description));
        if (writes_texts &&
            (!library_can_hold(tool.description, library.separator) ||
             (!matches.library_tool[t] && !library_can_hold(tool.number, library.separator)))) {
            preview.warnings.push_back(
                "warning: table line " + std::to_string(tool.line) + ": tool " + tool.number +
                ": its number or description holds a backslash and a quote before a separator "
                "or a line break, which the library's CSV cannot hold; nothing changed for it");
            continue;
        }
        if (!matches.library_tool[t]) {
            if (nogui_column.empty()) {
                nogui_column = nogui_columns(library);
            }
            added.push_back(new_row_cells(library, nogui_column,
                                          nogui_values(tool, *memo, options.table_unit), tool,
                                          std::to_string(next_index++)));
            warn_about_preset_speeds(
                library, tool, 1,
                [&](std::size_t) {
                    return std::pair<const std::vector<std::string>&, std::size_t>(added.back(), 0);
                },
                preview.warnings);
            preview.tools.push_back(
                {tool_outcome::added, tool.number, tool.description, tool.line, 0, {}});
            ++preview.added;
            continue;
        }
        const std::size_t l = *matches.library_tool[t];
        const library_tool& in_library = library.tools[l];
        matched[l] = true;
        tool_plan plan = planner.plan(tool, in_library);
        preview.warnings.insert(preview.warnings.end(), plan.warnings.begin(), plan.warnings.end());
        std::vector<std::string> cells;
        warn_about_preset_speeds(
            library, tool, in_library.row_count,
            [&](std::size_t r) {
                const library_row& row = library.rows[in_library.first_row + r];
                library_cursor cursor{library.text, library.separator, row.begin, row.line};
                next_library_record(cursor, preset_record);
                cells.clear();
                for (const library_field& field : preset_record.fields) {
                    cells.push_back(library_field_value(library.text, field, library.separator));
                }
                return std::pair<const std::vector<std::string>&, std::size_t>(cells, row.line);
            },
            preview.warnings);
        if (plan.changes.empty()) {
            preview.tools.push_back({tool_outcome::unchanged,
                                     tool.number,
                                     tool.description,
                                     tool.line,
                                     in_library.line,
                                     {}});
            ++preview.unchanged;
            continue;
        }
        preview.tools.push_back({tool_outcome::changed, tool.number, tool.description, tool.line,
                                 in_library.line, plan.shown});
        ++preview.changed;
        plans[l] = std::move(plan);
    }
    for (std::size_t l = 0; l < library.tools.size(); ++l) {
        if (!matched[l]) {
            const library_tool& tool = library.tools[l];
            preview.tools.push_back(
                {tool_outcome::only_in_library, tool.number, tool.description, 0, tool.line, {}});
            ++preview.only_in_library;
        }
    }

    // The library as read, but the rows of changed tools written anew, and the new
    // tools after the last row.
    std::string& out = result.bytes;
    out.reserve(library_text.size() +
                added.size() *
                    (library_text.size() / std::max<std::size_t>(library.rows.size(), 1) + 256));
    std::size_t copied_to = 0;
    library_record record;
    for (std::size_t l = 0; l < library.tools.size(); ++l) {
        if (!plans[l]) {
            continue;
        }
        const library_tool& tool = library.tools[l];
        for (std::size_t r = tool.first_row; r < tool.first_row + tool.row_count; ++r) {
            const library_row& row = library.rows[r];
            out.append(library_text, copied_to, row.begin - copied_to);
            write_changed_row(out, library, row, plans[l]->changes, record);
            copied_to = row.end;
        }
    }
    out.append(library_text, copied_to);
    if (!added.empty()) {
        if (!out.empty() && out.back() != '\n' && out.back() != '\r') {
            out += library.line_end;
        }
        for (const std::vector<std::string>& cells : added) {
            write_new_row(out, library, cells);
        }
    }
    return result;
}

}  // namespace

updated_library update_library_text(std::string_view table_text, std::string_view library_text,
                                    std::string_view table_name, std::string_view library_name,
                                    const update_options& options) {
    try {
        const table_unit decided = decide_table_unit(options.table_unit, table_text);
        update_options read_in = options;
        read_in.table_unit = decided.unit;
        updated_library result =
            update(table_text, library_text, table_name, library_name, read_in);
        if (decided.against_title) {
            result.preview.warnings.insert(
                result.preview.warnings.begin(),
                "warning: table line 1: " + std::string(millimetres_against_the_title));
        }
        return result;
    } catch (...) {
        throw_as_conversion_error(std::current_exception(), library_name);
    }
}

}  // namespace toolbridge
