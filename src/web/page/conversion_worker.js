// The conversion, run in a worker so that the page stays responsive while a large
// table converts. The module (createToolbridgeModule), its code (toolbridgeWasm,
// base64) and makeConverter come before this in the worker's script, which the page
// starts from a blob: it inherits the page's policy, so it can compile the module
// and connect to nothing.
//
// It says "ready" once the module compiled (or "unusable", with the reason, when
// this browser cannot compile it), then converts one table: the library comes back
// as a transferred buffer, so the page holds the only copy; the page ends the
// worker afterwards, which gives the module's memory back at once.
"use strict";

(function () {
    // The module lists a report's first 2,000 rows and warnings; the page shows the
    // first 500 warnings of those, which is already more than anyone reads.
    const warningsForPage = 500;
    // Past this size a table is no real tool table but a machine's export gone
    // wrong; its report would take more memory than its library.
    const reportUpTo = 8 * 1024 * 1024;
    // A tool library's header line is far shorter than this; only this much is
    // handed to the module to tell a library from a table.
    const headerUpTo = 1024 * 1024;

    function decodeBase64(text) {
        const binary = atob(text);
        const bytes = new Uint8Array(binary.length);
        for (let i = 0; i < binary.length; ++i) {
            bytes[i] = binary.charCodeAt(i);
        }
        return bytes;
    }

    function isUtf8(bytes) {
        try {
            new TextDecoder("utf-8", { fatal: true }).decode(bytes);
            return true;
        } catch (error) {
            return false;
        }
    }

    // The module lists the first rows and warnings and counts them all.
    function reportForPage(report) {
        if (!report) {
            return null;
        }
        return Object.assign({}, report, {
            rowCount: report.rows.length + report.rowsNotListed,
            warnings: report.warnings.slice(0, warningsForPage),
        });
    }

    // A file made with its preview (`kind`), or the message; `judged` holds the bytes
    // whose encoding the page's help under a refusal speaks of.
    function postWithPreview(kind, outcome, judged) {
        if (outcome.converted) {
            postMessage(
                { kind, file: outcome.bytes.buffer, toolCount: outcome.toolCount, preview: outcome.report },
                [outcome.bytes.buffer],
            );
        } else {
            postMessage({ kind: "refused", message: outcome.message, help: outcome.help, utf8: isUtf8(judged) });
        }
    }

    const converterReady = createToolbridgeModule({ wasmBinary: decodeBase64(toolbridgeWasm) }).then((module) => ({
        convert: makeConverter(module),
        update: makeUpdater(module),
        updateTable: makeTableUpdater(module),
        kindOf: (bytes) => fileKindOf(module, bytes),
    }));
    converterReady.then(
        () => postMessage({ kind: "ready" }),
        (error) => postMessage({ kind: "unusable", reason: String((error && error.message) || error) }),
    );

    self.onmessage = async (event) => {
        const { table, fileName, unit, library, libraryName, machineTable, machineTableName } = event.data;
        const { convert, update, updateTable, kindOf } = await converterReady;
        const bytes = new Uint8Array(table);
        if (machineTable) {
            // The file chosen as the table is a library: it goes into the machine's
            // table, and the new table comes back with its preview.
            const machineBytes = new Uint8Array(machineTable);
            postWithPreview(
                "tableWritten",
                updateTable(bytes, fileName, machineBytes, machineTableName, { report: "page" }),
                machineBytes,
            );
            return;
        }
        if (kindOf(bytes.subarray(0, headerUpTo)) === "library") {
            // A tool library where the table goes: the page asks for the machine's table.
            postMessage({ kind: "library" });
            return;
        }
        if (library) {
            // A library to update from the table: its preview comes back, always.
            postWithPreview(
                "updated",
                update(bytes, fileName, new Uint8Array(library), libraryName, { report: "page", unit }),
                bytes,
            );
            return;
        }
        const outcome = convert(bytes, fileName, { report: bytes.length <= reportUpTo ? "page" : "none", unit });
        if (outcome.converted) {
            const library = outcome.bytes;
            postMessage(
                {
                    kind: "converted",
                    library: library.buffer,
                    toolCount: outcome.toolCount,
                    report: reportForPage(outcome.report),
                },
                [library.buffer],
            );
        } else {
            postMessage({ kind: "refused", message: outcome.message, help: outcome.help, utf8: isUtf8(bytes) });
        }
    };
})();
