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
#include "conversion/numbers.hpp"
#include "conversion/tool_library.hpp"
#include "conversion/tool_table.hpp"
#include "update/exported_library.hpp"
#include "update/library_csv.hpp"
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
    std::optional<field_change> diameter;  // a new diameter, which the presets were not set for
};

// Whether a cell already holds `text`: the same number, or the same words.
bool holds(std::string_view cell, std::string_view text) {
    cell = trim_white_space(cell);
    if (kind_of_value(text) == value_kind::number && kind_of_value(cell) == value_kind::number) {
        return same_measure(cell, *parse_number(text));
    }
    return cell == text;
}

class tool_planner {
  public:
    tool_planner(const exported_library& library, length_unit table_unit)
        : library_(library), table_unit_(table_unit) {}

    // What changes in `library_tool` for `tool`: the machine's columns that differ,
    // and where the description differs, the columns its rules fill.
    tool_plan plan(const table_tool& tool, const library_tool& in_library) {
        tool_plan plan;
        const length_unit unit = *in_library.unit;
        const auto length_text = [&](const table_number& length) {
            return unit == table_unit_
                       ? table_number_text(length, library_)
                       : number_text(convert_length(length.value, table_unit_, unit), library_);
        };
        const auto length_value = [&](double length) {
            return convert_length(length, table_unit_, unit);
        };
        first_row_cells(in_library);

        // The control writes [ ] for ( ): the same description, not a new one.
        const bool new_description = !same_description(tool.description, in_library.description);
        if (new_description) {
            add(plan, library_column::description, tool.description);
        }
        if (!same_length(in_library.diameter, tool.diameter.value, table_unit_, unit)) {
            add(plan, library_column::diameter, length_text(tool.diameter));
        }
        // A Z offset or a speed of zero or less says nothing: the tool was not
        // measured, or has no limit.
        if (tool.z_offset.value > 0 &&
            !same_length(in_library.overall_length, tool.z_offset.value, table_unit_, unit)) {
            add(plan, library_column::overall_length, length_text(tool.z_offset));
        }
        if (tool.speed.value > 0 && !same_measure(in_library.maximum_speed, tool.speed.value)) {
            add(plan, library_column::maximum_speed, table_number_text(tool.speed, library_));
        }
        if (new_description) {
            const tool_reading reading = read_tool(row_of(tool), table_unit_);
            const std::string flute_length =
                number_text(length_value(reading.flute_length), library_);
            add_if_other(plan, library_column::type, std::string(reading.tool_type));
            add_if_other(plan, library_column::material, std::string(reading.material));
            add_if_other(plan, library_column::flutes, std::string(reading.flutes));
            add_if_other(plan, library_column::flute_length, flute_length);
            add_if_other(plan, library_column::body_length, flute_length);
            add_if_other(plan, library_column::shoulder_length, flute_length);
            add_if_other(plan, library_column::corner_radius,
                         number_text(length_value(reading.corner_radius), library_));
            add_if_other(plan, library_column::tip_angle,
                         reading.tool_type == "drill" ? "118" : "");
        }
        return plan;
    }

  private:
    void first_row_cells(const library_tool& in_library) {
        const library_row& row = library_.rows[in_library.first_row];
        library_cursor cursor{library_.text, library_.separator, row.begin, row.line};
        next_library_record(cursor, record_);
    }

    std::string old_cell(std::size_t column) const {
        if (column >= record_.fields.size()) {
            return {};
        }
        return library_field_value(library_.text, record_.fields[column], library_.separator);
    }

    void add(tool_plan& plan, library_column which, std::string text) {
        const std::optional<std::size_t> column = library_.column(which);
        if (!column) {
            return;
        }
        plan.shown.push_back({std::string(header_cell_label(library_.header_cells[*column])),
                              old_cell(*column), text});
        if (which == library_column::diameter) {
            plan.diameter = plan.shown.back();
        }
        plan.changes.push_back({*column, std::move(text)});
    }

    void add_if_other(tool_plan& plan, library_column which, std::string text) {
        const std::optional<std::size_t> column = library_.column(which);
        if (column && !holds(old_cell(*column), text)) {
            add(plan, which, std::move(text));
        }
    }

    const exported_library& library_;
    length_unit table_unit_;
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
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        const library_field& field = record.fields[i];
        if (i > 0) {
            out.push_back(library.separator);
        }
        const auto change = std::find_if(changes.begin(), changes.end(),
                                         [i](const planned_change& c) { return c.column == i; });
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

// A new tool's row: --nogui's values in the library's columns, in its dialect. The
// table's own texts (its number and description, which --nogui copies into several
// columns) go in as they are written, even where they look like numbers: only the
// numbers toolbridge renders take the library's number style.
void write_new_row(std::string& out, const exported_library& library,
                   const std::vector<std::optional<std::size_t>>& nogui_column,
                   const std::vector<std::string>& values, const table_tool& tool,
                   const std::string& index) {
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

updated_library update(std::string_view table_text, std::string_view library_text,
                       std::string_view table_name, std::string_view library_name,
                       const update_options& options) {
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
    std::vector<std::size_t> added;
    tool_planner planner(library, options.table_unit);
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
        if (!matches.library_tool[t]) {
            added.push_back(t);
            preview.tools.push_back(
                {tool_outcome::added, tool.number, tool.description, tool.line, 0, {}});
            ++preview.added;
            continue;
        }
        const std::size_t l = *matches.library_tool[t];
        const library_tool& in_library = library.tools[l];
        matched[l] = true;
        tool_plan plan = planner.plan(tool, in_library);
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
        if (plan.diameter) {
            preview.warnings.push_back(
                "warning: table line " + std::to_string(tool.line) + ": tool " + tool.number +
                ": the diameter changes from " + plan.diameter->old_value + " to " +
                plan.diameter->new_value + "; its presets were set for the old diameter");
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
        std::vector<std::optional<std::size_t>> nogui_column(library.header_cells.size());
        const std::vector<std::string>& keys = nogui_keys();
        for (std::size_t i = 0; i < library.header_cells.size(); ++i) {
            const auto found =
                std::find(keys.begin(), keys.end(), header_cell_key(library.header_cells[i]));
            if (found != keys.end()) {
                nogui_column[i] = static_cast<std::size_t>(found - keys.begin());
            }
        }
        const auto memo = std::make_unique<library_rendering>();
        unsigned long long index = next_free_index(library);
        for (const std::size_t t : added) {
            write_new_row(out, library, nogui_column,
                          nogui_values(table[t], *memo, options.table_unit), table[t],
                          std::to_string(index++));
        }
    }
    return result;
}

}  // namespace

updated_library update_library_text(std::string_view table_text, std::string_view library_text,
                                    std::string_view table_name, std::string_view library_name,
                                    const update_options& options) {
    try {
        return update(table_text, library_text, table_name, library_name, options);
    } catch (...) {
        throw_as_conversion_error(std::current_exception(), library_name);
    }
}

}  // namespace toolbridge
