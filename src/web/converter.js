// The conversion call of the module, for the page and the command-line runner
// alike: the table's bytes and its file name in; the library's bytes and its
// number of tools, or the conversion's message, out.
"use strict";

function makeConverter(module) {
    const utf8 = new TextEncoder();
    const outOfMemory = (fileName) => ({
        converted: false,
        message: "Error during conversion: not enough memory to convert " + fileName,
    });
    return function convert(table, fileName) {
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
                const bytes = module.HEAPU8.slice(start, start + size);
                if (module._toolbridge_converted(outcome) !== 0) {
                    return {
                        converted: true,
                        bytes: bytes,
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
