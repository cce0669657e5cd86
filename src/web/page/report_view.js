// What the conversion read, under the outcome: the warnings as a list that shows
// without opening anything, then every record of the table in a table the user can
// open and close. Everything the table says is put in as text, never as markup.
"use strict";

const reportView = (function () {
    const columns = [
        { key: "line", heading: "Line" },
        { key: "number", heading: "Tool" },
        { key: "description", heading: "Description" },
        { key: "diameter", heading: "Diameter" },
        { key: "overallLength", heading: "Overall length" },
        { key: "type", heading: "Type" },
        { key: "material", heading: "Material" },
        { key: "flutes", heading: "Flutes" },
        { key: "fluteLength", heading: "Flute length" },
        { key: "cornerRadius", heading: "Corner radius" },
    ];
    // A left-out row names its reason across the columns of what would have been read.
    const readColumns = columns.length - 3;

    function element(tag, text, className) {
        const made = document.createElement(tag);
        if (text !== undefined) {
            made.textContent = text;
        }
        if (className) {
            made.className = className;
        }
        return made;
    }

    function plural(count, one, many) {
        return count.toLocaleString("en-US") + " " + (count === 1 ? one : many);
    }

    function warningList(report) {
        const list = element("ul", undefined, "warnings");
        list.id = "report-warnings";
        for (const warning of report.warnings) {
            list.appendChild(element("li", warning.text));
        }
        if (report.warningCount > report.warnings.length) {
            list.appendChild(
                element("li", "and " + plural(report.warningCount - report.warnings.length, "more", "more"), "more"),
            );
        }
        return list;
    }

    function rowOf(record, warnedLines) {
        const row = element("tr");
        if (warnedLines.has(record.line)) {
            row.className = "warned";
        } else if (record.emptyPocket) {
            row.className = "empty-pocket";
        } else if (record.leftOut !== undefined) {
            row.className = "left-out";
        }
        const line = element("th", String(record.line));
        line.scope = "row";
        row.appendChild(line);
        row.appendChild(element("td", record.number));
        row.appendChild(element("td", record.description, "description"));
        if (record.leftOut !== undefined) {
            const reason = element("td", "left out: " + record.leftOut, "reason");
            reason.colSpan = readColumns;
            row.appendChild(reason);
        } else {
            for (const column of columns.slice(3)) {
                row.appendChild(element("td", record[column.key], "number-like"));
            }
        }
        return row;
    }

    function wholeReport(report, tableName, isolate) {
        const details = element("details", undefined, "whole-report");
        details.id = "report-details";
        const summary = element("summary");
        summary.append("The whole report: " + plural(report.rowCount, "row", "rows") + " of ");
        summary.appendChild(isolate(tableName));
        details.appendChild(summary);

        const scroller = element("div", undefined, "table-scroller");
        // Scrolls sideways at high zoom: reachable from the keyboard, and named.
        scroller.tabIndex = 0;
        scroller.setAttribute("role", "region");
        scroller.setAttribute("aria-labelledby", "report-caption");
        const table = element("table");
        const caption = element("caption");
        caption.id = "report-caption";
        caption.append("Every row of ");
        caption.appendChild(isolate(tableName));
        caption.append(" after the header, in table order, by line number");
        table.appendChild(caption);
        const head = element("thead");
        const headings = element("tr");
        for (const column of columns) {
            const heading = element("th", column.heading);
            heading.scope = "col";
            headings.appendChild(heading);
        }
        head.appendChild(headings);
        table.appendChild(head);
        const body = element("tbody");
        table.appendChild(body);
        // The rows are made when the report is first opened: a thousand rows would
        // hold up the page just as a table is chosen.
        details.addEventListener("toggle", () => {
            if (!details.open || body.rows.length > 0) {
                return;
            }
            const warnedLines = new Set(report.warnings.map((warning) => warning.line));
            const rows = document.createDocumentFragment();
            for (const record of report.rows) {
                rows.appendChild(rowOf(record, warnedLines));
            }
            body.appendChild(rows);
        });
        scroller.appendChild(table);
        details.appendChild(scroller);
        if (report.rowCount > report.rows.length) {
            details.appendChild(
                element(
                    "p",
                    "The first " +
                        plural(report.rows.length, "row", "rows") +
                        " are shown; the command line's --check lists all " +
                        report.rowCount.toLocaleString("en-US") +
                        ".",
                    "hint",
                ),
            );
        }
        return details;
    }

    // Fills `container` with the report of `tableName`, or empties it (null report).
    function show(container, report, tableName, isolate) {
        container.replaceChildren();
        container.hidden = report === null;
        if (report === null) {
            return;
        }
        if (report.warnings.length > 0) {
            const heading = element("h2", plural(report.warningCount, "warning", "warnings"));
            heading.id = "report-warnings-heading";
            container.appendChild(heading);
            const list = warningList(report);
            list.setAttribute("aria-labelledby", heading.id);
            container.appendChild(list);
        }
        container.appendChild(wholeReport(report, tableName, isolate));
    }

    return { show };
})();
