// The page's own line of help under a message, where the message alone does not
// tell a machinist what to do in a browser. The conversion's message itself stays
// the native program's, word for word; these lines only stand beside it.
"use strict";

// What the first bytes of a file say it is, when it is plainly no table.
const tableHelp = (function () {
    const signatures = [
        { bytes: [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], kind: "a PNG picture" },
        { bytes: [0x50, 0x4b, 0x03, 0x04], kind: "a ZIP archive (an Excel workbook is one)" },
        { bytes: [0x50, 0x4b, 0x05, 0x06], kind: "a ZIP archive (an Excel workbook is one)" },
        { bytes: [0x25, 0x50, 0x44, 0x46, 0x2d], kind: "a PDF document" },
    ];
    const headBytes = 8;

    function plainlyNoTable(head) {
        const found = signatures.find(
            (signature) =>
                head.length >= signature.bytes.length && signature.bytes.every((byte, i) => head[i] === byte),
        );
        return found ? found.kind : null;
    }

    // For a table the conversion refused: `head` is the file's first bytes, `utf8`
    // whether all of it is UTF-8 text. Gives the line of help, or "" where the
    // message says enough (a row of eight fields names its line).
    function forRefusedTable(size, head, utf8) {
        if (size === 0) {
            return "The file is empty: choose the tool table that PathPilot exported.";
        }
        const kind = plainlyNoTable(head);
        if (kind !== null) {
            return "This file is " + kind + ", not a table: choose the tool table that PathPilot exported (CSV).";
        }
        if (!utf8) {
            return (
                'A browser reads tables only as UTF-8 text: open the table in a spreadsheet and save it as "CSV UTF-8", ' +
                "then choose that file."
            );
        }
        return "";
    }

    const forFolder = "This is a folder: open it and choose, or drop, the tool table inside.";
    const forSeveralFiles = "Convert one table at a time: choose or drop just the tool table.";

    return { headBytes, forRefusedTable, forFolder, forSeveralFiles };
})();
