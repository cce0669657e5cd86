/*
 * Writes a CAM library's tools into the control's exported tool table, leaving every byte outside
 * the rows it changes as it was, and records each pocket's outcome, counts and warnings in a
 * preview. table_update::run indexes the table's rows by number, sorts library tools into writable
 * ones by number and refused ones, adds rows for numbers the table lacks, writes into rows whose
 * numbers it has, then warns about new and absent numbers. Entries are gathered with the table
 * offset they stand at and stable-sorted into table order. bytes() then copies the table text,
 * splicing in replaced and inserted rows at their offsets.
 */
#include "update/table_update.hpp"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "conversion/conversion_error.hpp"
#include "conversion/description_rules.hpp"
#include "conversion/numbers.hpp"
#include "update/exported_library.hpp"
#include "update/length_conversion.hpp"
#include "update/machine_table.hpp"
#include "update/made_description.hpp"
#include "update/table_writing.hpp"
#include "update/tool_matching.hpp"

namespace toolbridge {

namespace {

// The control's table holds tool numbers 1 to 1000, and keeps 99 for its probe.
constexpr std::size_t highest_tool_number = 1000;
constexpr std::string_view probe_number = "99";

std::string quoted(std::string_view text) {
    return "\"" + std::string(text) + "\"";
}

std::string unit_name(length_unit unit) {
    return unit == length_unit::inches ? "inches" : "millimetres";
}

std::string line_list(const std::vector<std::size_t>& lines) {
    std::string text;
    for (const std::size_t line : lines) {
        text += (text.empty() ? "" : ", ") + std::to_string(line);
    }
    return text;
}

// Tool numbers as ranges: "2-5, 7, 900-1000".
std::string number_ranges(const std::vector<std::size_t>& numbers) {
    std::string text;
    // Walks runs of consecutive values: for {2, 3, 4, 5, 7}, j stops at index 3, giving "2-5",
    // then "7". The input must be ascending for runs to be found; a lone number prints without a
    // dash.
    for (std::size_t i = 0; i < numbers.size();) {
        std::size_t j = i;
        while (j + 1 < numbers.size() && numbers[j + 1] == numbers[j] + 1) {
            ++j;
        }
        text += (text.empty() ? "" : ", ") + std::to_string(numbers[i]);
        if (j > i) {
            text += "-" + std::to_string(numbers[j]);
        }
        i = j + 1;
    }
    return text;
}

// A tool number the table can hold: its digits as matching_number gives them.
std::optional<std::size_t> tool_number_value(std::string_view digits) {
    // Four digits are enough for 1000; longer or empty strings are refused before conversion, so
    // stoul only ever sees at most four digits.
    if (digits.empty() || digits.size() > 4) {
        return std::nullopt;
    }
    return static_cast<std::size_t>(std::stoul(std::string(digits)));
}

// Whether one tool number comes before another: by value, however long.
bool number_before(const std::string& a, const std::string& b) {
    // Assumes digit strings without leading zeros: a shorter string is the smaller number ("99"
    // before "100"), and strings of one length compare as text ("12" before "13").
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

// Why a library tool cannot go into any table, or nothing.
std::optional<std::string> why_not_writable(const library_tool& tool) {
    // The checks run in order (number, range, probe, unit, diameter) and the first that fails is
    // the only reason given.
    const std::string_view number = trim_white_space(tool.number);
    if (number.empty()) {
        return std::string("it has no tool number; give it one from 1 to 1000 in the CAM system");
    }
    const std::string digits = matching_number(number);
    const std::optional<std::size_t> value =
        is_whole_number(number) ? tool_number_value(digits) : std::nullopt;
    // Text that is not all digits, more than four digits, zero or above 1000 all get the same
    // message, e.g. "12A" or "1500".
    if (!value || *value == 0 || *value > highest_tool_number) {
        return "the control's table holds tool numbers 1 to 1000, not " + std::string(number) +
               "; renumber it in the CAM system";
    }
    if (digits == probe_number) {
        return std::string(
            "the control keeps tool number 99 for its probe; renumber it in the CAM system");
    }
    // A known unit and a diameter above 0 are required here because diameter_of later dereferences
    // both without checking.
    if (!tool.unit) {
        return "its unit " + quoted(tool.unit_cell) +
               " is not one toolbridge knows; set inches or millimeters in the CAM system";
    }
    if (!parse_positive_number(tool.diameter)) {
        return "its diameter " + quoted(tool.diameter) +
               " is not a number above 0; set its diameter in the CAM system";
    }
    return std::nullopt;
}

// Why a row cannot be read, in the words of the conversion's report.
std::string why_unreadable(const machine_row& row, std::size_t columns) {
    // Too few fields is reported first, since the checks below index the fields by column
    // position.
    if (row.fields.size() < columns) {
        return "only " + std::to_string(row.fields.size()) + " of the table's " +
               std::to_string(columns) + " fields";
    }
    for (const auto& [column, name] :
         {std::pair{diameter_column, "diameter"}, std::pair{z_offset_column, "Z offset"},
          std::pair{max_rpm_column, "Max RPM"}}) {
        // column < columns skips Max RPM in a four-column table; the diameter is checked before
        // the Z offset, so the message names the first bad one in that order.
        if (column < columns && !parse_number(row.fields[column])) {
            return std::string(name) + " " + quoted(row.fields[column]) + " is not a number";
        }
    }
    return {};
}

// An entry of the preview and where it stands in the new table.
struct placed_entry {
    std::size_t offset = 0;  // the byte of the table before which it is written
    pocket_in_preview entry;
};

// New rows to write before a byte of the table.
struct inserted_row {
    std::size_t offset = 0;
    std::string bytes;
};

// Holds one update's state. The table, library and preview are borrowed and must outlive it; run()
// must be called before bytes(), which reads what run() left in replaced_ and inserted_.
class table_update {
  public:
    table_update(const machine_table& table, const exported_library& library,
                 table_update_preview& preview)
        : table_(table), library_(library), preview_(preview), replaced_(table.rows.size()) {}

    void run();
    std::string bytes() const;

  private:
    void judge_library_tools();
    void write_into_numbers_of_the_table();
    void add_numbers_the_table_lacks();
    void warn_about_new_and_missing_numbers();

    void write_into_row(std::size_t row, std::size_t tool);
    void fill_empty_pocket(std::size_t row, std::size_t tool);
    std::optional<std::size_t> tool_meant(std::size_t row, const std::vector<std::size_t>& tools);

    std::string description_for(const library_tool& tool) const;
    double diameter_of(const library_tool& tool) const;
    double maximum_speed_of(const library_tool& tool) const;
    void warn_about_lengths_in(const library_tool& tool, std::size_t line);

    void place(std::size_t offset, pocket_outcome outcome, std::string number,
               std::string description, std::size_t table_line, std::size_t library_line,
               std::vector<field_change> changes = {});
    void not_written(std::size_t offset, const std::vector<std::size_t>& tools,
                     std::size_t table_line);
    void warn(std::string text) { preview_.warnings.push_back("warning: " + std::move(text)); }

    const machine_table& table_;
    const exported_library& library_;
    table_update_preview& preview_;
    length_unit unit() const { return table_.unit; }

    // The library's tools that can be written, by tool number.
    std::map<std::string, std::vector<std::size_t>, decltype(&number_before)> writable_{
        &number_before};
    // Every row index for each number, in table order; a number on more than one row is never
    // written over.
    std::unordered_map<std::string, std::vector<std::size_t>> rows_by_number_;
    // Sized to the table's rows in the constructor; a set entry is the bytes that stand in for
    // that row, its own line end included.
    std::vector<std::optional<std::string>> replaced_;  // per row of the table
    // New rows for numbers the table lacks, each with the offset it is written before.
    std::vector<inserted_row> inserted_;
    std::vector<placed_entry> entries_;
    std::vector<std::size_t> unplaced_not_written_;  // library tools, in library order
    // Numbers whose rows are added or filled, for the Z offset warning and for counting them as
    // present.
    std::vector<std::string> new_numbers_;
};

void table_update::run() {
    for (std::size_t r = 0; r < table_.rows.size(); ++r) {
        rows_by_number_[table_.rows[r].number].push_back(r);
    }
    // Judging comes first because both writing steps look tools up in writable_.
    judge_library_tools();
    // The rows added before a row of the table come before its entry: they are placed
    // first, and the entries keep their order where they stand at the same place.
    add_numbers_the_table_lacks();
    write_into_numbers_of_the_table();
    // Runs last so that new_numbers_ holds every added and filled number.
    warn_about_new_and_missing_numbers();

    // Several entries can share one offset (a new row placed before a row, or a row's not-written
    // tools), and stable_sort keeps the order they were placed in.
    std::stable_sort(
        entries_.begin(), entries_.end(),
        [](const placed_entry& a, const placed_entry& b) { return a.offset < b.offset; });
    for (placed_entry& placed : entries_) {
        preview_.tools.push_back(std::move(placed.entry));
    }
    for (const std::size_t t : unplaced_not_written_) {
        const library_tool& tool = library_.tools[t];
        preview_.tools.push_back(
            {pocket_outcome::not_written, tool.number, tool.description, 0, tool.line, {}});
        ++preview_.not_written;
    }
}

void table_update::judge_library_tools() {
    for (std::size_t t = 0; t < library_.tools.size(); ++t) {
        const library_tool& tool = library_.tools[t];
        if (const std::optional<std::string> why = why_not_writable(tool)) {
            warn("library line " + std::to_string(tool.line) + ": tool " +
                 (tool.number.empty() ? quoted(tool.description) : tool.number) +
                 " is not written: " + *why);
            unplaced_not_written_.push_back(t);
            continue;
        }
        // Keyed by matching_number, the form in which both writing steps look up table row
        // numbers.
        writable_[matching_number(tool.number)].push_back(t);
    }
}

void table_update::write_into_numbers_of_the_table() {
    for (std::size_t r = 0; r < table_.rows.size(); ++r) {
        const machine_row& row = table_.rows[r];
        const std::vector<std::size_t>& same_number = rows_by_number_[row.number];
        // Only the first row of a repeated number acts, so its warning and not-written entries
        // appear once, at that row.
        if (same_number.front() != r) {
            continue;  // the number's first row stands for it
        }
        const auto found = writable_.find(row.number);
        if (found == writable_.end()) {
            place(row.begin, pocket_outcome::unchanged, row.number, row.description, row.line, 0);
            continue;
        }
        const std::vector<std::size_t>& tools = found->second;
        // A repeated number is refused before readability is looked at, so none of its rows is
        // written over.
        if (same_number.size() > 1) {
            std::vector<std::size_t> lines;
            for (const std::size_t s : same_number) {
                lines.push_back(table_.rows[s].line);
            }
            warn("table lines " + line_list(lines) + ": tool number " + row.number + " is on " +
                 std::to_string(same_number.size()) +
                 " rows, so none of them is written over and " +
                 (tools.size() == 1 ? "the library's tool " + row.number + " is not written"
                                    : "the library's " + std::to_string(tools.size()) +
                                          " tools numbered " + row.number + " are not written") +
                 "; leave one row for tool " + row.number + " in the table");
            not_written(row.begin, tools, row.line);
            continue;
        }
        // An unreadable row is never written over, since what it holds cannot be compared with the
        // tool.
        if (!row.readable) {
            warn("table line " + std::to_string(row.line) + ": tool " + row.number +
                 ": the row cannot be read (" + why_unreadable(row, table_.columns) +
                 "), so it stays as it is and the library's tool " + row.number +
                 " is not written; export the table from the control again");
            not_written(row.begin, tools, row.line);
            continue;
        }
        // When tool_meant returns nothing it has already warned and placed the not-written entries
        // at this row.
        if (const std::optional<std::size_t> tool = tool_meant(r, tools)) {
            write_into_row(r, *tool);
        }
    }
}

// The one library tool of the row's number meant for it: the only one, or among
// several (CAM libraries number many tools alike) the only one with the row's
// description. Never a guess: otherwise none, with a warning.
std::optional<std::size_t> table_update::tool_meant(std::size_t r,
                                                    const std::vector<std::size_t>& tools) {
    // A single tool is returned without a description check; write_into_row compares it with the
    // row.
    if (tools.size() == 1) {
        return tools.front();
    }
    const machine_row& row = table_.rows[r];
    std::vector<std::size_t> same;
    std::vector<std::size_t> lines;
    for (const std::size_t t : tools) {
        const library_tool& tool = library_.tools[t];
        lines.push_back(tool.line);
        // An empty description on either side never counts as a match, so tools without
        // descriptions cannot be told apart by a row without one.
        if (!row.description.empty() && !tool.description.empty() &&
            same_description(tool.description, row.description)) {
            same.push_back(t);
        }
    }
    const std::string holds = "table line " + std::to_string(row.line) + ": tool " + row.number +
                              ": the library holds " + std::to_string(tools.size()) +
                              " tools numbered " + row.number + " (lines " + line_list(lines) + ")";
    if (same.size() == 1) {
        std::vector<std::size_t> others;
        std::copy_if(tools.begin(), tools.end(), std::back_inserter(others),
                     [&same](std::size_t t) { return t != same.front(); });
        warn(holds + ", and only the one on line " +
             std::to_string(library_.tools[same.front()].line) +
             " has the table's description; the others are not written: give each tool its own "
             "number in the CAM system");
        for (const std::size_t t : others) {
            const library_tool& tool = library_.tools[t];
            place(row.begin, pocket_outcome::not_written, row.number, tool.description, 0,
                  tool.line);
        }
        return same.front();
    }
    // Zero or several matches: none is chosen, and every tool of the number is placed as not
    // written.
    warn(holds +
         (row.description.empty()
              ? ", and the table's pocket has no description to tell them "
                "apart by"
              : ", and " + std::string(same.empty() ? "none" : "more than one") +
                    " of them has the table's description " + quoted(row.description)) +
         "; none is written: give each tool its own number in the CAM system");
    not_written(row.begin, tools, row.line);
    return std::nullopt;
}

void table_update::write_into_row(std::size_t r, std::size_t t) {
    const machine_row& row = table_.rows[r];
    const library_tool& tool = library_.tools[t];
    // An empty pocket takes the tool whole, with no comparison to the row's old values.
    if (row.empty_pocket) {
        fill_empty_pocket(r, t);
        return;
    }
    const bool same_text =
        tool.description.empty() || same_description(tool.description, row.description);
    const bool same_diameter = same_length(tool.diameter, row.diameter.value, unit(), *tool.unit);
    if (same_text && same_diameter) {
        place(row.begin, pocket_outcome::unchanged, row.number, row.description, row.line,
              tool.line);
        return;
    }
    const std::optional<std::string_view> library_kind =
        tool.description.empty() ? std::nullopt : named_tool_type(tool.description);
    const std::optional<std::string_view> machine_kind = named_tool_type(row.description);
    // other_kind holds only when both descriptions name a known tool type and the types differ,
    // e.g. "drill" against "end mill".
    const bool other_kind = library_kind && machine_kind && *library_kind != *machine_kind;
    // Both text and diameter differing, or kinds differing even where one agrees, is a conflict:
    // the row stays as it is, because it cannot be taken for the same tool.
    if ((!same_text && !same_diameter) || other_kind) {
        const std::string diameter = std::string(trim_white_space(row.fields[diameter_column]));
        warn("table line " + std::to_string(row.line) + ": tool " + row.number + ": pocket " +
             row.number + " holds " + quoted(row.description) + " (diameter " + diameter +
             "), and the library's tool on line " + std::to_string(tool.line) + " is " +
             quoted(tool.description) + " (diameter " +
             table_length_text(diameter_of(tool), unit()) + ")" +
             (other_kind
                  ? ": a " + std::string(*library_kind) + ", not a " + std::string(*machine_kind)
                  : "") +
             "; the row stays as it is: to put the library's tool there, empty pocket " +
             row.number +
             " on the control and export the table again; to keep the machine's, renumber the "
             "library's tool in the CAM system");
        place(row.begin, pocket_outcome::conflict, row.number, row.description, row.line,
              tool.line);
        return;
    }

    // Cells start from the row's fields as read, so the Z offset, wears and any cell not changed
    // below are written back unchanged.
    std::vector<std::string> cells = row.fields;
    std::vector<field_change> changes;
    std::string description = row.description;
    if (!same_text) {
        description = table_description(tool.description);
        changes.push_back({"Description", row.description, description});
        cells[description_column] = description;
        warn_about_lengths_in(tool, row.line);
    }
    // A new diameter keeps the old Z offset and wears, so the warning tells the user to measure
    // again; a four-column table has no diameter wear to mention.
    if (!same_diameter) {
        const std::string old_diameter(trim_white_space(row.fields[diameter_column]));
        const std::string new_diameter = table_length_text(diameter_of(tool), unit());
        changes.push_back(
            {"Diameter", old_diameter, new_diameter, std::string(unit_symbol(unit()))});
        cells[diameter_column] = new_diameter;
        warn("table line " + std::to_string(row.line) + ": tool " + row.number +
             ": the diameter changes from " + old_diameter + " to " + new_diameter +
             (table_.columns > diameter_wear_column
                  ? ", and its Z offset and diameter wear were kept"
                  : ", and its Z offset was kept") +
             ": measure the tool again if it is another cutter");
    }
    // A Max RPM of 0 sets no limit; the library's maximum is one.
    if (table_.columns > max_rpm_column && row.max_rpm.value == 0 && maximum_speed_of(tool) > 0) {
        // Max RPM is filled only where the row's is 0 and the library gives a maximum; a non-zero
        // limit already on the machine stays.
        const std::string speed = table_speed_text(maximum_speed_of(tool));
        changes.push_back(
            {"Max RPM", std::string(trim_white_space(row.fields[max_rpm_column])), speed});
        cells[max_rpm_column] = speed;
    }
    std::string bytes;
    // The rewritten row keeps its own line end, the bytes between content_end and end.
    append_table_row(bytes, cells, table_.text.substr(row.content_end, row.end - row.content_end));
    replaced_[r] = std::move(bytes);
    place(row.begin, pocket_outcome::changed, row.number, description, row.line, tool.line,
          std::move(changes));
}

void table_update::fill_empty_pocket(std::size_t r, std::size_t t) {
    const machine_row& row = table_.rows[r];
    const library_tool& tool = library_.tools[t];
    const std::string description = description_for(tool);
    const double speed = maximum_speed_of(tool);
    // The number cell stays as the table wrote it; Z offset, both wears and Max RPM are written
    // fresh, and Max RPM is 0 when the library gives none.
    std::vector<std::string> cells = {row.fields[number_column], description,
                                      table_length_text(0, unit()),
                                      table_length_text(diameter_of(tool), unit())};
    if (table_.columns > max_rpm_column) {
        cells.insert(cells.end(), {table_length_text(0, unit()), table_length_text(0, unit()),
                                   table_speed_text(speed)});
    }
    std::vector<field_change> changes = {
        {"Description", row.description, description},
        {"Diameter", std::string(trim_white_space(row.fields[diameter_column])),
         cells[diameter_column], std::string(unit_symbol(unit()))}};
    // Max RPM enters the changes only when the library gives a maximum; otherwise a 0 is written
    // without being listed.
    if (table_.columns > max_rpm_column && speed > 0) {
        changes.push_back({"Max RPM", std::string(trim_white_space(row.fields[max_rpm_column])),
                           cells[max_rpm_column]});
    }
    std::string bytes;
    append_table_row(bytes, cells, table_.text.substr(row.content_end, row.end - row.content_end));
    replaced_[r] = std::move(bytes);
    if (!tool.description.empty()) {
        warn_about_lengths_in(tool, row.line);
    }
    // A filled empty pocket counts as a new tool, since its Z offset is now 0.
    new_numbers_.push_back(row.number);
    place(row.begin, pocket_outcome::added, row.number, description, row.line, tool.line,
          std::move(changes));
}

void table_update::add_numbers_the_table_lacks() {
    // Each after the rows of lower numbers: before the first row of a higher one, or
    // after the last row with a number, or at the end.
    std::size_t end_of_numbers = table_.text.size();
    if (!table_.rows.empty()) {
        end_of_numbers = table_.rows.back().end;
    }
    // writable_ iterates in number order, so new rows sharing one offset are inserted in ascending
    // order.
    for (const auto& [number, tools] : writable_) {
        if (rows_by_number_.contains(number)) {
            continue;
        }
        std::size_t offset = end_of_numbers;
        for (const machine_row& row : table_.rows) {
            // The first row in table order with a higher number takes the new row in front of it:
            // with rows 1, 5, 9 a new tool 7 goes before row 9.
            if (number_before(number, row.number)) {
                offset = row.begin;
                break;
            }
        }
        // With no table row to compare descriptions against, several tools of one number cannot be
        // told apart.
        if (tools.size() > 1) {
            std::vector<std::size_t> lines;
            for (const std::size_t t : tools) {
                lines.push_back(library_.tools[t].line);
            }
            warn("library lines " + line_list(lines) + ": the library holds " +
                 std::to_string(tools.size()) + " tools numbered " + number +
                 ", and the table has no tool " + number +
                 " to tell them apart by; none is written: give each tool its own number in "
                 "the CAM system");
            not_written(offset, tools, 0);
            continue;
        }
        const library_tool& tool = library_.tools[tools.front()];
        const std::string description = description_for(tool);
        const double speed = maximum_speed_of(tool);
        std::vector<std::string> cells = {number, description, table_length_text(0, unit()),
                                          table_length_text(diameter_of(tool), unit())};
        if (table_.columns > max_rpm_column) {
            cells.insert(cells.end(), {table_length_text(0, unit()), table_length_text(0, unit()),
                                       table_speed_text(speed)});
        }
        std::string bytes;
        // A new row uses the table's own line end, so the output keeps one line-end style.
        append_table_row(bytes, cells, table_.line_end);
        inserted_.push_back({offset, std::move(bytes)});
        if (!tool.description.empty()) {
            warn_about_lengths_in(tool, 0);
        }
        std::vector<field_change> changes = {
            {"Description", "", description},
            {"Diameter", "", cells[diameter_column], std::string(unit_symbol(unit()))}};
        if (table_.columns > max_rpm_column && speed > 0) {
            changes.push_back({"Max RPM", "", cells[max_rpm_column]});
        }
        new_numbers_.push_back(number);
        place(offset, pocket_outcome::added, number, description, 0, tool.line, std::move(changes));
    }
}

void table_update::warn_about_new_and_missing_numbers() {
    if (!new_numbers_.empty()) {
        std::sort(new_numbers_.begin(), new_numbers_.end(), number_before);
        std::string list;
        for (const std::string& number : new_numbers_) {
            list += (list.empty() ? "" : ", ") + number;
        }
        warn(new_numbers_.size() == 1
                 ? "tool " + list +
                       " is new, with a Z offset of 0: measure its length on the "
                       "control before using it"
                 : "tools " + list +
                       " are new, with a Z offset of 0: measure their lengths on "
                       "the control before using them");
    }
    // Indexed by tool number, with index 0 unused; row numbers of more than four digits or above
    // 1000 are left out.
    std::vector<bool> present(highest_tool_number + 1);
    for (const machine_row& row : table_.rows) {
        if (const std::optional<std::size_t> value = tool_number_value(row.number);
            value && *value <= highest_tool_number) {
            present[*value] = true;
        }
    }
    for (const std::string& number : new_numbers_) {
        // New numbers come from writable_ or table rows that passed why_not_writable's 1 to 1000
        // check, so each yields a value within the vector.
        present[*tool_number_value(number)] = true;
    }
    std::vector<std::size_t> missing;
    // The count runs over every number from 1 to 1000; a run of absent ones is reported as ranges,
    // e.g. "2-5, 7".
    for (std::size_t number = 1; number <= highest_tool_number; ++number) {
        if (!present[number]) {
            missing.push_back(number);
        }
    }
    if (!missing.empty()) {
        warn("the table has no rows for tool numbers " + number_ranges(missing) +
             ", and importing it on the control empties those numbers there; export the whole "
             "table from the control to keep them");
    }
}

std::string table_update::description_for(const library_tool& tool) const {
    // A tool with no description gets one made from its own values; otherwise its own is put into
    // table form.
    return tool.description.empty() ? made_description(library_, tool, unit())
                                    : table_description(tool.description);
}

double table_update::diameter_of(const library_tool& tool) const {
    // Every tool reaching here has passed why_not_writable, which required a known unit and a
    // diameter that parses as above 0.
    return convert_length(*parse_number(tool.diameter), *tool.unit, unit());
}

double table_update::maximum_speed_of(const library_tool& tool) const {
    // 0 when the library gives no maximum above 0; callers read 0 as no limit and write it as
    // such.
    return parse_positive_number(tool.maximum_speed).value_or(0);
}

// A length in a description is read in the table's unit: "loc:19" of a tool in
// millimetres becomes 19 inches in a table in inches.
void table_update::warn_about_lengths_in(const library_tool& tool, std::size_t table_line) {
    // No warning when the tool's unit is the table's, or when the description has neither a loc:
    // length nor a corner radius (both parse to 0).
    if (*tool.unit == unit() ||
        (parse_loc(tool.description) == 0 && parse_corner_radius(tool.description) == 0)) {
        return;
    }
    warn((table_line != 0 ? "table line " + std::to_string(table_line) + ": "
                          : "library line " + std::to_string(tool.line) + ": ") +
         "tool " + matching_number(tool.number) + ": its description " + quoted(tool.description) +
         " holds a length (loc: or a corner radius such as .030R) in " + unit_name(*tool.unit) +
         ", which the control and the conversion will read in " + unit_name(unit()) +
         "; write it in " + unit_name(unit()) + " in the CAM system");
}

void table_update::place(std::size_t offset, pocket_outcome outcome, std::string number,
                         std::string description, std::size_t table_line, std::size_t library_line,
                         std::vector<field_change> changes) {
    // Each call adds one entry and raises exactly one of the preview's counts, so the counts match
    // the entries placed.
    switch (outcome) {
        case pocket_outcome::added:
            ++preview_.added;
            break;
        case pocket_outcome::changed:
            ++preview_.changed;
            break;
        case pocket_outcome::unchanged:
            ++preview_.unchanged;
            break;
        case pocket_outcome::conflict:
            ++preview_.conflicts;
            break;
        case pocket_outcome::not_written:
            ++preview_.not_written;
            break;
    }
    entries_.push_back({offset,
                        {outcome, std::move(number), std::move(description), table_line,
                         library_line, std::move(changes)}});
}

void table_update::not_written(std::size_t offset, const std::vector<std::size_t>& tools,
                               std::size_t table_line) {
    for (const std::size_t t : tools) {
        const library_tool& tool = library_.tools[t];
        // Each tool is shown under its matching number, not the text the library wrote.
        place(offset, pocket_outcome::not_written, matching_number(tool.number), tool.description,
              table_line, tool.line);
    }
}

std::string table_update::bytes() const {
    const std::string_view text = table_.text;
    // A sorted copy keeps bytes() const; stable_sort keeps rows at one offset in the order they
    // were added, which is ascending by number.
    std::vector<inserted_row> inserted = inserted_;
    std::stable_sort(
        inserted.begin(), inserted.end(),
        [](const inserted_row& a, const inserted_row& b) { return a.offset < b.offset; });
    std::string out;
    out.reserve(text.size() + inserted.size() * 64);
    std::size_t copied_to = 0;
    std::size_t next_insert = 0;
    // Emits every inserted row whose offset is at or before the given one, first copying the
    // untouched table text up to it.
    const auto insert_up_to = [&](std::size_t offset) {
        for (; next_insert < inserted.size() && inserted[next_insert].offset <= offset;
             ++next_insert) {
            const std::size_t at = inserted[next_insert].offset;
            out.append(text, copied_to, at - copied_to);
            copied_to = at;
            // The table's last line may end without a line end.
            if (at == text.size() && !out.empty() && out.back() != '\n' && out.back() != '\r') {
                out += table_.line_end;
            }
            out += inserted[next_insert].bytes;
        }
    };
    // Rows inserted before a row are emitted before its replacement, because
    // insert_up_to(row.begin) runs first.
    for (std::size_t r = 0; r < table_.rows.size(); ++r) {
        const machine_row& row = table_.rows[r];
        insert_up_to(row.begin);
        if (replaced_[r]) {
            // A replaced row copies the text up to its start, writes its new bytes, and skips the
            // old bytes through its line end.
            out.append(text, copied_to, row.begin - copied_to);
            out += *replaced_[r];
            copied_to = row.end;
        }
    }
    // Rows placed at the end of the text come out here, after the last row, before any remaining
    // text is copied.
    insert_up_to(text.size());
    out.append(text, copied_to);
    return out;
}

updated_table update(std::string_view library_text, std::string_view table_text,
                     std::string_view library_name, std::string_view table_name,
                     const table_update_options& options) {
    // The table is read first, so a refused table is reported before anything wrong in the
    // library.
    const machine_table table =
        read_machine_table(table_text, table_name, options.outside_code_page);
    const exported_library library =
        read_exported_library(library_text, library_name, options.outside_code_page);
    updated_table result;
    result.preview.exported_at = table.title.exported_at;
    table_update run(table, library, result.preview);
    run.run();
    result.bytes = run.bytes();
    return result;
}

}  // namespace

// Always throws; the message says which input the output would overwrite.
void refuse_output_over(replaced_input which, std::string_view output_name) {
    throw conversion_error(
        std::string(output_name) +
        (which == replaced_input::table
             ? ": this is the table the new one is made from, and it is the backup of the "
               "control's table; write the new table to another file"
             : ": this is the tool library; write the new table to another file"));
}

updated_table update_table_text(std::string_view library_text, std::string_view table_text,
                                std::string_view library_name, std::string_view table_name,
                                const table_update_options& options) {
    // Every exception from the update, of any type, is handed to throw_as_conversion_error
    // together with the table's name.
    try {
        return update(library_text, table_text, library_name, table_name, options);
    } catch (...) {
        throw_as_conversion_error(std::current_exception(), table_name);
    }
}

}  // namespace toolbridge
