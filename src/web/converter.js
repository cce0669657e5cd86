// The conversion call of the module, for the page and the command-line runner
// alike: the table's bytes and its file name in; the library's bytes and its
// number of tools, or the conversion's message and its line of help (`help`, "" for
// none), out.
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

// The outcome of a call into the module, read out and released: the message when it
// failed; else the report asked for, and the library handed to `takeLibrary`.
function readOutcome(module, outcome, report, takeLibrary) {
    try {
        // Read HEAPU8 again: the call may have grown the memory.
        const view = (start, size) => module.HEAPU8.subarray(start, start + size);
        const bytes = view(
            module._toolbridge_bytes(outcome) >>> 0,
            module._toolbridge_size(outcome) >>> 0,
        );
        if (module._toolbridge_converted(outcome) === 0) {
            const help = view(module._toolbridge_help(outcome) >>> 0, module._toolbridge_help_size(outcome) >>> 0);
            return {
                converted: false,
                message: new TextDecoder().decode(bytes),
                help: new TextDecoder().decode(help),
            };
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
            report:
                report === "page"
                    ? JSON.parse(reportText)
                    : report === "messages"
                      ? reportText
                      : undefined,
        };
    } finally {
        module._toolbridge_release(outcome);
    }
}

// Copies each of `buffers` into the module's memory and calls `call` with their
// addresses, then frees them; `fallback` when the memory cannot be had.
function withCopies(module, buffers, call, fallback) {
    const addresses = buffers.map((buffer) => module._malloc(Math.max(buffer.length, 1)) >>> 0);
    try {
        if (addresses.includes(0)) {
            return fallback();
        }
        buffers.forEach((buffer, i) => module.HEAPU8.set(buffer, addresses[i]));
        return call(addresses);
    } finally {
        addresses.forEach((address) => address !== 0 && module._free(address));
    }
}

function codesOf(report, unit) {
    const request = reportRequests[report];
    if (request === undefined) {
        throw new TypeError("unknown report request: " + report);
    }
    const unitCode = lengthUnits[unit];
    if (unitCode === undefined) {
        throw new TypeError("unknown length unit: " + unit);
    }
    return { request, unitCode };
}

const outOfMemory = (fileName) => ({
    converted: false,
    message: "Error during conversion: not enough memory to convert " + fileName,
});

function makeConverter(module) {
    const utf8 = new TextEncoder();
    return function convert(
        table,
        fileName,
        { takeLibrary = (library) => library.slice(), report = "page", unit = "inches" } = {},
    ) {
        const { request, unitCode } = codesOf(report, unit);
        const name = utf8.encode(fileName);
        return withCopies(
            module,
            [table, name],
            ([tableAt, nameAt]) => {
                const outcome = module._toolbridge_convert(
                    tableAt,
                    table.length,
                    nameAt,
                    name.length,
                    request,
                    unitCode,
                );
                return outcome === 0
                    ? outOfMemory(fileName)
                    : readOutcome(module, outcome, report, takeLibrary);
            },
            () => outOfMemory(fileName),
        );
    };
}

// The update of a library the CAM user tuned, from a table: the table's and the
// library's bytes and file names in; the updated library's bytes, or the message, out.
// `report` as for a conversion, of the update's preview: "page" the preview as an
// object (web_update.cpp), "none", or "text" as `--check TABLE LIBRARY` prints it and
// no library. `unit` is the table's.
function makeUpdater(module) {
    const utf8 = new TextEncoder();
    return function update(
        table,
        tableName,
        library,
        libraryName,
        { takeLibrary = (bytes) => bytes.slice(), report = "page", unit = "inches" } = {},
    ) {
        const { request, unitCode } = codesOf(report, unit);
        const tableNameBytes = utf8.encode(tableName);
        const libraryNameBytes = utf8.encode(libraryName);
        return withCopies(
            module,
            [table, tableNameBytes, library, libraryNameBytes],
            ([tableAt, tableNameAt, libraryAt, libraryNameAt]) => {
                const outcome = module._toolbridge_update(
                    tableAt,
                    table.length,
                    tableNameAt,
                    tableNameBytes.length,
                    libraryAt,
                    library.length,
                    libraryNameAt,
                    libraryNameBytes.length,
                    request,
                    unitCode,
                );
                return outcome === 0
                    ? outOfMemory(libraryName)
                    : readOutcome(module, outcome, report, takeLibrary);
            },
            () => outOfMemory(libraryName),
        );
    };
}

// A library written into the machine's tool table: the library's and the table's
// bytes and file names in; the new table's bytes, or the message, out. `report`:
// "messages" (the default) the lines the command line prints on standard error when
// it wrote the table, as text; "page" the preview as an object (web_table_update.cpp);
// "text" the preview as `--check LIBRARY TABLE` prints it, and no table. `clash`:
// "table" or "library" where the caller found the output to be that input, which is
// refused as the native program refuses it, naming `outputName`.
const tableRequests = { messages: 0, page: 1, text: 2 };
const outputClashes = { none: 0, table: 1, library: 2 };

function makeTableUpdater(module) {
    const utf8 = new TextEncoder();
    return function updateTable(
        library,
        libraryName,
        table,
        tableName,
        {
            takeTable = (bytes) => bytes.slice(),
            report = "messages",
            clash = "none",
            outputName = "",
        } = {},
    ) {
        const request = tableRequests[report];
        const clashCode = outputClashes[clash];
        if (request === undefined || clashCode === undefined) {
            throw new TypeError("unknown request: " + report + ", " + clash);
        }
        const names = [libraryName, tableName, outputName].map((name) => utf8.encode(name));
        return withCopies(
            module,
            [library, names[0], table, names[1], names[2]],
            ([libraryAt, libraryNameAt, tableAt, tableNameAt, outputNameAt]) => {
                const outcome = module._toolbridge_update_table(
                    libraryAt,
                    library.length,
                    libraryNameAt,
                    names[0].length,
                    tableAt,
                    table.length,
                    tableNameAt,
                    names[1].length,
                    request,
                    clashCode,
                    outputNameAt,
                    names[2].length,
                );
                return outcome === 0
                    ? outOfMemory(tableName)
                    : readOutcome(module, outcome, report, takeTable);
            },
            () => outOfMemory(tableName),
        );
    };
}

// What a file's bytes are: "library", "table" or "other", as the native program tells.
function fileKindOf(module, bytes) {
    return withCopies(
        module,
        [bytes],
        ([at]) => ["library", "table", "other"][module._toolbridge_file_kind(at, bytes.length)],
        () => "other",
    );
}

// Whether a conversion may replace the file at the library's path, from its bytes
// (`existing`): null when it may, else the message that refuses it, as the native
// command line has it (a library the CAM system exported is updated, never
// replaced unasked).
function makeReplacementCheck(module) {
    const utf8 = new TextEncoder();
    return function refusalToReplace(existing, libraryName) {
        const name = utf8.encode(libraryName);
        const outcome = withCopies(
            module,
            [existing, name],
            ([existingAt, nameAt]) => {
                const checked = module._toolbridge_replacement_check(
                    existingAt,
                    existing.length,
                    nameAt,
                    name.length,
                );
                return checked === 0
                    ? outOfMemory(libraryName)
                    : readOutcome(module, checked, "none", () => null);
            },
            () => outOfMemory(libraryName),
        );
        return outcome.converted ? null : outcome.message;
    };
}
