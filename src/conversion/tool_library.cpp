#include "conversion/tool_library.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "conversion/csv_records.hpp"
#include "conversion/description_rules.hpp"
#include "conversion/numbers.hpp"

namespace toolbridge {

namespace {

// The default cutting data written for every tool. The ramp and plunge feeds are
// 40/3 inches a minute rounded to six digits because that is what CAM users expect
// to see in the library, not 13.333333333333334.
constexpr int spindle_speed = library_spindle_speed;  // rpm, whatever the unit
constexpr int ramp_angle = 2;
constexpr int drill_tip_angle = library_drill_tip_angle;
constexpr int library_version = 36;

// What depends on the library's unit: the same physical cutting data in each unit,
// the millimetre values being the inch values at exactly 25.4 mm to the inch (the
// exact decimal products, not a product of doubles), and the units the CAM system
// reads a tool's speeds in.
struct unit_constants {
    std::string_view tool_unit;         // the library's name of the unit
    double feed_per_tooth;              // in | mm per tooth
    double plunge_feed_per_revolution;  // in | mm per revolution
    double ramp_feed;                   // in/min | mm/min
    double plunge_feed;                 // in/min | mm/min
    // 12 in/ft | 1000 mm/m: rpm x circumference over it is ft/min | m/min.
    double per_surface_speed_unit;
    // in | mm: the overall length past the flute length when the Z offset gives
    // none, one inch either way.
    double past_flutes;
};

// clang-format off
constexpr std::array<unit_constants, 2> units = {{
    //               per tooth  plunge/rev  ramp feed   plunge feed  per unit  past flutes
    {"inches",       0.002,     0.005,      13.3333,    13.3333,     12,       1.0},
    {"millimeters",  0.0508,    0.127,      338.66582,  338.66582,   1000,     25.4},
}};
// clang-format on

constexpr const unit_constants& constants_in(length_unit unit) {
    return units[unit == length_unit::millimeters ? 1 : 0];
}

// A mistyped millimetre value is caught here: each is its inch value x 25.4, to
// within the rounding of the product.
constexpr bool converted_from_inches(double millimetres, double inches) {
    const double product = inches * 25.4;
    const double difference = millimetres > product ? millimetres - product : product - millimetres;
    return difference <= product * 1e-15;
}
static_assert(converted_from_inches(units[1].feed_per_tooth, units[0].feed_per_tooth));
static_assert(converted_from_inches(units[1].plunge_feed_per_revolution,
                                    units[0].plunge_feed_per_revolution));
static_assert(converted_from_inches(units[1].ramp_feed, units[0].ramp_feed));
static_assert(converted_from_inches(units[1].plunge_feed, units[0].plunge_feed));
static_assert(converted_from_inches(units[1].past_flutes, units[0].past_flutes));
static_assert(units[0].per_surface_speed_unit == 12 && units[1].per_surface_speed_unit == 1000);

// The values that differ from tool to tool.
enum class value {
    num,
    tool_type,
    desc,
    diam,
    lb,
    re,
    feed_cutting,
    lcf,
    material,
    nof,
    oal,
    maximum_rpm,
    sf_dm,
    surface_speed,
    transition_feed,
    tip_angle,
};
constexpr std::size_t value_count = static_cast<std::size_t>(value::tip_angle) + 1;

struct column_content {
    enum class kind { empty, text, integer, derived, in_unit };
    kind what = kind::empty;
    std::string_view text{};
    int integer = 0;
    value derived = value::num;
    // A fixed value in the library's unit.
    std::string_view unit_constants::*unit_text = nullptr;
    double unit_constants::*unit_number = nullptr;
};

constexpr column_content empty() {
    return {};
}
constexpr column_content text(std::string_view fixed) {
    return {column_content::kind::text, fixed};
}
constexpr column_content integer(int fixed) {
    return {column_content::kind::integer, {}, fixed};
}
constexpr column_content derived(value per_tool) {
    return {column_content::kind::derived, {}, 0, per_tool};
}
constexpr column_content in_unit(std::string_view unit_constants::*name) {
    return {column_content::kind::in_unit, {}, 0, value::num, name};
}
constexpr column_content in_unit(double unit_constants::*fixed) {
    return {column_content::kind::in_unit, {}, 0, value::num, nullptr, fixed};
}

struct column {
    int number;
    std::string_view header;
    column_content content;
};

// The tool library's columns in file order, numbered as a CAM user counts them.
// clang-format off
constexpr std::array<column, library_column_count> columns = {{
    {1, "Tool Index (tool_index)", derived(value::num)},
    {2, "Preset Name (preset_name)", text("Default preset")},
    {3, "Type (tool_type)", derived(value::tool_type)},
    {4, "Description (tool_description)", derived(value::desc)},
    {5, "Diameter (tool_diameter)", derived(value::diam)},
    {6, "Number (tool_number)", derived(value::num)},
    {7, "Unit (tool_unit)", in_unit(&unit_constants::tool_unit)},
    {8, "Holder Description (holder_description)", empty()},
    {9, "Holder Product ID (holder_productId)", empty()},
    {10, "Holder Product Link (holder_productLink)", empty()},
    {11, "Holder Vendor (holder_vendor)", empty()},
    {12, "Abrasive Flow Rate (tool_abrasiveFlowRate)", empty()},
    {13, "Size (tool_adaptiveItemSize)", empty()},
    {14, "Orientation (tool_angle)", empty()},
    {15, "Tool Assembly Gauge Length (tool_assemblyGaugeLength)", empty()},
    {16, "Assist Gas (tool_assistGas)", empty()},
    {17, "Axial Distance (tool_axialDistance)", empty()},
    {18, "Bead Width (tool_beadWidth)", empty()},
    {19, "Tool Block Size (tool_block_adaptiveItemSize)", empty()},
    {20, "Tool Block Comment (tool_block_comment)", empty()},
    {21, "Tool Block Description (tool_block_description)", empty()},
    {22, "Tool Block Half Index (tool_block_isHalfIndex)", empty()},
    {23, "Tool Block Live (tool_block_live)", empty()},
    {24, "Tool Block Connection Type (tool_block_machineSideConnectionType)", empty()},
    {25, "Tool Block Maximum RPM (tool_block_maximumRotationalSpeed)", empty()},
    {26, "Tool Block Attachment points (tool_block_numberOfAttachmentPoints)", empty()},
    {27, "Tool Block Number of Tools (tool_block_numberOfTools)", empty()},
    {28, "Tool Block Orientation (tool_block_orientationType)", empty()},
    {29, "Tool Block Product ID (tool_block_productId)", empty()},
    {30, "Tool Block Product Link (tool_block_productLink)", empty()},
    {31, "Tool Block Station Number (tool_block_stationNumber)", empty()},
    {32, "Tool Block Vendor (tool_block_vendor)", empty()},
    {33, "Body Length (tool_bodyLength)", derived(value::lb)},
    {34, "Break Control (tool_breakControl)", text("false")},
    {35, "Chamfer Angle (tool_chamferAngle)", empty()},
    {36, "Chamfer Width (tool_chamferWidth)", empty()},
    {37, "Clamping (tool_clamping)", empty()},
    {38, "Clockwise Spindle Rotation (tool_clockwise)", text("true")},
    {39, "Comment (tool_comment)", empty()},
    {40, "Compensation (tool_compensation)", empty()},
    {41, "Compensation Offset (tool_compensationOffset)", empty()},
    {42, "Coolant (tool_coolant)", text("flood")},
    {43, "Coolant Support (tool_coolantSupport)", text("no")},
    {44, "Corner Radius (tool_cornerRadius)", derived(value::re)},
    {45, "Cross Section (tool_crossSection)", empty()},
    {46, "Cut Height (tool_cutHeight)", empty()},
    {47, "Cut Power (tool_cutPower)", empty()},
    {48, "Cutting Width (tool_cuttingWidth)", empty()},
    {49, "Auxiliary Gas Flow Rate (tool_depositingAuxiliaryGasFlowRate)", empty()},
    {50, "Carrier Gas Flow Rate (tool_depositingCarrierGasFlowRate)", empty()},
    {51, "Current (tool_depositingCurrent)", empty()},
    {52, "Power (tool_depositingPower)", empty()},
    {53, "Shield Gas Flow Rate (tool_depositingShieldGasFlowRate)", empty()},
    {54, "Voltage (tool_depositingVoltage)", empty()},
    {55, "Depth of Cut (tool_depthOfCut)", empty()},
    {56, "Diameter Offset (tool_diameterOffset)", derived(value::num)},
    {57, "End Angle (tool_endAngle)", empty()},
    {58, "End Cutting (tool_endCutting)", empty()},
    {59, "Cutting Feedrate (tool_feedCutting)", derived(value::feed_cutting)},
    {60, "Cutting Feed per Revolution (tool_feedCuttingRel)", empty()},
    {61, "Depositing Feedrate (tool_feedDepositing)", empty()},
    {62, "Lead-In Feedrate (tool_feedEntry)", derived(value::feed_cutting)},
    {63, "Lead-In Feed per Revolution (tool_feedEntryRel)", empty()},
    {64, "Lead-Out Feedrate (tool_feedExit)", derived(value::feed_cutting)},
    {65, "Lead-Out Feed per Revolution (tool_feedExitRel)", empty()},
    {66, "Plunge Feed per Revolution (tool_feedPerRevolution)", in_unit(&unit_constants::plunge_feed_per_revolution)},
    {67, "Feed per Tooth (tool_feedPerTooth)", in_unit(&unit_constants::feed_per_tooth)},
    {68, "Plunge Feedrate (tool_feedPlunge)", in_unit(&unit_constants::plunge_feed)},
    {69, "Link Feedrate (tool_feedProbeLink)", empty()},
    {70, "Measure Feedrate (tool_feedProbeMeasure)", empty()},
    {71, "Ramp Feedrate (tool_feedRamp)", in_unit(&unit_constants::ramp_feed)},
    {72, "Retract Feedrate (tool_feedRetract)", empty()},
    {73, "Retract Feed per Revolution (tool_feedRetractPerRevolution)", empty()},
    {74, "Transition Feedrate (tool_feedTransition)", derived(value::transition_feed)},
    {75, "Wire Feedrate (tool_feedWire)", empty()},
    {76, "Flute Length (tool_fluteLength)", derived(value::lcf)},
    {77, "Use Opposite Edge (tool_grooveCompOppositeEdge)", empty()},
    {78, "Groove Width (tool_grooveWidth)", empty()},
    {79, "Hand (tool_hand)", text("true")},
    {80, "Head Clearance (tool_headClearance)", empty()},
    {81, "Head Length (tool_headLength)", empty()},
    {82, "Tool Holder Gauge Length (tool_holderGaugeLength)", empty()},
    {83, "Head Length (tool_holderHeadLength)", empty()},
    {84, "Overall Length (tool_holderOverallLength)", empty()},
    {85, "Style (tool_holderType)", empty()},
    {86, "Angle (tool_insertAngle)", empty()},
    {87, "Insert size (tool_insertSize)", empty()},
    {88, "Size specified by (tool_insertSizeSpecificationMode)", empty()},
    {89, "Shape (tool_insertType)", empty()},
    {90, "Width (tool_insertWidth)", empty()},
    {91, "Internal Thread (tool_internalThread)", empty()},
    {92, "Half Index (tool_isHalfIndex)", text("false")},
    {93, "Kerf Width (tool_kerfWidth)", empty()},
    {94, "Layer Thickness (tool_layerThickness)", empty()},
    {95, "Leading Angle (tool_leadingAngle)", empty()},
    {96, "Trailing edge length (tool_lengthNonCuttingEdge)", empty()},
    {97, "Length Offset (tool_lengthOffset)", derived(value::num)},
    {98, "Live Tool (tool_live)", text("true")},
    {99, "Lower Radius (tool_lowerRadius)", integer(0)},
    {100, "Quality Control (tool_machineQualityControl)", empty()},
    {101, "Connection Type (tool_machineSideConnectionType)", empty()},
    {102, "Manual Tool Change (tool_manualToolChange)", text("false")},
    {103, "Material (tool_material)", derived(value::material)},
    {104, "Maximum Diameter (tool_maximumCuttingDiameter)", empty()},
    {105, "Maximum RPM (tool_maximumRotationalSpeed)", derived(value::maximum_rpm)},
    {106, "Maximum Thread Pitch (tool_maximumThreadPitch)", empty()},
    {107, "Minimum Thread Pitch (tool_minimumThreadPitch)", empty()},
    {108, "Nozzle Diameter (tool_nozzleDiameter)", empty()},
    {109, "Attachment points (tool_numberOfAttachmentPoints)", empty()},
    {110, "Number of Flutes (tool_numberOfFlutes)", derived(value::nof)},
    {111, "Number of Teeth (tool_numberOfTeeth)", empty()},
    {112, "Number of Tools (tool_numberOfTools)", empty()},
    {113, "Orientation (tool_orientationType)", empty()},
    {114, "Overall Length (tool_overallLength)", derived(value::oal)},
    {115, "Pierce Height (tool_pierceHeight)", empty()},
    {116, "Pierce Power (tool_piercePower)", empty()},
    {117, "Pierce Time (tool_pierceTime)", empty()},
    {118, "Powder Flow Rate (tool_powderFlowRate)", empty()},
    {119, "Filter by Type (tool_presetMaterialCategory)", text("all")},
    {120, "Maximum hardness (tool_presetMaterialMaximumHardness)", empty()},
    {121, "Minimum hardness (tool_presetMaterialMinimumHardness)", empty()},
    {122, "Filter by Search (tool_presetMaterialQuery)", empty()},
    {123, "Filter by hardness (tool_presetMaterialUseHardness)", text("false")},
    {124, "Preset Program Number (tool_presetProgram)", empty()},
    {125, "Pressure (tool_pressure)", empty()},
    {126, "Product ID (tool_productId)", empty()},
    {127, "Product Link (tool_productLink)", empty()},
    {128, "Profile Radius (tool_profileRadius)", empty()},
    {129, "Ramp Angle (tool_rampAngle)", integer(ramp_angle)},
    {130, "Ramp Spindle Speed (tool_rampSpindleSpeed)", integer(spindle_speed)},
    {131, "Relief Angle (tool_reliefAngle)", empty()},
    {132, "Round Shank (tool_roundShank)", empty()},
    {133, "Flip (tool_shaftAxisAngle)", empty()},
    {134, "Shaft Diameter (tool_shaftDiameter)", derived(value::sf_dm)},
    {135, "Shank Height (tool_shankHeight)", empty()},
    {136, "Shank Width (tool_shankWidth)", empty()},
    {137, "Shoulder Diameter (tool_shoulderDiameter)", derived(value::diam)},
    {138, "Shoulder Length (tool_shoulderLength)", derived(value::lcf)},
    {139, "Side Angle (tool_sideAngle)", empty()},
    {140, "Side Cutting (tool_sideCutting)", empty()},
    {141, "Spindle Speed (tool_spindleSpeed)", integer(spindle_speed)},
    {142, "Stand-off Distance (tool_standoffDistance)", empty()},
    {143, "Station Number (tool_stationNumber)", empty()},
    {144, "Stepdown (tool_stepdown)", empty()},
    {145, "Stepover (tool_stepover)", empty()},
    {146, "Surface Speed (tool_surfaceSpeed)", derived(value::surface_speed)},
    {147, "Taper Angle (tool_taperAngle)", integer(0)},
    {148, "Tapered Type (tool_taperedType)", empty()},
    {149, "Thickness (tool_thickness)", empty()},
    {150, "Thread Pitch (tool_threadPitch)", empty()},
    {151, "Thread Profile Angle (tool_threadProfileAngle)", empty()},
    {152, "Thread Tip Radius (tool_threadTipRadius)", empty()},
    {153, "Thread Tip Type (tool_threadTipType)", empty()},
    {154, "Thread Tip Width (tool_threadTipWidth)", empty()},
    {155, "Tip Angle (tool_tipAngle)", derived(value::tip_angle)},
    {156, "Tip Diameter (tool_tipDiameter)", integer(0)},
    {157, "Tip Length (tool_tipLength)", integer(0)},
    {158, "Tip Offset (tool_tipOffset)", integer(0)},
    {159, "Tolerance (tool_tolerance)", empty()},
    {160, "Trailing Angle (tool_trailingAngle)", empty()},
    {161, "Turret (tool_turret)", integer(0)},
    {162, "Upper Radius (tool_upperRadius)", integer(0)},
    {163, "Use Constant Surface Speed (tool_useConstantSurfaceSpeed)", text("false")},
    {164, "Use Feed per Revolution (tool_useFeedPerRevolution)", text("false")},
    {165, "Vendor (tool_vendor)", empty()},
    {166, "Use Depth of Cut (use_tool_depthOfCut)", text("false")},
    {167, "Use Preset Program Number (use_tool_presetProgram)", text("false")},
    {168, "Use Stepdown (use_tool_stepdown)", text("false")},
    {169, "Use Stepover (use_tool_stepover)", text("false")},
    {170, "Shaft Segments (shaft_segments)", empty()},
    {171, "Holder Segments (holder_segments)", empty()},
    {172, "Tool Library Version (tool_library_version)", integer(library_version)},
    {173, "CSV_TOOLS_VERSION_1", empty()},
}};
// clang-format on

constexpr bool numbered_in_order() {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].number != static_cast<int>(i) + 1) {
            return false;
        }
    }
    return true;
}
static_assert(numbered_in_order(), "the column table must list columns 1 to 173 in order");

// A row is mostly fixed text. The plan holds it as literal stretches (quotes and
// commas included, up to and from the quotes around each per-tool value) kept one
// after the other in one string, so writing a row is a handful of block copies
// rather than 173 small formatting steps.
struct row_step {
    std::size_t literal_at = 0;  // in row_plan::literals
    std::size_t literal_size = 0;
    // The value written after the literal, by the text it shares (see same_text_as);
    // value_count after the last literal, where the row ends.
    std::size_t text_slot = 0;
};

// Copies are made in whole blocks of this size; the literals carry that much
// padding, and a row's room (library_row_bound) that much slack.
constexpr std::size_t copy_block = 32;

// The body length is the flute length, the shaft diameter the diameter and the
// transition feed the cutting feed: each pair shares one text.
value same_text_as(value which) {
    switch (which) {
        case value::lb:
            return value::lcf;
        case value::sf_dm:
            return value::diam;
        case value::transition_feed:
            return value::feed_cutting;
        default:
            return which;
    }
}

struct row_plan {
    std::string literals;
    std::vector<row_step> steps;
};

row_plan make_row_plan(length_unit unit) {
    const unit_constants& in_unit = constants_in(unit);
    row_plan plan;
    std::size_t literal_at = 0;
    for (const column& col : columns) {
        std::string& literal = plan.literals;
        if (col.number > 1) {
            literal.push_back(',');
        }
        const column_content& content = col.content;
        switch (content.what) {
            case column_content::kind::empty:
                literal += "\"\"";
                break;
            case column_content::kind::text:
                append_quoted_field(literal, content.text);
                break;
            case column_content::kind::integer:
                append_quoted_field(literal, std::to_string(content.integer));
                break;
            case column_content::kind::in_unit:
                if (content.unit_text != nullptr) {
                    append_quoted_field(literal, in_unit.*content.unit_text);
                } else {
                    append_quoted_field(literal, format_double(in_unit.*content.unit_number));
                }
                break;
            case column_content::kind::derived:
                literal.push_back('"');
                plan.steps.push_back({literal_at, literal.size() - literal_at,
                                      static_cast<std::size_t>(same_text_as(content.derived))});
                literal.push_back('"');
                literal_at = literal.size() - 1;
                break;
        }
    }
    plan.literals += "\r\n";
    plan.steps.push_back({literal_at, plan.literals.size() - literal_at, value_count});
    plan.literals.append(copy_block, '\0');
    return plan;
}

const row_plan& the_row_plan(length_unit unit) {
    static const row_plan in_inches = make_row_plan(length_unit::inches);
    static const row_plan in_millimetres = make_row_plan(length_unit::millimeters);
    return unit == length_unit::millimeters ? in_millimetres : in_inches;
}

// Copies `size` bytes in whole blocks, at least one: `from` must be readable and
// `out` writable a whole block beyond `size` (less one byte). What lands past `size`
// is overwritten by the next copy or lies in the row's slack.
char* copy_in_blocks(char* out, const char* from, std::size_t size) {
    const auto copy_block_at = [out, from](std::size_t at) {
        char block[copy_block];
        std::memcpy(block, from + at, copy_block);
        std::memcpy(out + at, block, copy_block);
    };
    // Most texts and many literals fit one block: it is copied without a test.
    copy_block_at(0);
    for (std::size_t done = copy_block; done < size; done += copy_block) {
        copy_block_at(done);
    }
    return out + size;
}

// A Z offset is a measured length that hardly ever repeats: written from its digits
// when it has them, it stays out of the memo, where it would only push out the
// diameters, feeds and speeds that do repeat.
char* write_measured_number(char* out, const table_number& number, double_texts& memo) {
    return number.shortest ? write_decimal_digits(out, *number.shortest)
                           : write_double(out, number.value, memo);
}

// The table's own text (tool number, description) is the only value that can hold
// a quote to double; the derived words and numbers never do.
char* write_doubling_quotes(char* out, std::string_view text) {
    if (std::memchr(text.data(), '"', text.size()) == nullptr) {
        std::memcpy(out, text.data(), text.size());
        return out + text.size();
    }
    for (char c : text) {
        *out++ = c;
        if (c == '"') {
            *out++ = '"';
        }
    }
    return out;
}

char* write_text(char* out, std::string_view text) {
    std::memcpy(out, text.data(), text.size());
    return out + text.size();
}

// 5000 x flutes, formed exactly and then rounded once to a double, however many
// digits the flute count has; a product beyond the range of a double is infinite.
double spindle_speed_times(std::string_view flute_digits) {
    if (flute_digits.size() <= 15) {
        std::uint64_t flutes = 0;
        std::from_chars(flute_digits.data(), flute_digits.data() + flute_digits.size(), flutes);
        return static_cast<double>(static_cast<std::uint64_t>(spindle_speed) * flutes);
    }
    // Long counts: multiply the decimal digits by 5, then by 1000.
    std::string product(flute_digits.size() + 1, '0');
    int carry = 0;
    for (std::size_t i = flute_digits.size(); i-- > 0;) {
        const int digit = (flute_digits[i] - '0') * (spindle_speed / 1000) + carry;
        product[i + 1] = static_cast<char>('0' + digit % 10);
        carry = digit / 10;
    }
    product[0] = static_cast<char>('0' + carry);
    product += "000";
    return read_decimal(product);
}

}  // namespace

void append_library_header(std::string& out) {
    for (const column& col : columns) {
        if (col.number > 1) {
            out.push_back(',');
        }
        append_quoted_field(out, col.header);
    }
    out += "\r\n";
}

std::size_t library_row_bound(const tool_row& tool) {
    // Each value at most as long as its longest text (a number's, or its quotes
    // doubled), the flute digits no longer than the description, and the slack of
    // the block copies.
    constexpr std::size_t per_tool_values = 16;
    const std::size_t literals = std::max(the_row_plan(length_unit::inches).literals.size(),
                                          the_row_plan(length_unit::millimeters).literals.size());
    return literals + per_tool_values * max_double_text + copy_block + 8 * tool.num.size() +
           3 * tool.desc.size();
}

tool_reading read_tool(const tool_row& tool, length_unit unit) {
    // In the order their arithmetic is defined.
    const std::string_view desc = tool.desc;
    const double diam = tool.diam.value;
    tool_reading reading;
    const auto [tool_type, material] = infer_tool_kind(desc);
    reading.tool_type = tool_type;
    reading.material = material;
    reading.flutes = parse_flutes(desc);
    reading.flute_length = parse_loc(desc);
    if (reading.flute_length == 0.0) {
        reading.flute_length = diam * 3;
    }
    // nan takes the fallback too
    reading.overall_length = tool.zoff.value > 0
                                 ? tool.zoff.value
                                 : reading.flute_length + constants_in(unit).past_flutes;
    reading.corner_radius = tool_type == "ball end mill" ? diam / 2 : parse_corner_radius(desc);
    return reading;
}

char* write_library_row(char* out, const tool_row& tool, library_rendering& memo,
                        length_unit unit) {
    // The derived values, in the order their arithmetic is defined.
    const unit_constants& in_unit = constants_in(unit);
    const std::string_view desc = tool.desc;
    const double diam = tool.diam.value;
    const tool_reading reading = read_tool(tool, unit);
    const std::string_view tool_type = reading.tool_type;
    const std::string_view material = reading.material;
    const std::string_view nof = reading.flutes;
    const double lcf = reading.flute_length;
    const double re = reading.corner_radius;
    const double feed_cutting = spindle_speed_times(nof) * in_unit.feed_per_tooth;
    // Feet or metres a minute: the circumference (with pi as 3.1416) times the speed,
    // over the inches in a foot or the millimetres in a metre.
    const double surface_speed = 3.1416 * diam * spindle_speed / in_unit.per_surface_speed_unit;

    // Each value's text first, in a slot of the scratch area that block copies may
    // read past its end; then the row is literal, text, literal, text ... with no
    // decision per column. Values in several columns (the tool number four times,
    // the diameter, flute length and cutting feed three or four times) are rendered
    // once.
    std::vector<char>& scratch = memo.scratch;
    const std::size_t scratch_size =
        value_count * copy_block + 2 * tool.num.size() + 3 * desc.size() + 4 * copy_block;
    if (scratch.size() < scratch_size) {
        scratch.resize(2 * scratch_size);
    }
    char* slot = scratch.data();
    // The last text, after the row, stays empty; an empty text still has a slot to
    // copy from.
    std::array<std::string_view, value_count + 1> texts{};
    texts.back() = std::string_view(scratch.data(), 0);
    const auto set = [&](value which, char* end) {
        texts[static_cast<std::size_t>(which)] =
            std::string_view(slot, static_cast<std::size_t>(end - slot));
        // The next slot starts a whole block further, past what block copies touch.
        slot += (static_cast<std::size_t>(end - slot) / copy_block + 1) * copy_block;
    };
    set(value::num, write_doubling_quotes(slot, tool.num));
    set(value::tool_type, write_text(slot, tool_type));
    set(value::desc, write_doubling_quotes(slot, desc));
    set(value::diam, write_table_number(slot, tool.diam, memo.doubles));
    set(value::lcf, write_double(slot, lcf, memo.doubles));
    set(value::re, write_double(slot, re, memo.doubles));
    set(value::feed_cutting, write_double(slot, feed_cutting, memo.doubles));
    set(value::material, write_text(slot, material));
    set(value::nof, write_text(slot, nof));
    set(value::oal, tool.zoff.value > 0 ? write_measured_number(slot, tool.zoff, memo.doubles)
                                        : write_double(slot, reading.overall_length, memo.doubles));
    set(value::maximum_rpm,
        tool.rpm.value > 0 ? write_table_number(slot, tool.rpm, memo.doubles) : slot);
    set(value::surface_speed, write_double(slot, surface_speed, memo.doubles));
    static_assert(drill_tip_angle == 118);
    set(value::tip_angle, tool_type == "drill" ? write_text(slot, "118") : slot);

    const row_plan& plan = the_row_plan(unit);
    for (const row_step& step : plan.steps) {
        out = copy_in_blocks(out, plan.literals.data() + step.literal_at, step.literal_size);
        const std::string_view text = texts[step.text_slot];
        out = copy_in_blocks(out, text.data(), text.size());
    }
    return out;
}

void append_library_row(std::string& out, const tool_record& tool) {
    const tool_row row{tool.num,
                       tool.desc,
                       {tool.zoff, std::nullopt},
                       {tool.diam, std::nullopt},
                       {tool.rpm, std::nullopt}};
    const auto memo = std::make_unique<library_rendering>();
    const std::size_t start = out.size();
    out.resize(start + library_row_bound(row));
    char* const end = write_library_row(out.data() + start, row, *memo);
    out.resize(static_cast<std::size_t>(end - out.data()));
}

}  // namespace toolbridge
