// The page's flow, as dialog mode's: choose a table (button or drop), which is
// converted at once in memory; then save the library that already exists, through
// the browser's save picker where it has one, else as a download. The module
// (createToolbridgeModule), its code (toolbridgeWasm, base64) and makeConverter
// come before this in the same script.
"use strict";

(function () {
    const selectButton = document.getElementById("select-table");
    const tableInput = document.getElementById("table-input");
    const saveButton = document.getElementById("save-library");
    const status = document.getElementById("status");
    const alertLine = document.getElementById("alert");

    function decodeBase64(text) {
        const binary = atob(text);
        const bytes = new Uint8Array(binary.length);
        for (let i = 0; i < binary.length; ++i) {
            bytes[i] = binary.charCodeAt(i);
        }
        return bytes;
    }

    // The module gets its code handed over, so it never fetches anything.
    const converterReady = createToolbridgeModule({ wasmBinary: decodeBase64(toolbridgeWasm) }).then(
        makeConverter,
    );

    // NAME.csv gives NAME-library.csv (any letter case of .csv); a name without that
    // extension gets -library.csv added, so the library never takes the table's name.
    function libraryNameFor(tableName) {
        const stem = /\.csv$/i.test(tableName) ? tableName.slice(0, -4) : tableName;
        return stem + "-library.csv";
    }

    function show(statusText, alertText) {
        status.textContent = statusText;
        alertLine.textContent = alertText;
    }

    // The converted library waiting to be saved, or null.
    let library = null;
    // Only the latest table chosen counts, however the readings finish.
    let latestTable = 0;

    async function takeTable(file) {
        const ticket = ++latestTable;
        library = null;
        saveButton.disabled = true;
        show("Converting " + file.name + "\u2026", "");
        let outcome;
        try {
            const bytes = new Uint8Array(await file.arrayBuffer());
            const convert = await converterReady;
            outcome = convert(bytes, file.name);
        } catch (error) {
            outcome = {
                converted: false,
                message: "Error during conversion: cannot read " + file.name + ": " + error.message,
            };
        }
        if (ticket !== latestTable) {
            return;
        }
        if (!outcome.converted) {
            show("", outcome.message);
            return;
        }
        library = {
            bytes: outcome.bytes,
            toolCount: outcome.toolCount,
            name: libraryNameFor(file.name),
        };
        saveButton.disabled = false;
        show(
            file.name + " is converted: the library is ready to save.",
            "",
        );
    }

    function reportSaved(name) {
        show("Converted " + library.toolCount + " tools to " + name, "");
    }

    // A typed name without an extension gets .csv, as in the desktop dialogs: the
    // picker hands back a file of the typed name, which is renamed where the
    // browser can rename it (move); elsewhere it keeps the name typed.
    async function addExtension(handle) {
        if (/\.[^.]+$/.test(handle.name) || typeof handle.move !== "function") {
            return handle.name;
        }
        try {
            await handle.move(handle.name + ".csv");
        } catch (error) {
            return handle.name;
        }
        return handle.name;
    }

    async function saveWithPicker(saving) {
        let handle;
        try {
            handle = await window.showSaveFilePicker({
                suggestedName: saving.name,
                types: [{ description: "CSV Files", accept: { "text/csv": [".csv"] } }],
            });
        } catch (error) {
            if (error && error.name === "AbortError") {
                return; // cancelled: nothing written, nothing shown
            }
            show("", "Error during conversion: cannot create " + saving.name + ": " + error.message);
            return;
        }
        const name = await addExtension(handle);
        try {
            const writable = await handle.createWritable();
            await writable.write(saving.bytes);
            await writable.close();
        } catch (error) {
            show("", "Error during conversion: cannot write " + name + ": " + error.message);
            return;
        }
        reportSaved(name);
    }

    function saveAsDownload(saving) {
        const url = URL.createObjectURL(new Blob([saving.bytes], { type: "text/csv" }));
        const link = document.createElement("a");
        link.href = url;
        link.download = saving.name;
        link.hidden = true;
        document.body.appendChild(link);
        link.click();
        link.remove();
        // The download has taken its copy once the click is handled.
        setTimeout(() => URL.revokeObjectURL(url), 60000);
        reportSaved(saving.name);
    }

    selectButton.addEventListener("click", () => tableInput.click());
    tableInput.addEventListener("change", () => {
        const file = tableInput.files && tableInput.files[0];
        tableInput.value = ""; // choosing the same file again converts it again
        if (file) {
            takeTable(file);
        }
    });

    saveButton.addEventListener("click", () => {
        if (library === null) {
            return;
        }
        if (typeof window.showSaveFilePicker === "function") {
            saveWithPicker(library);
        } else {
            saveAsDownload(library);
        }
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
        if (files && files.length > 0) {
            takeTable(files[0]);
        }
    });
})();
