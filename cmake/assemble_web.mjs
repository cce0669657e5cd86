// Puts the web build's files together:
//   node assemble_web.mjs page TEMPLATE STYLE MODULE WASM CONVERTER WORKER ICON32 ICON64 OUT PAGE_SCRIPT...
//   node assemble_web.mjs runner PROLOGUE MODULE CONVERTER RUNNER OUT VERSION
// The page is one file: style, script, the module's code and the icon inline, and a
// Content-Security-Policy that allows exactly that inline style and script (by
// their SHA-256), the compiling of the module, and a worker started from a blob:,
// and no connection at all. The module runs only in that worker: its code, with the
// converter and the worker's own script, is one string in the page's script, which
// the page turns into the worker's blob. A blob: worker inherits the page's policy.
import { createHash } from "node:crypto";
import { readFileSync, writeFileSync } from "node:fs";

const read = (file) => readFileSync(file, "utf8");
const sha256 = (text) => "'sha256-" + createHash("sha256").update(text, "utf8").digest("base64") + "'";
const [mode, ...files] = process.argv.slice(2);

if (mode === "page") {
    const [template, style, module, wasm, converter, worker, icon32, icon64, out, ...pageScripts] = files;
    const workerSource = [
        read(module),
        `var toolbridgeWasm = "${readFileSync(wasm).toString("base64")}";`,
        read(converter),
        read(worker),
    ].join("\n");
    const script = [`var toolbridgeWorkerSource = ${JSON.stringify(workerSource)};`, ...pageScripts.map(read)].join(
        "\n",
    );
    const css = read(style);
    if (script.includes("</script") || css.includes("</style")) {
        throw new Error("the inline script or style would end its element early");
    }
    const policy = [
        "default-src 'none'",
        `script-src ${sha256(script)} 'wasm-unsafe-eval'`,
        `style-src ${sha256(css)}`,
        "img-src data:",
        "connect-src 'none'",
        "font-src 'none'",
        "media-src 'none'",
        "object-src 'none'",
        "frame-src 'none'",
        "worker-src blob:",
        "manifest-src 'none'",
        "form-action 'none'",
        "base-uri 'none'",
    ].join("; ");
    const dataUrl = (file) => "data:image/png;base64," + readFileSync(file).toString("base64");
    // Replaced by function, so that no "$" in the script is read as a pattern.
    const page = read(template)
        .replace("@CONTENT_SECURITY_POLICY@", () => policy)
        .replace("@ICON_32@", () => dataUrl(icon32))
        .replace("@ICON_64@", () => dataUrl(icon64))
        .replace("@STYLE@", () => css)
        .replace("@SCRIPT@", () => script);
    writeFileSync(out, page);
} else if (mode === "runner") {
    const [prologue, module, converter, runner, out, version] = files;
    writeFileSync(
        out,
        [read(prologue), `const toolbridgeVersion = ${JSON.stringify(version)};`, read(module), read(converter), read(runner)].join(
            "\n",
        ),
    );
} else {
    throw new Error("usage: assemble_web.mjs page|runner FILES...");
}
