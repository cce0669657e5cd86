// The conversion call of the module, for the page and the command-line runner
// alike: the table's bytes and its file name in; the library's bytes and its
// number of tools, or the conversion's message, out.
//
// The library is handed to `takeLibrary` as a view into the module's memory, good
// only during that call; what it returns is the outcome's `bytes`. By default it
// is copied out for the page to keep; the node runner writes it straight from
// there instead, which spares copying the whole library once more.
"use strict";

function makeConverter(module) {
    const utf8 = new TextEncoder();
    const outOfMemory = (fileName) => ({
        converted: false,
        message: "Error during conversion: not enough memory to convert " + fileName,
    });
    return function convert(table, fileName, takeLibrary = (library) => library.slice()) {
        const name = utf8.encode(fileName);
        const tableAt = module._malloc(Math.max(table.length, 1)) >>> 0;
        const nameAt = module._malloc(Math.max(name.length, 1)) >>> 0;
        try {
            if (tableAt === 0 || nameAt === 0) {
                return outOfMemory(fileName);
            }
            module.HEAPU8.set(table, tableAt);
            module.HEAPU8.set(name, nameAt);
            const outcome = module._toolbridge_convert(tableAt, table.length, nameAt, name.length);
            if (outcome === 0) {
                return outOfMemory(fileName);
            }
            try {
                // Read HEAPU8 again: the conversion may have grown the memory.
                const start = module._toolbridge_bytes(outcome) >>> 0;
                const size = module._toolbridge_size(outcome) >>> 0;
                const bytes = module.HEAPU8.subarray(start, start + size);
                if (module._toolbridge_converted(outcome) !== 0) {
                    return {
                        converted: true,
                        bytes: takeLibrary(bytes),
                        toolCount: module._toolbridge_tool_count(outcome) >>> 0,
                    };
                }
                return { converted: false, message: new TextDecoder().decode(bytes) };
            } finally {
                module._toolbridge_release(outcome);
            }
        } finally {
            module._free(tableAt);
            module._free(nameAt);
        }
    };
}
