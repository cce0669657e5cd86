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

    const converterReady = createToolbridgeModule({ wasmBinary: decodeBase64(toolbridgeWasm) }).then((module) => ({
        convert: makeConverter(module),
        update: makeUpdater(module),
    }));
    converterReady.then(
        () => postMessage({ kind: "ready" }),
        (error) => postMessage({ kind: "unusable", reason: String((error && error.message) || error) }),
    );

    self.onmessage = async (event) => {
        const { table, fileName, unit, library, libraryName } = event.data;
        const { convert, update } = await converterReady;
        const bytes = new Uint8Array(table);
        if (library) {
            // A library to update from the table: its preview comes back, always.
            const updated = update(bytes, fileName, new Uint8Array(library), libraryName, { report: "page", unit });
            if (updated.converted) {
                postMessage(
                    {
                        kind: "updated",
                        library: updated.bytes.buffer,
                        toolCount: updated.toolCount,
                        preview: updated.report,
                    },
                    [updated.bytes.buffer],
                );
            } else {
                postMessage({ kind: "refused", message: updated.message, help: updated.help, utf8: isUtf8(bytes) });
            }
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
