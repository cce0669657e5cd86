// report_as_json, the report as the page reads it.
#pragma once

#include <string>
#include <string_view>

#include "conversion/table_report.hpp"

namespace toolbridge {

// The report as the page reads it (JSON.parse):
//   {"summary": "...", "toolCount": N, "emptyPockets": N, "leftOut": N,
//    "warningCount": N, "warningsNotListed": N, "rowsNotListed": N,
//    "looksMetric": bool (ask about millimetres), "unitFromTitle": bool (the title
//    says metric, so the lengths are millimetres and nothing is asked),
//    "warnings": [{"line": N, "text": "warning: line N: ..."}],
//    "rows": [{"line": N, "number": "...", "description": "...",
//              "type", "material", "flutes", "fluteLength", "cornerRadius", "diameter",
//              "overallLength"} for a tool,
//             {"line": N, "number", "description", "leftOut": "why", "emptyPocket": bool}
//             for a row left out]}
// Every text is a JSON string, the table's own text included, which the page puts
// in the document as text.
std::string report_as_json(const table_report& report);

// Appends `text` as a JSON string.
void append_json_string(std::string& out, std::string_view text);

}  // namespace toolbridge
