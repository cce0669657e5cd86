// toolbridge under node: `node toolbridge.mjs --nogui TABLE LIBRARY` converts,
// `--update TABLE LIBRARY [OUTPUT]` updates a library and `--update-table LIBRARY TABLE
// OUTPUT` writes a library into the machine's table, as the native program does, with
// the same bytes, messages and exit status; `--check`, `--help` and `--version` as it
// has them. The module and the conversion call (createToolbridgeModule,
// makeConverter) come before this in the same file, the module inside it
// (-sSINGLE_FILE=1), and the version is put in when the file is assembled. It writes
// as the native program does: a temporary file beside the library, renamed onto it;
// pipes and devices written directly.
import * as fs from "node:fs";
import * as path from "node:path";

// The C library's texts for the errors a table or a library can meet, so that the
// messages read as the native program's.
const errorTexts = {
    EACCES: "Permission denied",
    EBUSY: "Device or resource busy",
    EDQUOT: "Disk quota exceeded",
    EEXIST: "File exists",
    EFBIG: "File too large",
    EINVAL: "Invalid argument",
    EIO: "Input/output error",
    EISDIR: "Is a directory",
    ELOOP: "Too many levels of symbolic links",
    EMFILE: "Too many open files",
    ENAMETOOLONG: "File name too long",
    ENOENT: "No such file or directory",
    ENOSPC: "No space left on device",
    ENOTDIR: "Not a directory",
    ENXIO: "No such device or address",
    EPERM: "Operation not permitted",
    EROFS: "Read-only file system",
    ETXTBSY: "Text file busy",
    EXDEV: "Invalid cross-device link",
};

class ConversionError extends Error {
    constructor(message, help = "") {
        super(message);
        this.help = help;
    }
}

function fail(what, file, error) {
    const text = errorTexts[error.code] || error.message;
    throw new ConversionError(`Error during conversion: ${what} ${file}: ${text}`);
}

function readTable(file) {
    let descriptor;
    try {
        descriptor = fs.openSync(file, "r");
    } catch (error) {
        fail("cannot open", file, error);
    }
    try {
        return fs.readFileSync(descriptor);
    } catch (error) {
        fail("cannot read", file, error);
    } finally {
        fs.closeSync(descriptor);
    }
}

// A write may take fewer bytes than it is given (a file-size limit reached part way,
// a signal): what is left is written again until all of it is in or the write
// fails.
function writeAll(out, bytes) {
    for (let written = 0; written < bytes.length; ) {
        written += fs.writeSync(out, bytes, written, bytes.length - written);
    }
}

// The path a link leads to, followed link by link, so that the new library
// replaces the file the link names and the link stays.
function resolveLinks(destination) {
    let target = destination;
    for (let hops = 0; hops < 40; ++hops) {
        let link;
        try {
            if (!fs.lstatSync(target).isSymbolicLink()) {
                return target;
            }
            link = fs.readlinkSync(target);
        } catch (error) {
            if (error.code === "ENOENT") {
                return target;
            }
            fail("cannot follow the link", destination, error);
        }
        target = path.isAbsolute(link) ? link : path.join(path.dirname(target), link);
    }
    fail("cannot follow the link", destination, { code: "ELOOP" });
}

// The library is written beside its place under a temporary name and renamed onto
// it only when complete, so an existing library is either kept or replaced whole.
// A pipe or a device is written directly.
function writeLibrary(destination, bytes) {
    let existing = null;
    try {
        existing = fs.statSync(destination);
    } catch (error) {
        if (error.code !== "ENOENT") {
            fail("cannot create", destination, error);
        }
    }
    if (existing && existing.isDirectory()) {
        fail("cannot write", destination, { code: "EISDIR" });
    }
    if (existing && !existing.isFile()) {
        let out;
        try {
            out = fs.openSync(destination, fs.constants.O_WRONLY | fs.constants.O_TRUNC);
        } catch (error) {
            fail("cannot open", destination, error);
        }
        try {
            writeAll(out, bytes);
        } catch (error) {
            fail("cannot write", destination, error);
        } finally {
            fs.closeSync(out);
        }
        return;
    }
    const target = resolveLinks(destination);
    if (existing) {
        try {
            fs.accessSync(target, fs.constants.W_OK);
        } catch (error) {
            fail("cannot write", destination, error);
        }
    }
    const folder = path.dirname(target);
    let temporary = null;
    let out;
    for (let attempt = 0; out === undefined; ++attempt) {
        const name = path.join(
            folder,
            `.${path.basename(target).slice(0, 80)}.toolbridge-${process.pid}-${attempt}.tmp`,
        );
        try {
            out = fs.openSync(name, "wx", 0o666);
            temporary = name;
        } catch (error) {
            if (error.code !== "EEXIST" || attempt >= 100) {
                fail("cannot create", destination, error);
            }
        }
    }
    try {
        try {
            if (existing) {
                fs.fchmodSync(out, existing.mode & 0o7777);
            }
            writeAll(out, bytes);
            // An old library is replaced only by a new one that is on the disk.
            if (existing) {
                fs.fsyncSync(out);
            }
        } catch (error) {
            fail("cannot write", destination, error);
        } finally {
            fs.closeSync(out);
        }
        try {
            fs.renameSync(temporary, target);
        } catch (error) {
            fail("cannot replace", destination, error);
        }
        temporary = null;
    } finally {
        if (temporary !== null) {
            fs.rmSync(temporary, { force: true });
        }
    }
}

// The one handler of conversion failures, as the native command line has: `step`
// converts and, on success, writes what it made; a failure's message goes to
// standard error and the exit status is 1. Anything else is a fault of the runner.
function exitStatusOf(step) {
    try {
        const outcome = step();
        if (!outcome.converted) {
            throw new ConversionError(outcome.message, outcome.help);
        }
        return 0;
    } catch (error) {
        if (!(error instanceof ConversionError)) {
            throw error;
        }
        // The line of help under the message, as the native program prints it.
        process.stderr.write(error.message + "\n" + (error.help ? error.help + "\n" : ""));
        return 1;
    }
}

// A command's paths and the table's unit: `--mm` anywhere after the mode's word says
// the table is in millimetres; without it the table is in inches.
function readCommand(args) {
    const words = args.slice(1);
    return {
        unit: words.includes("--mm") ? "millimeters" : "inches",
        paths: words.filter((word) => word !== "--mm"),
    };
}

// The bytes of the file a conversion would replace, when it is a regular file that
// can be read; else null, and the conversion says what is wrong, as it always has.
function existingFile(file) {
    try {
        return fs.statSync(file).isFile() ? fs.readFileSync(file) : null;
    } catch {
        return null;
    }
}

function runCommandLine(convert, refusalToReplace, args) {
    const { unit, paths } = readCommand(args);
    if (paths.length < 2) {
        process.stderr.write("usage: toolbridge --nogui [--mm] TABLE.csv LIBRARY.csv\n");
        return 1;
    }
    const [tableFile, libraryFile] = paths;
    return exitStatusOf(() => {
        // A library the CAM user tuned is updated (--update), never replaced unasked.
        const existing = existingFile(libraryFile);
        const refusal = existing === null ? null : refusalToReplace(existing, libraryFile);
        if (refusal !== null) {
            return { converted: false, message: refusal };
        }
        return convert(readTable(tableFile), tableFile, {
            takeLibrary: (library) => writeLibrary(libraryFile, library),
            report: "none",
            unit,
        });
    });
}

// `--update TABLE LIBRARY [OUTPUT]`: the library the CAM user tuned, updated from the
// table, written to OUTPUT or in place of LIBRARY as a library is written; standard
// output stays silent.
function runUpdate(update, args) {
    const { unit, paths } = readCommand(args);
    if (paths.length < 2) {
        process.stderr.write(
            "usage: toolbridge --update [--mm] TABLE.csv LIBRARY.csv [OUTPUT.csv]\n",
        );
        return 1;
    }
    const [tableFile, libraryFile] = paths;
    const outputFile = paths.length >= 3 ? paths[2] : libraryFile;
    return exitStatusOf(() =>
        update(readTable(tableFile), tableFile, readTable(libraryFile), libraryFile, {
            takeLibrary: (library) => writeLibrary(outputFile, library),
            report: "none",
            unit,
        }),
    );
}

// `--check TABLE [LIBRARY]`: what a conversion would read, or what an update of the
// library would do, on standard output, and no library; the native program's report,
// messages and exit status.
function runCheck(module, args) {
    const { unit, paths } = readCommand(args);
    if (paths.length < 1) {
        process.stderr.write("usage: toolbridge --check [--mm] TABLE.csv [LIBRARY.csv]\n");
        return 1;
    }
    const tableFile = paths[0];
    // A library first: what --update-table would write into the table.
    if (paths.length >= 2 && kindOfFile(module, paths[0]) === "library") {
        if (unit !== "inches") {
            process.stderr.write(noUnitForTableUpdate);
            return 1;
        }
        return exitStatusOf(() => {
            const outcome = makeTableUpdater(module)(
                readTable(paths[0]),
                paths[0],
                readTable(paths[1]),
                paths[1],
                { report: "text" },
            );
            if (outcome.converted) {
                writeAll(1, Buffer.from(outcome.report));
            }
            return outcome;
        });
    }
    return exitStatusOf(() => {
        const outcome =
            paths.length >= 2
                ? makeUpdater(module)(readTable(tableFile), tableFile, readTable(paths[1]), paths[1], {
                      report: "text",
                      unit,
                  })
                : makeConverter(module)(readTable(tableFile), tableFile, { report: "text", unit });
        if (outcome.converted) {
            writeAll(1, Buffer.from(outcome.report));
        }
        return outcome;
    });
}

// What a file is by its content ("library", "table" or "other"), as the native
// program tells it: a file that is no regular file, or cannot be read, is "other".
function kindOfFile(module, file) {
    try {
        if (!fs.statSync(file).isFile()) {
            return "other";
        }
        return fileKindOf(module, fs.readFileSync(file));
    } catch {
        return "other";
    }
}

// Whether two paths name one existing file, links followed.
function sameFile(a, b) {
    try {
        const first = fs.statSync(a, { bigint: true });
        const second = fs.statSync(b, { bigint: true });
        return first.dev === second.dev && first.ino === second.ino;
    } catch {
        return false;
    }
}

const noUnitForTableUpdate =
    "toolbridge: --mm does not go with a library and a table: the table's title says " +
    "whether it is in millimetres\n";

// `--update-table LIBRARY TABLE OUTPUT`: the library written into a new table for the
// control, never over the table or the library; what it found on standard error.
function runTableUpdate(module, args) {
    const paths = args.slice(1);
    if (paths.includes("--mm")) {
        process.stderr.write(noUnitForTableUpdate);
        return 1;
    }
    if (paths.length < 3) {
        process.stderr.write(
            "usage: toolbridge --update-table LIBRARY.csv TABLE.csv OUTPUT.csv\n",
        );
        return 1;
    }
    const [libraryFile, tableFile, outputFile] = paths;
    if (kindOfFile(module, libraryFile) === "table" && kindOfFile(module, tableFile) === "library") {
        process.stderr.write(
            `Error during conversion: ${libraryFile} is a tool table and ${tableFile} a tool ` +
                "library, the other way round: to write the library into the table, run " +
                `toolbridge --update-table ${tableFile} ${libraryFile} OUTPUT.csv; to update the ` +
                `library from the table, toolbridge --update ${libraryFile} ${tableFile}\n`,
        );
        return 1;
    }
    const updateTable = makeTableUpdater(module);
    const clash = sameFile(outputFile, tableFile)
        ? "table"
        : sameFile(outputFile, libraryFile)
          ? "library"
          : "none";
    return exitStatusOf(() => {
        const empty = new Uint8Array(0);
        const table = clash === "none" ? readTable(tableFile) : empty;
        const library = clash === "none" ? readTable(libraryFile) : empty;
        const outcome = updateTable(library, libraryFile, table, tableFile, {
            takeTable: (bytes) => writeLibrary(outputFile, bytes),
            report: "messages",
            clash,
            outputName: outputFile,
        });
        if (outcome.converted) {
            process.stderr.write(outcome.report);
        }
        return outcome;
    });
}

// Ctrl+C, a closed terminal or kill stop the program between its steps, never
// inside one: the conversion and the write are synchronous, so these run only after
// the temporary file is renamed or removed, and then end the program as the
// signal would have.
for (const signal of ["SIGINT", "SIGTERM", "SIGHUP"]) {
    process.on(signal, () => {
        process.removeAllListeners(signal);
        process.kill(process.pid, signal);
    });
}

const usage =
    "usage: node toolbridge.mjs --nogui [--mm] TABLE.csv LIBRARY.csv\n" +
    "           convert at once\n" +
    "       node toolbridge.mjs --update [--mm] TABLE.csv LIBRARY.csv [OUTPUT.csv]\n" +
    "           update a library exported from the CAM system from the table\n" +
    "       node toolbridge.mjs --update-table LIBRARY.csv TABLE.csv OUTPUT.csv\n" +
    "           write the library into a new table for the control, keeping every\n" +
    "           length the machine measured\n" +
    "       node toolbridge.mjs --check [--mm] TABLE.csv [LIBRARY.csv]\n" +
    "           print what a conversion (or an update) would do, and write nothing\n" +
    "       node toolbridge.mjs --check LIBRARY.csv TABLE.csv\n" +
    "           print what --update-table would do, and write nothing\n" +
    "       node toolbridge.mjs --help | -h\n" +
    "           print this help\n" +
    "       node toolbridge.mjs --version\n" +
    "           print the version\n" +
    "\n" +
    "TABLE.csv is the tool table a PathPilot control exports, in inches (in\n" +
    "millimetres with --mm); LIBRARY.csv is a Fusion tool library. Its cutting data\n" +
    "(5000 rpm, 0.002 in or 0.0508 mm per tooth) is a starting point to set in the\n" +
    "CAM system. With --update-table, TABLE.csv is the control's latest export and\n" +
    "stays as its backup; its title gives the unit. Import OUTPUT.csv on the control\n" +
    "before measuring anything there.\n" +
    "Exit status: 0 when converted, updated or checked; 1 when a file cannot be read\n" +
    "or written (the reason on standard error); 2 for anything else: the dialogs are\n" +
    "the page's, toolbridge.html.\n";

const args = process.argv.slice(2);
if (args[0] === "--help" || args[0] === "-h") {
    writeAll(1, Buffer.from(usage));
} else if (args[0] === "--version") {
    // toolbridgeVersion is put in front of this script when the runner is assembled.
    writeAll(1, Buffer.from(`toolbridge ${toolbridgeVersion}\n`));
} else if (args[0] === "--check") {
    process.exitCode = runCheck(await createToolbridgeModule(), args);
} else if (args[0] === "--update-table") {
    process.exitCode = runTableUpdate(await createToolbridgeModule(), args);
} else if (args[0] === "--update") {
    process.exitCode = runUpdate(makeUpdater(await createToolbridgeModule()), args);
} else if (args[0] !== "--nogui") {
    process.stderr.write(
        "toolbridge: the node runner has no dialogs; open toolbridge.html, or convert with: " +
            "node toolbridge.mjs --nogui TABLE.csv LIBRARY.csv\n",
    );
    process.exitCode = 2;
} else {
    const module = await createToolbridgeModule();
    const convert = makeConverter(module);
    const refusalToReplace = makeReplacementCheck(module);
    const timingRuns = Number.parseInt(process.env.TOOLBRIDGE_TIMING_RUNS || "0", 10);
    if (timingRuns > 0) {
        // For the benchmark: converts into a new library this many times and prints
        // the median time of one conversion in milliseconds, measured in here.
        const times = [];
        for (let run = 0; run < timingRuns && process.exitCode !== 1; ++run) {
            fs.rmSync(readCommand(args).paths[1] || "", { force: true });
            const start = process.hrtime.bigint();
            process.exitCode = runCommandLine(convert, refusalToReplace, args);
            times.push(Number(process.hrtime.bigint() - start) / 1e6);
        }
        times.sort((a, b) => a - b);
        process.stdout.write(times[Math.floor(times.length / 2)].toFixed(3) + "\n");
    } else {
        process.exitCode = runCommandLine(convert, refusalToReplace, args);
    }
}
