// The conversion call of the module, for the page and the command-line runner
// alike: the table's bytes and its file name in; the library's bytes and its
// number of tools, or the conversion's message, out.
//
// The library is handed to `takeLibrary` as a view into the module's memory, good
// only during that call; what it returns is the outcome's `bytes`. By default it
// is copied out for the page to keep; the node runner writes it straight from
// there instead, which spares copying the whole library once more.
//
// `report` says what else comes back: "page" (the default) the report of what was
// read as an object (report_json.hpp) in `report`; "none" nothing, so a conversion
// that nobody reads a report of pays nothing for one; "text" the report as the
// text `--check` prints, in `report`, and no library at all.
//
// `unit` is the table's, "inches" (the default) or "millimeters"; the library and
// the report are in it.
"use strict";

const reportRequests = { none: 0, page: 1, text: 2 };
const lengthUnits = { inches: 0, millimeters: 1 };

function makeConverter(module) {
    const utf8 = new TextEncoder();
    const outOfMemory = (fileName) => ({
        converted: false,
        message: "Error during conversion: not enough memory to convert " + fileName,
    });
    return function convert(
        table,
        fileName,
        { takeLibrary = (library) => library.slice(), report = "page", unit = "inches" } = {},
    ) {
        const request = reportRequests[report];
        if (request === undefined) {
            throw new TypeError("unknown report request: " + report);
        }
        const unitCode = lengthUnits[unit];
        if (unitCode === undefined) {
            throw new TypeError("unknown length unit: " + unit);
        }
        const name = utf8.encode(fileName);
        const tableAt = module._malloc(Math.max(table.length, 1)) >>> 0;
        const nameAt = module._malloc(Math.max(name.length, 1)) >>> 0;
        try {
            if (tableAt === 0 || nameAt === 0) {
                return outOfMemory(fileName);
            }
            module.HEAPU8.set(table, tableAt);
            module.HEAPU8.set(name, nameAt);
            const outcome = module._toolbridge_convert(
                tableAt,
                table.length,
                nameAt,
                name.length,
                request,
                unitCode,
            );
            if (outcome === 0) {
                return outOfMemory(fileName);
            }
            try {
                // Read HEAPU8 again: the conversion may have grown the memory.
                const view = (start, size) => module.HEAPU8.subarray(start, start + size);
                const bytes = view(
                    module._toolbridge_bytes(outcome) >>> 0,
                    module._toolbridge_size(outcome) >>> 0,
                );
                if (module._toolbridge_converted(outcome) === 0) {
                    return { converted: false, message: new TextDecoder().decode(bytes) };
                }
                const reportText = new TextDecoder().decode(
                    view(
                        module._toolbridge_report(outcome) >>> 0,
                        module._toolbridge_report_size(outcome) >>> 0,
                    ),
                );
                if (report === "text") {
                    return { converted: true, report: reportText };
                }
                return {
                    converted: true,
                    bytes: takeLibrary(bytes),
                    toolCount: module._toolbridge_tool_count(outcome) >>> 0,
                    report: report === "page" ? JSON.parse(reportText) : undefined,
                };
            } finally {
                module._toolbridge_release(outcome);
            }
        } finally {
            module._free(tableAt);
            module._free(nameAt);
        }
    };
}
