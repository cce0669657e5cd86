// The page's flow, as dialog mode's: choose a table (button or drop), which is
// converted at once, in a worker; then save the library that already exists,
// through the browser's save picker where it has one, else as a download. With a
// library exported from the CAM system chosen too, the table updates that library
// instead, and the preview of the update shows before anything is saved. A tool
// library chosen where the table goes is sent to the machine: the page asks for the
// machine's latest table, writes the library into it, shows the preview and saves
// the new table.
//
// The page says only what it knows: a library is "converted to NAME" once the
// written file is closed; a download is "handed to the browser's downloads", whose
// final name the page cannot learn. Every line names the table it belongs to.
//
// toolbridgeWorkerSource (the module, the converter and conversion_worker.js, as one
// script), tableHelp, reportView and updateView come before this in the same script.
"use strict";

(function () {
    const selectButton = document.getElementById("select-table");
    const tableInput = document.getElementById("table-input");
    const tableHint = document.getElementById("step-table-hint");
    const saveButton = document.getElementById("save-library");
    const saveHint = document.getElementById("step-library-hint");
    const status = document.getElementById("status");
    const progress = document.getElementById("progress");
    const alertBox = document.getElementById("alert");
    const alertMessage = document.getElementById("alert-message");
    const alertHelp = document.getElementById("alert-help");
    const reportArea = document.getElementById("report");
    const unitInputs = Array.from(document.querySelectorAll('input[name="unit"]'));
    const unitQuestion = document.getElementById("unit-question");
    const answerMillimetres = document.getElementById("answer-millimetres");
    const answerInches = document.getElementById("answer-inches");
    const selectUpdateLibrary = document.getElementById("select-update-library");
    const updateLibraryInput = document.getElementById("update-library-input");
    const updateLibraryChosen = document.getElementById("update-library-chosen");
    const updateLibraryName = document.getElementById("update-library-name");
    const forgetUpdateLibrary = document.getElementById("forget-update-library");
    const machineTableStep = document.getElementById("machine-table-step");
    const machineTableLibrary = document.getElementById("machine-table-library");
    const selectMachineTable = document.getElementById("select-machine-table");
    const machineTableInput = document.getElementById("machine-table-input");

    // The module's memory ends at 4 GB; a library takes up to about 16 times its
    // table (short rows become long ones), and the conversion holds both, so a table
    // past this size would run out of memory only after a long wait.
    // A dense table of 56 MiB converted in 2.1 GB under node; one of 64 MiB ran out.
    const largestTable = 56 * 1024 * 1024;
    // Below this, reading and converting take too little time for a progress bar.
    const progressFrom = 2 * 1024 * 1024;
    // The library is written in pieces of this size, so no second copy is made.
    const writePiece = 4 * 1024 * 1024;
    // What the page's policy needs: compiling WebAssembly under 'wasm-unsafe-eval'.
    const browsersNeeded = "Chrome or Edge 97, Firefox 102, Safari 16 or later";
    const saveLabel = saveButton.textContent;
    const newTableLabel = "Save New PathPilot CSV";
    const canPickFile = () => typeof window.showSaveFilePicker === "function";

    function isolated(name) {
        const bdi = document.createElement("bdi");
        bdi.textContent = name;
        return bdi;
    }

    // A paragraph of text and file names ({name}), each name isolated from the text
    // around it, so that a name with right-to-left characters cannot reorder it.
    function line(...parts) {
        const paragraph = document.createElement("p");
        for (const part of parts) {
            paragraph.append(typeof part === "string" ? part : isolated(part.name));
        }
        return paragraph;
    }

    function tools(count) {
        return count + (count === 1 ? " tool" : " tools");
    }

    // An inch library is what everyone expects; a millimetre one is said, as the
    // desktop program's Success box says it.
    function inUnit(converted) {
        return converted.unit === "millimeters" ? " (millimetres)" : "";
    }

    // The conversion's message, word for word, with the file names in it isolated.
    function messageWithNames(message, names) {
        const parts = [];
        let rest = message;
        for (;;) {
            let at = -1;
            let found = "";
            for (const name of names) {
                const where = name === "" ? -1 : rest.indexOf(name);
                if (where !== -1 && (at === -1 || where < at)) {
                    at = where;
                    found = name;
                }
            }
            if (at === -1) {
                parts.push(rest);
                return parts;
            }
            parts.push(rest.slice(0, at), isolated(found));
            rest = rest.slice(at + found.length);
        }
    }

    // The status is the lines of the latest table, below the line of a save under
    // way, or the lines of a save that finished while that table was being taken
    // (kept until the next save or table).
    let carried = [];
    let savingLine = null;
    let current = [];

    function showStatus(...lines) {
        current = lines;
        status.replaceChildren(...carried, ...(savingLine === null ? [] : [savingLine]), ...current);
    }

    function showAlert(message, names, help) {
        alertMessage.replaceChildren(...messageWithNames(message, names));
        alertHelp.textContent = help;
        alertBox.classList.toggle("shown", message !== "");
    }

    function clearAlert() {
        showAlert("", [], "");
    }

    // Whatever was just shown is scrolled into view: at 200% zoom or in a narrow
    // window, the outcome is otherwise below the fold.
    function bringIntoView(element) {
        requestAnimationFrame(() => element.scrollIntoView({ block: "nearest" }));
    }

    function showProgress(label, fraction) {
        progress.hidden = false;
        progress.setAttribute("aria-label", label);
        if (fraction === null) {
            progress.removeAttribute("value");
        } else {
            progress.value = Math.round(fraction * 100);
        }
    }

    function hideProgress() {
        progress.hidden = true;
    }

    // The conversion runs in a worker made from the module's script; one stands
    // ready, having compiled the module. After each table it is ended, which gives
    // its memory back, and another is made.
    function startWorker() {
        const url = URL.createObjectURL(new Blob([toolbridgeWorkerSource], { type: "text/javascript" }));
        let worker;
        try {
            worker = new Worker(url);
        } catch (error) {
            URL.revokeObjectURL(url);
            return { worker: null, ready: Promise.reject(error) };
        }
        const ready = new Promise((resolve, reject) => {
            worker.onmessage = (event) => {
                if (event.data.kind === "ready") {
                    resolve();
                } else {
                    reject(new Error(event.data.reason));
                }
            };
            worker.onerror = (event) => {
                event.preventDefault();
                reject(new Error(event.message || "the converter could not start"));
            };
        });
        ready.then(
            () => URL.revokeObjectURL(url),
            () => URL.revokeObjectURL(url),
        );
        return { worker, ready };
    }

    let spareWorker = startWorker();
    let usable = true;

    // Checked at load, before a table is chosen: an older browser, or one whose
    // policy forbids compiling the module, is told so at once.
    spareWorker.ready.catch((error) => {
        usable = false;
        selectButton.disabled = true;
        tableHint.textContent = "This browser cannot convert tables here.";
        showAlert(
            "This browser cannot run this page's converter: it needs " + browsersNeeded + ".",
            [],
            "The browser said: " + error.message,
        );
    });

    // The unit the user chose for the table; the control's export does not say, so
    // it is inches unless the user says millimetres.
    function chosenUnit() {
        const checked = unitInputs.find((input) => input.checked);
        return checked ? checked.value : "inches";
    }

    // Converts the table, or with `toUpdate` ({ bytes, name }) updates that library
    // from it, or with `machineTable` ({ bytes, name }) writes the library chosen as
    // the table into the machine's table.
    function convertInWorker(slot, bytes, fileName, unit, toUpdate, machineTable) {
        return slot.ready.then(
            () =>
                new Promise((resolve, reject) => {
                    slot.worker.onmessage = (event) => resolve(event.data);
                    slot.worker.onerror = (event) => {
                        event.preventDefault();
                        reject(new Error(event.message || "the converter stopped"));
                    };
                    const message = { table: bytes.buffer, fileName, unit };
                    const moved = [bytes.buffer];
                    if (toUpdate) {
                        message.library = toUpdate.bytes.buffer;
                        message.libraryName = toUpdate.name;
                        moved.push(toUpdate.bytes.buffer);
                    }
                    if (machineTable) {
                        message.machineTable = machineTable.bytes.buffer;
                        message.machineTableName = machineTable.name;
                        moved.push(machineTable.bytes.buffer);
                    }
                    slot.worker.postMessage(message, moved);
                }),
        );
    }

    // The converted library waiting to be saved, or null; its bytes go as soon as it
    // is saved or another table is chosen.
    let library = null;
    // Only the latest table chosen counts, however the readings finish.
    let latestTable = 0;
    // The worker converting the latest table, ended when another table is chosen.
    let converting = null;
    // The latest table chosen, converted again when the user changes its unit.
    let lastTable = null;
    // The save under way, a promise, or null.
    let saving = null;
    // What the save step offers, said in its hint.
    let saveStep = "nothing";
    // The library exported from the CAM system that the table updates, or null.
    let libraryToUpdate = null;
    // The machine's table that the latest table chosen, a tool library, went into.
    let lastMachineTable = null;
    // The tool library chosen where the table goes, waiting for the machine's table.
    let libraryToSend = null;
    // What the save step offers: the library, or the new table for the control.
    let offer = "library";

    const saveHints = {
        nothing: () => "Offered once the table has been converted.",
        converting: () => "Offered once the table has been converted.",
        refused: () => "Nothing to save: the table could not be converted.",
        machineTable: () => "Offered once the machine's tool table has been chosen.",
        ready: () =>
            canPickFile()
                ? "Opens a save dialog for the " + (offer === "table" ? "new table." : "library.")
                : "Hands the " + (offer === "table" ? "new table" : "library") + " to the browser's downloads.",
        saving: () => "Saving the " + (offer === "table" ? "new table" : "library") + "\u2026",
        saved: () => "Saved. Choose a table to convert another.",
    };

    function showSaveStep(step) {
        if (step !== undefined) {
            saveStep = step;
        }
        const busy = saving !== null;
        saveButton.disabled = !busy && library === null;
        // While saving, the button keeps the focus it may have, but does nothing.
        if (busy) {
            saveButton.setAttribute("aria-disabled", "true");
            saveButton.textContent = "Saving\u2026";
            saveHint.textContent = saveHints.saving();
        } else {
            saveButton.removeAttribute("aria-disabled");
            saveButton.textContent = offer === "table" ? newTableLabel : saveLabel;
            saveHint.textContent = saveHints[saveStep]();
        }
    }

    // NAME.csv gives NAME-library.csv (any letter case of .csv); a name without that
    // extension gets -library.csv added, so the library never takes the table's name.
    function libraryNameFor(tableName) {
        const stem = /\.csv$/i.test(tableName) ? tableName.slice(0, -4) : tableName;
        return stem + "-library.csv";
    }

    // NAME.csv gives NAME-new.csv: the new table never takes the name of the table it
    // is made from, which is the backup of the control's table.
    function newTableNameFor(tableName) {
        const stem = /\.csv$/i.test(tableName) ? tableName.slice(0, -4) : tableName;
        return stem + "-new.csv";
    }

    function megabytes(size) {
        return (size / (1024 * 1024)).toFixed(size < 10 * 1024 * 1024 ? 1 : 0) + " MB";
    }

    // Reads the whole file, showing how far for a large one; null when another
    // table was chosen meanwhile.
    async function readTable(file, ticket) {
        const bytes = new Uint8Array(file.size);
        const reader = file.stream().getReader();
        const large = file.size >= progressFrom;
        let at = 0;
        let lastPause = performance.now();
        for (;;) {
            const { done, value } = await reader.read();
            if (done) {
                break;
            }
            // Pieces the browser has read ahead come back without a pause between
            // them, which would hold the page's thread for as long as they take.
            if (performance.now() - lastPause > 50) {
                await new Promise((resolve) => setTimeout(resolve, 0));
                lastPause = performance.now();
            }
            if (ticket !== latestTable) {
                reader.cancel();
                return null;
            }
            if (at + value.length > bytes.length) {
                throw new Error("the file changed while it was read");
            }
            bytes.set(value, at);
            at += value.length;
            if (large) {
                showProgress("Reading " + file.name, at / bytes.length);
            }
        }
        return at === bytes.length ? bytes : bytes.slice(0, at);
    }

    // The tool numbers of one outcome in the new table, the first twenty and how many
    // more.
    function numbersWith(preview, outcome) {
        const numbers = preview.tools.filter((tool) => tool.outcome === outcome).map((tool) => tool.number);
        const shown = numbers.slice(0, 20);
        const more = numbers.length - shown.length;
        return (
            (numbers.length === 1 ? "tool " : "tools ") +
            (more > 0 ? shown.join(", ") + " and " + more + " more" : shown.join(", "))
        );
    }

    // What to do with the new table: import it before measuring anything, what the
    // import does, the conflicts left as they are and the new tools to measure.
    function newTableAdvice(preview) {
        const lines = [
            line(preview.heading.split("\n")[1]),
            line("Importing it on the control replaces the control's whole tool table."),
        ];
        if (preview.conflicts > 0) {
            lines.push(line("Conflicts, left as the control has them: " + numbersWith(preview, "conflict") + "."));
        }
        if (preview.added > 0) {
            lines.push(
                line("Measure the lengths of the new tools on the control before using them: " + numbersWith(preview, "new") + "."),
            );
        }
        return lines;
    }

    // The summary and the export it comes from.
    function newTableSummary(preview) {
        return preview.heading.split("\n")[0];
    }

    function countLine(tableName, outcome) {
        if (outcome.newTable) {
            return line({ name: outcome.libraryName }, " into ", { name: tableName }, ": " + newTableSummary(outcome.preview) + ".");
        }
        if (outcome.preview) {
            return line({ name: tableName }, " updates ", { name: outcome.updating }, ": " + outcome.preview.summary + ".");
        }
        const report = outcome.report;
        if (report && report.summary) {
            return line({ name: tableName }, ": " + report.summary + ".");
        }
        if (outcome.toolCount === 0) {
            return line({ name: tableName }, ": no tools to save.");
        }
        return line({ name: tableName }, ": " + tools(outcome.toolCount) + " to save.");
    }

    function refuse(message, names, help) {
        hideProgress();
        showStatus();
        showAlert(message, names, help);
        showSaveStep("refused");
        bringIntoView(alertBox);
    }

    // A new table (or drop) replaces whatever the last one left: its conversion
    // stops, its library and report go. Gives the new table's ticket.
    function startOver() {
        const ticket = ++latestTable;
        library = null;
        libraryToSend = null;
        machineTableStep.hidden = true;
        if (converting !== null) {
            converting.worker.terminate();
            converting = null;
            spareWorker = startWorker();
        }
        if (saving === null) {
            carried = [];
        }
        hideProgress();
        clearAlert();
        unitQuestion.hidden = true;
        reportView.show(reportArea, null);
        showSaveStep("converting");
        return ticket;
    }

    // `machineTable`: the machine's table, when `file` is a tool library to write into it.
    async function takeTable(file, { folder = false, machineTable = null } = {}) {
        if (!usable) {
            return;
        }
        offer = machineTable === null ? "library" : "table";
        const ticket = startOver();
        lastTable = folder ? null : file;
        lastMachineTable = machineTable;
        const unit = chosenUnit();
        if (folder) {
            refuse("Error during conversion: cannot read " + file.name + ": it is a folder", [file.name], tableHelp.forFolder);
            return;
        }
        if (file.size > largestTable) {
            refuse(
                file.name + " is " + megabytes(file.size) + ": too large to convert in a browser, which gives this page " +
                    "at most 4 GB of memory (tables up to " + megabytes(largestTable) + " convert here).",
                [file.name],
                "Convert it with the desktop program (toolbridge --nogui TABLE.csv LIBRARY.csv), or with node: " +
                    "node toolbridge.mjs --nogui TABLE.csv LIBRARY.csv",
            );
            return;
        }
        showStatus(
            machineTable === null
                ? line("Converting ", { name: file.name }, "\u2026")
                : line("Writing ", { name: file.name }, " into ", { name: machineTable.name }, "\u2026"),
        );
        bringIntoView(status);
        let outcome;
        let head = new Uint8Array(0);
        const slot = spareWorker;
        const updating = machineTable === null ? libraryToUpdate : null;
        try {
            const bytes = await readTable(file, ticket);
            if (bytes === null) {
                return;
            }
            head = bytes.slice(0, tableHelp.headBytes);
            let toUpdate = null;
            let toSend = null;
            if (machineTable !== null) {
                const tableBytes = await readTable(machineTable, ticket);
                if (tableBytes === null) {
                    return;
                }
                // The help under a refusal is about the machine's table.
                head = tableBytes.slice(0, tableHelp.headBytes);
                toSend = { bytes: tableBytes, name: machineTable.name };
            } else if (updating !== null) {
                const libraryBytes = await readTable(updating, ticket);
                if (libraryBytes === null) {
                    return;
                }
                toUpdate = { bytes: libraryBytes, name: updating.name };
            }
            if (file.size >= progressFrom) {
                showProgress("Converting " + file.name, null);
            }
            converting = slot;
            spareWorker = null;
            outcome = await convertInWorker(slot, bytes, file.name, unit, toUpdate, toSend);
        } catch (error) {
            outcome = {
                kind: "refused",
                message: "Error during conversion: cannot read " + file.name + ": " + error.message,
                utf8: true,
                unread: true,
            };
        } finally {
            if (converting === slot) {
                slot.worker.terminate();
                converting = null;
                spareWorker = startWorker();
            }
        }
        if (ticket !== latestTable) {
            return;
        }
        hideProgress();
        if (saving !== null) {
            // The table waits for the save under way, whose outcome comes first.
            await saving;
            if (ticket !== latestTable) {
                return;
            }
        }
        const names = [file.name, ...(updating === null ? [] : [updating.name]), ...(machineTable === null ? [] : [machineTable.name])];
        if (outcome.kind === "library") {
            offer = "table";
            libraryToSend = file;
            machineTableLibrary.replaceChildren(isolated(file.name));
            machineTableStep.hidden = false;
            showStatus(line({ name: file.name }, " is a tool library: choose the machine's latest tool table to write it into."));
            showSaveStep("machineTable");
            bringIntoView(machineTableStep);
            return;
        }
        if (outcome.kind === "refused") {
            // The table's help is for a refused table, not for a refused library.
            const aboutLibrary =
                (updating !== null && outcome.message.includes(updating.name + ":")) ||
                (machineTable !== null && outcome.message.includes(file.name + ":"));
            const refusedTable = machineTable === null ? file : machineTable;
            // The page's own words for what a browser does, else the program's.
            const help =
                outcome.unread || aboutLibrary
                    ? ""
                    : tableHelp.forRefusedTable(refusedTable.size, head, outcome.utf8) || outcome.help || "";
            refuse(outcome.message, names, help);
            if (machineTable !== null) {
                // Another table can be chosen for the same library.
                libraryToSend = file;
                machineTableStep.hidden = false;
            }
            return;
        }
        if (outcome.kind === "tableWritten") {
            offer = "table";
            library = {
                bytes: new Uint8Array(outcome.file),
                toolCount: outcome.toolCount,
                report: null,
                preview: outcome.preview,
                newTable: true,
                libraryName: file.name,
                tableName: machineTable.name,
                name: newTableNameFor(machineTable.name),
            };
            showStatus(countLine(machineTable.name, library), ...newTableAdvice(outcome.preview));
            updateView.show(reportArea, outcome.preview, machineTable.name, isolated, "Every tool number of the new table from ");
            showSaveStep("ready");
            bringIntoView(status);
            return;
        }
        offer = "library";
        if (outcome.kind === "updated") {
            library = {
                bytes: new Uint8Array(outcome.file),
                toolCount: outcome.toolCount,
                report: null,
                preview: outcome.preview,
                updating: updating.name,
                tableName: file.name,
                // Saved under the export's own name, to import it again.
                name: updating.name,
            };
            showStatus(countLine(file.name, library));
            updateView.show(reportArea, outcome.preview, updating.name, isolated);
            showSaveStep("ready");
            bringIntoView(status);
            return;
        }
        library = {
            bytes: new Uint8Array(outcome.library),
            toolCount: outcome.toolCount,
            report: outcome.report || null,
            tableName: file.name,
            name: libraryNameFor(file.name),
            unit,
        };
        const lines = [countLine(file.name, outcome)];
        if (!outcome.report) {
            lines.push(
                line(
                    "The report of what was read is shown for tables up to 8 MB; " +
                        "toolbridge --check TABLE.csv (or node toolbridge.mjs --check TABLE.csv) prints it.",
                ),
            );
        }
        if (outcome.toolCount === 0) {
            lines.push(
                line(
                    "No row of the table could be read as a tool: the library would hold only its header line. " +
                        "Is this the tool table PathPilot exported?",
                ),
            );
        }
        showStatus(...lines);
        reportView.show(reportArea, outcome.report || null, file.name, isolated);
        showSaveStep("ready");
        // A suggestion, never a switch: the library stays in inches unless the user
        // answers Millimetres. A table whose title says metric is millimetres already.
        unitQuestion.hidden = !(
            unit === "inches" &&
            outcome.report &&
            outcome.report.looksMetric &&
            !outcome.report.unitFromTitle
        );
        bringIntoView(status);
    }

    function chooseUnit(unit) {
        for (const input of unitInputs) {
            input.checked = input.value === unit;
        }
        unitChanged();
    }

    // The table is converted again in the unit now chosen; its library and report
    // were made in the other one.
    function unitChanged() {
        unitQuestion.hidden = true;
        if (lastTable !== null && usable) {
            takeTable(lastTable, { machineTable: lastMachineTable });
        }
    }

    async function writeWithPicker(toSave) {
        let handle;
        try {
            handle = await window.showSaveFilePicker({
                suggestedName: toSave.name,
                types: [{ description: "CSV Files", accept: { "text/csv": [".csv"] } }],
            });
        } catch (error) {
            if (error && error.name === "AbortError") {
                return null; // cancelled: nothing written
            }
            throw {
                message: "Error during conversion: cannot create " + toSave.name + ": " + error.message,
                names: [toSave.name],
            };
        }
        const name = handle.name;
        let writable = null;
        try {
            writable = await handle.createWritable();
            const bytes = toSave.bytes;
            const large = bytes.length >= progressFrom;
            for (let at = 0; at < bytes.length; at += writePiece) {
                await writable.write(bytes.subarray(at, Math.min(at + writePiece, bytes.length)));
                if (large) {
                    showProgress("Saving " + name, Math.min(1, (at + writePiece) / bytes.length));
                }
            }
            await writable.close();
        } catch (error) {
            if (writable !== null) {
                // Nothing half-written is left: the browser drops what was written.
                try {
                    await writable.abort();
                } catch (ignored) {
                    // already failed for good; the message below says what happened
                }
            }
            throw { message: "Error during conversion: cannot write " + name + ": " + error.message, names: [name] };
        }
        const lines = toSave.newTable
            ? [
                  line(
                      "Wrote the new tool table ",
                      { name },
                      " from ",
                      { name: toSave.libraryName },
                      " and ",
                      { name: toSave.tableName },
                      ": " + newTableSummary(toSave.preview) + ".",
                  ),
                  ...newTableAdvice(toSave.preview),
              ]
            : [
                  toSave.preview
                      ? line("Updated ", { name }, " from ", { name: toSave.tableName }, ": " + toSave.preview.summary + ".")
                      : line(
                            "Converted " + tools(toSave.toolCount) + " from ",
                            { name: toSave.tableName },
                            " to ",
                            { name },
                            inUnit(toSave) + ".",
                        ),
              ];
        if (!/\.csv$/i.test(name)) {
            // Chromium's save dialog keeps a typed name as it is, and a page may not
            // rename the file it made: say so rather than promise .csv.
            lines.push(
                line(
                    "The name has no .csv at its end: rename the file to ",
                    { name: name + ".csv" },
                    toSave.newTable ? " before importing it on the control." : " before importing it into Fusion.",
                ),
            );
        }
        return lines;
    }

    function handToDownloads(toSave) {
        const url = URL.createObjectURL(new Blob([toSave.bytes], { type: "text/csv" }));
        const link = document.createElement("a");
        link.href = url;
        link.download = toSave.name;
        link.hidden = true;
        document.body.appendChild(link);
        link.click();
        link.remove();
        // The download has taken its copy well before then.
        setTimeout(() => URL.revokeObjectURL(url), 120000);
        if (toSave.newTable) {
            return [
                line(
                    "Handed the new tool table made from ",
                    { name: toSave.libraryName },
                    " and ",
                    { name: toSave.tableName },
                    " (" + newTableSummary(toSave.preview) + ") to the browser's downloads as ",
                    { name: toSave.name },
                    ".",
                ),
                ...newTableAdvice(toSave.preview),
                line("The browser may add a number to that name or change characters in it: take the newest file in your downloads."),
            ];
        }
        if (toSave.preview) {
            return [
                line(
                    "Handed the library updated from ",
                    { name: toSave.tableName },
                    " (" + toSave.preview.summary + ") to the browser's downloads as ",
                    { name: toSave.name },
                    ".",
                ),
                line("The browser may add a number to that name or change characters in it: take the newest file in your downloads."),
            ];
        }
        return [
            line(
                "Handed the library of " + tools(toSave.toolCount) + " from ",
                { name: toSave.tableName },
                " to the browser's downloads as ",
                { name: toSave.name },
                inUnit(toSave) + ".",
            ),
            line("The browser may add a number to that name or change characters in it: take the newest file in your downloads."),
        ];
    }

    async function save(toSave) {
        carried = [];
        clearAlert();
        const ticket = latestTable;
        savingLine = toSave.newTable
            ? line("Saving the new table from ", { name: toSave.tableName }, "\u2026")
            : line("Saving " + tools(toSave.toolCount) + " from ", { name: toSave.tableName }, "\u2026");
        showStatus();
        let lines;
        try {
            lines = canPickFile() ? await writeWithPicker(toSave) : handToDownloads(toSave);
        } catch (failure) {
            lines = failure;
        }
        savingLine = null;
        hideProgress();
        const sameTable = ticket === latestTable;
        if (lines === null || !Array.isArray(lines)) {
            // Cancelled or failed: the table's line again, and it can still be saved.
            const again = toSave.newTable
                ? [countLine(toSave.tableName, toSave), ...newTableAdvice(toSave.preview)]
                : [countLine(toSave.tableName, toSave)];
            showStatus(...(sameTable ? again : current));
            if (lines !== null) {
                showAlert(lines.message, lines.names, "");
                bringIntoView(alertBox);
            }
            return;
        }
        if (library === toSave) {
            library = null;
        }
        toSave.bytes = null;
        if (sameTable) {
            showStatus(...lines);
            saveStep = "saved";
        } else {
            // Another table was chosen meanwhile: this save's lines stay above its own.
            carried = lines;
            showStatus(...current);
        }
        bringIntoView(status);
    }

    selectButton.addEventListener("click", () => tableInput.click());
    // Choosing a library to update (or going back to converting) takes the table
    // chosen again, so what can be saved always matches what is shown.
    function updateLibraryChanged(file) {
        libraryToUpdate = file;
        updateLibraryChosen.hidden = file === null;
        updateLibraryName.replaceChildren(...(file === null ? [] : [isolated(file.name)]));
        if (lastTable !== null && usable) {
            takeTable(lastTable, { machineTable: lastMachineTable });
        }
    }
    selectUpdateLibrary.addEventListener("click", () => updateLibraryInput.click());
    updateLibraryInput.addEventListener("change", () => {
        const file = updateLibraryInput.files && updateLibraryInput.files[0];
        updateLibraryInput.value = "";
        if (file) {
            updateLibraryChanged(file);
        }
    });
    forgetUpdateLibrary.addEventListener("click", () => {
        updateLibraryChanged(null);
        selectUpdateLibrary.focus();
    });
    selectMachineTable.addEventListener("click", () => machineTableInput.click());
    machineTableInput.addEventListener("change", () => {
        const file = machineTableInput.files && machineTableInput.files[0];
        machineTableInput.value = "";
        if (file && libraryToSend !== null) {
            takeTable(libraryToSend, { machineTable: file });
        }
    });
    for (const input of unitInputs) {
        input.addEventListener("change", unitChanged);
    }
    // The answer's button goes with the question: the focus goes to the unit chosen.
    const focusUnit = (unit) => unitInputs.find((input) => input.value === unit).focus();
    answerMillimetres.addEventListener("click", () => {
        chooseUnit("millimeters");
        focusUnit("millimeters");
    });
    answerInches.addEventListener("click", () => {
        unitQuestion.hidden = true;
        focusUnit("inches");
    });
    tableInput.addEventListener("change", () => {
        const file = tableInput.files && tableInput.files[0];
        tableInput.value = ""; // choosing the same file again converts it again
        if (file) {
            takeTable(file);
        }
    });

    saveButton.addEventListener("click", () => {
        if (library === null || saving !== null) {
            return; // nothing to save, or a save under way: a second click does nothing
        }
        const hadFocus = document.activeElement === saveButton;
        const toSave = library;
        saving = save(toSave).finally(() => {
            saving = null;
            showSaveStep();
            if (hadFocus && saveButton.disabled) {
                // The button has nothing more to save; the focus goes on to what happened.
                document.getElementById("outcome").focus();
            }
        });
        showSaveStep();
    });

    // A table dropped anywhere on the page does what choosing it does.
    let dragDepth = 0;
    const carriesFiles = (event) =>
        event.dataTransfer && Array.from(event.dataTransfer.types || []).includes("Files");
    document.addEventListener("dragenter", (event) => {
        if (carriesFiles(event)) {
            ++dragDepth;
            document.body.classList.add("dragging");
        }
    });
    document.addEventListener("dragleave", () => {
        dragDepth = Math.max(0, dragDepth - 1);
        if (dragDepth === 0) {
            document.body.classList.remove("dragging");
        }
    });
    document.addEventListener("dragover", (event) => {
        event.preventDefault(); // allows the drop
        if (event.dataTransfer) {
            event.dataTransfer.dropEffect = "copy";
        }
    });
    document.addEventListener("drop", (event) => {
        event.preventDefault(); // the browser must not open the file instead
        dragDepth = 0;
        document.body.classList.remove("dragging");
        const files = event.dataTransfer && event.dataTransfer.files;
        if (!files || files.length === 0 || !usable) {
            return;
        }
        if (files.length > 1) {
            startOver();
            lastTable = null;
            refuse(files.length + " files were dropped at once; nothing was converted.", [], tableHelp.forSeveralFiles);
            return;
        }
        const item = event.dataTransfer.items && event.dataTransfer.items[0];
        const entry = item && typeof item.webkitGetAsEntry === "function" ? item.webkitGetAsEntry() : null;
        takeTable(files[0], { folder: entry !== null && entry.isDirectory });
    });
})();
