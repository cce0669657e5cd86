// What an update of a library, or a library written into the machine's table, does,
// under the outcome, before anything is saved: the warnings as a list, then every tool
// (new, changed with each changed column's old and new value, unchanged, only in the
// library; a conflict or not written in the machine's table) in a list the user can
// open and close.
// Everything the files say is put in as text, never as markup.
"use strict";

const updateView = (function () {
    const outcomeWords = {
        new: "new",
        changed: "changed",
        unchanged: "unchanged",
        onlyInLibrary: "only in the library",
        conflict: "conflict",
        notWritten: "not written",
    };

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

    function where(tool) {
        const places = [];
        if (tool.tableLine > 0) {
            places.push("table line " + tool.tableLine);
        }
        if (tool.libraryLine > 0) {
            places.push("library line " + tool.libraryLine);
        }
        return places.join(", ");
    }

    // A cell of a change as --check shows it: "(empty)", or the text and its unit (a
    // length's; a preview of the machine's table gives none).
    function shownValue(value, unit) {
        if (value === "") {
            return "(empty)";
        }
        return unit ? value + " " + unit : value;
    }

    function toolItem(tool) {
        const item = element("li", undefined, "update-" + tool.outcome);
        item.append(
            outcomeWords[tool.outcome] +
                ": tool " +
                tool.number +
                (tool.description === "" ? "" : " " + tool.description) +
                " (" +
                where(tool) +
                ")",
        );
        if (tool.changes.length > 0) {
            const changes = element("ul");
            for (const change of tool.changes) {
                changes.appendChild(
                    element("li", change.column + ": " + shownValue(change.old, change.unit) + " \u2192 " + shownValue(change.new, change.unit)),
                );
            }
            item.appendChild(changes);
        }
        return item;
    }

    // Fills `container` with the preview of the update of `libraryName`, or empties it
    // (null preview). `subject` titles the list of tools, before the name.
    function show(container, preview, libraryName, isolate, subject = "Every tool of the update of ") {
        container.replaceChildren();
        container.hidden = preview === null;
        if (preview === null) {
            return;
        }
        if (preview.warnings.length > 0) {
            const heading = element("h2", preview.warnings.length + (preview.warnings.length === 1 ? " warning" : " warnings"));
            heading.id = "update-warnings-heading";
            container.appendChild(heading);
            const list = element("ul", undefined, "warnings");
            list.id = "update-warnings";
            list.setAttribute("aria-labelledby", heading.id);
            for (const warning of preview.warnings) {
                list.appendChild(element("li", warning));
            }
            container.appendChild(list);
        }
        const details = element("details", undefined, "whole-report");
        details.id = "update-details";
        // The changed and new tools are what the user checks before saving.
        details.open = preview.changed + preview.added + (preview.conflicts || 0) <= 50;
        const summary = element("summary");
        summary.append(subject);
        summary.appendChild(isolate(libraryName));
        details.appendChild(summary);
        const list = element("ul", undefined, "update-tools");
        list.id = "update-tools";
        for (const tool of preview.tools) {
            list.appendChild(toolItem(tool));
        }
        details.appendChild(list);
        container.appendChild(details);
    }

    return { show };
})();
