// What the conversion read, under the outcome: the warnings as a list that shows
// without opening anything, then every record of the table in a table the user can
// open and close. Everything the table says is put in as text, never as markup.
"use strict";

const reportView = (function () {
    // The columns of --check's report, in its order: line and tool, what was read,
    // the description last.
    const readColumns = [
        { key: "type", heading: "Type" },
        { key: "material", heading: "Material" },
        { key: "flutes", heading: "Flutes" },
        { key: "fluteLength", heading: "Flute length" },
        { key: "cornerRadius", heading: "Corner radius" },
        { key: "diameter", heading: "Diameter" },
        { key: "overallLength", heading: "Overall length" },
        { key: "maxRpm", heading: "Max RPM" },
    ];
    const headings = ["Line", "Tool", ...readColumns.map((column) => column.heading), "Description"];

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

    // A value the library guessed: marked with the same * as --check's report, and
    // said in words to a screen reader.
    function readCell(record, key) {
        const cell = element("td", record[key], "number-like");
        if (record.guessed.includes(key)) {
            cell.classList.add("guessed");
            const mark = element("span", "*");
            mark.setAttribute("aria-hidden", "true");
            cell.appendChild(mark);
            cell.appendChild(element("span", " guessed", "visually-hidden"));
        }
        return cell;
    }

    function rowOf(record, warnedLines) {
        const row = element("tr");
        if (warnedLines.has(record.line)) {
            row.className = "warned";
        } else if (record.columnHeadings) {
            row.className = "column-headings";
        } else if (record.emptyPocket) {
            row.className = "empty-pocket";
        } else if (record.leftOut !== undefined) {
            row.className = "left-out";
        }
        const line = element("th", String(record.line));
        line.scope = "row";
        row.appendChild(line);
        row.appendChild(element("td", record.number));
        if (record.leftOut !== undefined) {
            const why = record.columnHeadings ? record.leftOut : "left out: " + record.leftOut;
            const reason = element("td", why, "reason");
            reason.colSpan = readColumns.length;
            row.appendChild(reason);
        } else {
            for (const column of readColumns) {
                row.appendChild(readCell(record, column.key));
            }
        }
        row.appendChild(element("td", record.description, "description"));
        return row;
    }

    function wholeReport(report, tableName, isolate) {
        const details = element("details", undefined, "whole-report");
        details.id = "report-details";
        const summary = element("summary");
        summary.append("The whole report: " + plural(report.rowCount, "row", "rows") + " of ");
        summary.appendChild(isolate(tableName));
        details.appendChild(summary);

        // The caption stands above the scrolling box rather than in the table, so that
        // it is never cut off by a table wider than the window.
        const caption = element("p", undefined, "caption");
        caption.id = "report-caption";
        caption.append("Every row of ");
        caption.appendChild(isolate(tableName));
        caption.append(" after the header, in table order, by line number");
        details.appendChild(caption);
        if (report.rows.some((record) => record.guessed && record.guessed.length > 0)) {
            details.appendChild(element("p", report.guessedNote, "guessed-note"));
        }
        const sideways = element(
            "p",
            "The table is wider than the window: scroll it sideways to see every column " +
                "(its scroll bar is at the bottom of the box, or click the table and use the arrow keys).",
            "hint sideways",
        );
        sideways.hidden = true;
        details.appendChild(sideways);

        // The box scrolls both ways and is never taller than the window, so its
        // sideways scroll bar is always in reach; reachable from the keyboard, and named.
        const scroller = element("div", undefined, "table-scroller");
        scroller.tabIndex = 0;
        scroller.setAttribute("role", "region");
        scroller.setAttribute("aria-labelledby", "report-caption");
        const table = element("table");
        table.setAttribute("aria-labelledby", "report-caption");
        const head = element("thead");
        const headingRow = element("tr");
        for (const text of headings) {
            const heading = element("th", text);
            heading.scope = "col";
            headingRow.appendChild(heading);
        }
        head.appendChild(headingRow);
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
            new ResizeObserver(() => {
                sideways.hidden = scroller.scrollWidth <= scroller.clientWidth;
            }).observe(scroller);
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
