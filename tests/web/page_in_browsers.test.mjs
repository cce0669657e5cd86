// toolbridge.html in three browser engines, opened from file:// as a machinist opens
// it: a table chosen through the page's file input converts to the golden library's
// bytes, written through the save picker or downloaded; a bad table shows the native
// program's message and saves nothing; cancelling the picker changes nothing; and
// no request leaves the page.
//
// Set by run-browser-tests.sh:
//   TOOLBRIDGE_PAGE          the page under test
//   TOOLBRIDGE_NATIVE        the native program, whose messages the page must repeat
//   TOOLBRIDGE_ENGINES       optional: a comma-separated subset of chromium,firefox,webkit
//   TOOLBRIDGE_SCREENSHOTS   optional: a folder for the documentation's screenshots,
//                            taken in Chromium at a fixed window size
import assert from 'node:assert/strict';
import {spawnSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {createRequire} from 'node:module';
import {after, before, describe, it} from 'node:test';
import {fileURLToPath, pathToFileURL} from 'node:url';

import {engine_names, launch_engine} from './engines.mjs';
import {start_request_recorder} from './request_recorder.mjs';

const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const page_url = pathToFileURL(path.resolve(required_env('TOOLBRIDGE_PAGE'))).href;
const native_program = path.resolve(required_env('TOOLBRIDGE_NATIVE'));
const engines = (process.env.TOOLBRIDGE_ENGINES || engine_names.join(',')).split(',');
const screenshot_dir = process.env.TOOLBRIDGE_SCREENSHOTS;

function required_env(name) {
    const value = process.env[name];
    if (!value) throw new Error(`${name} is not set`);
    return value;
}

// The tables the tests choose, under the names the page sees.
const fixtures = fs.mkdtempSync(path.join(os.tmpdir(), 'toolbridge-page-tables-'));
const sample_case = path.join(repository, 'tests/end_to_end/cases/sample_table');
const sample_table = path.join(fixtures, 'tool_table.csv');
const sample_library_name = 'tool_table-library.csv';
const golden_library = fs.readFileSync(path.join(sample_case, 'expected.csv'));
fs.copyFileSync(path.join(repository, 'examples/tool_table.csv'), sample_table);
assert.ok(
    fs.readFileSync(sample_table).equals(fs.readFileSync(path.join(sample_case, 'table.csv'))),
    'examples/tool_table.csv is no longer the sample case\'s table: update the case',
);
// One tool per record after the header; every record ends in CR LF.
const sample_tools = golden_library.toString('latin1').split('\r\n').length - 2;
// A library exported from the CAM system, the machine's table some weeks later, and
// the updated library the program writes from them.
const update_case = path.join(repository, 'tests/end_to_end/cases/update_in_place');
const update_table = path.join(fixtures, 'machine_table.csv');
fs.copyFileSync(path.join(update_case, 'table.csv'), update_table);
const exported_library = fs.readFileSync(path.join(update_case, 'existing.csv'));
const updated_library = fs.readFileSync(path.join(update_case, 'expected.csv'));
// The same export sent to the machine: the control's table, and the new table and
// preview the program makes from both.
const cam_export = path.join(fixtures, 'cam_export.csv');
fs.writeFileSync(cam_export, exported_library);
const control_table = path.join(fixtures, 'control_table.csv');
fs.copyFileSync(path.join(repository, 'tests/update/fixtures/control_table.csv'), control_table);
const empty_table = path.join(fixtures, 'empty.csv');
fs.writeFileSync(empty_table, '');
const eight_fields_table = path.join(fixtures, 'eight_fields.csv');
fs.copyFileSync(
    path.join(repository, 'tests/end_to_end/cases/eight_fields_creates_nothing/table.csv'),
    eight_fields_table,
);

// The mistakes users make, shared with the command line and dialog mode: the page's
// rows, each a table and maybe a library to update, its message and help.
const mistakes_folder = path.join(repository, 'tests/fixtures/mistakes');
const mistakes_on_the_page = fs
    .readFileSync(path.join(mistakes_folder, 'mistakes.tsv'), 'utf8')
    .split('\n')
    .map((row) => row.split('\t'))
    .filter(([front_end]) => front_end === 'page')
    .map(([, files, message, help]) => ({files: files.split(' '), message, help: help ?? ''}));

// A byte that is no UTF-8: the page must judge the table's bytes, not text a
// browser decoded leniently.
const latin1_table = path.join(fixtures, 'latin1.csv');
fs.copyFileSync(
    path.join(repository, 'tests/end_to_end/utf8_cases/invalid_utf8_names_the_line/table.csv'),
    latin1_table,
);

// The sample's first tool alone; a table whose rows are no tools; a table whose
// name would reverse the text around it were it not isolated.
const one_tool_table = path.join(fixtures, 'one_tool.csv');
fs.writeFileSync(one_tool_table, fs.readFileSync(sample_table, 'latin1').split('\r\n').slice(0, 3).join('\r\n') + '\r\n', 'latin1');
const no_tools_table = path.join(fixtures, 'names.csv');
fs.writeFileSync(no_tools_table, 'Name,Qty\r\nbolt,4\r\n');
const reversing_table = path.join(fixtures, 'evil\u202Evsc.exe.csv');
fs.copyFileSync(sample_table, reversing_table);

// Files that are plainly no table, or not UTF-8, each with the help the page adds
// under the native message.
const utf8_help = 'A browser reads tables only as UTF-8 text: open the table in a spreadsheet and save it as "CSV UTF-8", then choose that file.';
const not_a_table_help = (kind) =>
    `This file is ${kind}, not a table: choose the tool table that PathPilot exported (CSV).`;
const helped_tables = [
    {name: 'empty.csv', bytes: Buffer.alloc(0), help: 'The file is empty: choose the tool table that PathPilot exported.'},
    {name: 'latin1.csv', file: latin1_table_path(), help: utf8_help},
    {name: 'utf16.csv', bytes: Buffer.concat([Buffer.from([0xff, 0xfe]), Buffer.from('Tool,Description\r\n', 'utf16le')]), help: utf8_help},
    {name: 'photo.csv', bytes: Buffer.from('89504e470d0a1a0a0000000d49484452', 'hex'), help: not_a_table_help('a PNG picture')},
    {name: 'tools.xlsx', bytes: Buffer.from('504b03041400060008000000210088ff9a1e', 'hex'), help: not_a_table_help('a ZIP archive (an Excel workbook is one)')},
    {name: 'tools.pdf', bytes: Buffer.from('%PDF-1.7\n%\xe2\xe3\n', 'latin1'), help: not_a_table_help('a PDF document')},
    {name: 'eight_fields.csv', file: path.join(repository, 'tests/end_to_end/cases/eight_fields_creates_nothing/table.csv'), help: ''},
];
for (const table of helped_tables) {
    table.path = path.join(fixtures, 'helped', table.name);
    fs.mkdirSync(path.dirname(table.path), {recursive: true});
    if (table.file) fs.copyFileSync(table.file, table.path);
    else fs.writeFileSync(table.path, table.bytes);
}
function latin1_table_path() {
    return path.join(repository, 'tests/end_to_end/utf8_cases/invalid_utf8_names_the_line/table.csv');
}

// A table of several megabytes (the sample's tools again and again), and one past
// what the page converts, made sparse so that it costs no disk.
const large_table = path.join(fixtures, 'large.csv');
{
    const lines = fs.readFileSync(sample_table, 'latin1').split('\r\n').filter((row) => row !== '');
    const rows = lines.slice(1).join('\r\n') + '\r\n';
    fs.writeFileSync(large_table, lines[0] + '\r\n' + rows.repeat(Math.ceil(6e6 / rows.length)), 'latin1');
}
const huge_table = path.join(fixtures, 'huge.csv');
fs.closeSync(fs.openSync(huge_table, 'w'));
fs.truncateSync(huge_table, 300 * 1024 * 1024);

// The table that shows every reason and warning once, and what --check says of it.
const report_table = path.join(fixtures, 'report', 'table.csv');
fs.mkdirSync(path.dirname(report_table));
fs.copyFileSync(path.join(repository, 'tests/fixtures/report/table.csv'), report_table);

// A table in millimetres, its millimetre library, and what the program makes of it
// read in inches.
const metric_case = path.join(repository, 'tests/end_to_end/cases/millimetre_table');
const metric_table = path.join(fixtures, 'metric.csv');
fs.copyFileSync(path.join(metric_case, 'table.csv'), metric_table);
const metric_library = fs.readFileSync(path.join(metric_case, 'expected.csv'));
// The same rows under the title a control running in millimetres writes.
const metric_titled_table = path.join(fixtures, 'metric-titled.csv');
fs.copyFileSync(path.join(repository, 'tests/end_to_end/cases/metric_title_table/table.csv'), metric_titled_table);

// axe-core's every rule, AAA and experimental ones included.
const axe_source = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

// A page that does reach out, to show that each engine's request checks would
// notice: without it, a check that sees nothing proves nothing.
const reaching_page = path.join(fixtures, 'reaching_out.html');
fs.writeFileSync(
    reaching_page,
    '<!doctype html><html><head><meta charset="utf-8">' +
        '<style>@font-face{font-family:Far;src:url(https://fonts.toolbridge.invalid/far.woff2)}' +
        'body{font-family:Far}</style></head><body>far away' +
        '<img src="https://images.toolbridge.invalid/far.png" alt=""></body></html>',
);

after(() => fs.rmSync(fixtures, {recursive: true, force: true}));

// What the native program says about a table, named by its file name: run in the
// table's folder with the bare name, it names the table exactly so. Its first line,
// the message, which the page repeats word for word; a line of help may follow it,
// which the page words for a browser.
function native_message(table) {
    const result = spawnSync(native_program, ['--nogui', path.basename(table), 'native-library.csv'], {
        cwd: path.dirname(table),
        encoding: 'utf8',
    });
    assert.equal(result.status, 1, `the native program should fail on ${table}: ${result.stderr}`);
    assert.ok(!fs.existsSync(path.join(path.dirname(table), 'native-library.csv')));
    return result.stderr.split(/\r?\n/)[0];
}

// The native program's --check text of a table: its summary, its warnings, the note
// on guessed values, and its rows cell by cell as the page's report table shows them,
// in the same order (line, tool, then either why it was left out or what was read,
// then the description).
function native_report(table) {
    const result = spawnSync(native_program, ['--check', path.basename(table)], {cwd: path.dirname(table), encoding: 'utf8'});
    assert.equal(result.status, 0, result.stderr);
    const lines = result.stdout.split(/\r?\n/);
    const header_at = lines.findIndex((text) => text.startsWith('line '));
    const header = lines[header_at];
    const start = (name) => header.indexOf(name);
    const columns = ['tool', 'type', 'material', 'flutes', 'flute length', 'corner radius', 'diameter', 'overall length', 'max rpm', 'description'];
    const rows = lines.slice(header_at + 1).filter((text) => text.trim() !== '').map((text) => {
        const cell = (i) => text.slice(start(columns[i]), i + 1 < columns.length ? start(columns[i + 1]) : undefined).trim();
        const row = [text.slice(0, start('tool')).trim(), cell(0)];
        const description = text.slice(start('description')).trim();
        const rest = text.slice(start('type'), start('description')).trim();
        if (rest.startsWith('left out: ') || rest === 'column headings') return [...row, rest, description];
        return [...row, ...columns.slice(1, -1).map((_, i) => cell(i + 1)), description];
    });
    return {
        summary: lines[0],
        warnings: lines.filter((text) => text.startsWith('warning: ')),
        guessed_note: lines.find((text) => text.startsWith('* ')),
        rows,
    };
}

// What the native program makes of a library written into the machine's table:
// the new table's bytes and the preview's heading, warnings and tool lines.
function native_table_update(library, table) {
    const options = {cwd: path.dirname(table)};
    const output = path.join(fixtures, 'native-new-table.csv');
    const written = spawnSync(native_program, ['--update-table', path.basename(library), path.basename(table), output], options);
    assert.equal(written.status, 0, String(written.stderr));
    const checked = spawnSync(native_program, ['--check', path.basename(library), path.basename(table)], {...options, encoding: 'utf8'});
    assert.equal(checked.status, 0, checked.stderr);
    const lines = checked.stdout.split(/\r?\n/);
    return {
        bytes: fs.readFileSync(output),
        heading: lines.slice(0, 2),
        warnings: lines.filter((text) => text.startsWith('warning: ')),
    };
}

// The page's line for a converted table: its name and the report's summary.
function count_status(table) {
    return `${path.basename(table)}: ${native_report(table).summary}.`;
}

function first_difference(expected, actual) {
    const length = Math.min(expected.length, actual.length);
    for (let i = 0; i < length; ++i) {
        if (expected[i] !== actual[i]) return i;
    }
    return length;
}

function assert_same_bytes(actual, expected, what) {
    if (Buffer.compare(actual, expected) !== 0) {
        const at = first_difference(expected, actual);
        assert.fail(
            `${what}: ${actual.length} bytes, expected ${expected.length}; first difference at byte ${at}: ` +
                `${JSON.stringify(actual.subarray(at, at + 40).toString('latin1'))} instead of ` +
                `${JSON.stringify(expected.subarray(at, at + 40).toString('latin1'))}`,
        );
    }
}

// Polls `condition` in the page until it gives something truthy, and returns that.
async function wait_until(engine, what, condition, ...args) {
    const deadline = Date.now() + 15000;
    for (;;) {
        const value = await engine.run(condition, ...args);
        if (value) return value;
        if (Date.now() > deadline) {
            const state = await engine.run(page_state);
            assert.fail(`timed out waiting until ${what}; the page shows ${JSON.stringify(state)}`);
        }
        await new Promise((resolve) => setTimeout(resolve, 50));
    }
}

function page_state() {
    return {
        status: Array.from(document.getElementById('status').children, (line) => line.textContent).join('\n'),
        alert: document.getElementById('alert-message').textContent,
        help: document.getElementById('alert-help').textContent,
        save_disabled: document.getElementById('save-library').disabled,
        status_role: document.getElementById('status').getAttribute('role'),
        alert_role: document.getElementById('alert').getAttribute('role'),
    };
}

// Stands in for the browser's save picker: records the options it was opened with,
// renames (move) and every chunk written, as base64. `outcome` is 'save', 'cancel'
// (rejects as a picker closed by the user does) or 'full disk' (writing fails).
function install_save_picker(handle_name, outcome) {
    const record = {calls: [], moves: [], writables: 0, chunks: [], closed: false, aborted: false};
    window.toolbridge_test_picker = record;
    const to_bytes = async (data) => {
        if (data && data.type === 'write') data = data.data;
        if (typeof data === 'string') return new TextEncoder().encode(data);
        if (data instanceof Blob) return new Uint8Array(await data.arrayBuffer());
        if (data instanceof ArrayBuffer) return new Uint8Array(data);
        if (ArrayBuffer.isView(data)) return new Uint8Array(data.buffer, data.byteOffset, data.byteLength);
        throw new TypeError(`unexpected chunk ${Object.prototype.toString.call(data)}`);
    };
    const to_base64 = (bytes) => {
        let text = '';
        for (let i = 0; i < bytes.length; i += 0x8000) {
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        }
        return btoa(text);
    };
    // 'slow': the picker and every write wait until the test calls
    // toolbridge_release_save(), as a real dialog and a large write make the page wait.
    let release;
    const released = new Promise((resolve) => (release = resolve));
    window.toolbridge_release_save = release;
    const slowly = () => (outcome === 'slow' ? released : Promise.resolve());
    // As Chromium's, the picker refuses to open while it is open already.
    let showing = false;
    window.showSaveFilePicker = async (options) => {
        record.calls.push(JSON.parse(JSON.stringify(options ?? null)));
        if (showing) throw new DOMException('File picker already active.', 'NotAllowedError');
        showing = true;
        try {
            await slowly();
        } finally {
            showing = false;
        }
        if (outcome === 'cancel') throw new DOMException('The user aborted a request.', 'AbortError');
        return {
            kind: 'file',
            name: handle_name,
            async move(new_name) {
                if (record.writables > 0) throw new Error('moved after writing began');
                record.moves.push(new_name);
                this.name = new_name;
            },
            async createWritable() {
                record.writables += 1;
                return {
                    async write(data) {
                        await slowly();
                        if (outcome === 'full disk') throw new DOMException('The disk is full.', 'QuotaExceededError');
                        record.chunks.push(to_base64(await to_bytes(data)));
                    },
                    async close() {
                        record.closed = true;
                    },
                    async abort() {
                        record.aborted = true;
                    },
                };
            },
        };
    };
}

// The status once a library was written and closed through the save picker.
const saved_status = (name) => `Converted ${sample_tools} tools from tool_table.csv to ${name}.`;

function status_is(expected) {
    const lines = Array.from(document.getElementById('status').children, (line) => line.textContent);
    return lines.join('\n') === expected;
}

function picker_record() {
    return window.toolbridge_test_picker;
}

// Drops a file onto the page as a file manager would, with the drag events before it.
function drop_file(name, base64) {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const transfer = new DataTransfer();
    transfer.items.add(new File([bytes], name, {type: 'text/csv'}));
    for (const type of ['dragenter', 'dragover', 'drop']) {
        document.body.dispatchEvent(new DragEvent(type, {bubbles: true, cancelable: true, dataTransfer: transfer}));
    }
}

// Chooses a file through one of the page's other file inputs (the library to update,
// the machine's table), as the user's file chooser would.
function choose_through(input_id, name, base64) {
    const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
    const transfer = new DataTransfer();
    transfer.items.add(new File([bytes], name, {type: 'text/csv'}));
    const input = document.getElementById(input_id);
    input.files = transfer.files;
    input.dispatchEvent(new Event('change', {bubbles: true}));
}

function update_shown() {
    return {
        status: Array.from(document.getElementById('status').children, (line) => line.textContent).join('\n'),
        alert: document.getElementById('alert-message').textContent,
        warnings: Array.from(document.querySelectorAll('#update-warnings li'), (item) => item.textContent),
        tools: Array.from(document.querySelectorAll('#update-tools > li'), (item) => item.textContent),
        chosen: document.getElementById('update-library-chosen').hidden ? '' : document.getElementById('update-library-chosen').textContent,
    };
}

function machine_table_asked() {
    const step = document.getElementById('machine-table-step');
    return !step.hidden && {
        hint: document.getElementById('machine-table-hint').textContent,
        button: document.getElementById('select-machine-table').textContent,
        save: document.getElementById('save-library').textContent,
        save_disabled: document.getElementById('save-library').disabled,
    };
}

function remove_save_picker() {
    delete window.showSaveFilePicker;
    if (typeof window.showSaveFilePicker === 'function') window.showSaveFilePicker = undefined;
    return typeof window.showSaveFilePicker;
}

// The focused control, and whether it shows that it has the focus: an outline or a
// ring drawn as a shadow.
function focused_control() {
    const element = document.activeElement;
    const style = getComputedStyle(element);
    const outline = style.outlineStyle !== 'none' && parseFloat(style.outlineWidth) > 0;
    return {
        id: element.id,
        outline: `${style.outlineStyle} ${style.outlineWidth} ${style.outlineColor}`,
        box_shadow: style.boxShadow,
        visible_focus: outline || style.boxShadow !== 'none',
    };
}

function resource_urls() {
    return performance.getEntriesByType('resource').map((entry) => entry.name);
}

function files_in(dir) {
    return fs.readdirSync(dir).sort();
}

// A finished download: no partial file beside it, and a size that has stopped
// changing.
async function wait_for_download(dir) {
    const deadline = Date.now() + 15000;
    let last = '';
    for (;;) {
        const names = files_in(dir);
        const partial = names.some((name) => /\.(crdownload|part|wkdownload)$/.test(name));
        const shape = names.map((name) => `${name}:${fs.statSync(path.join(dir, name)).size}`).join(',');
        if (names.length > 0 && !partial && shape === last) return names;
        if (Date.now() > deadline) assert.fail(`no finished download in ${dir}: [${names}]`);
        last = shape;
        await new Promise((resolve) => setTimeout(resolve, 200));
    }
}

const local_url = /^(file|data|blob):/;

for (const engine_name of engines) {
    describe(engine_name, () => {
        let engine;
        let recorder;
        const take_screenshots = screenshot_dir && engine_name === 'chromium';
        const screenshot = async (name) => {
            if (take_screenshots) await engine.screenshot(path.join(screenshot_dir, name));
        };

        // A browser that will not start or stop fails its engine's tests instead of
        // holding up the whole run.
        before(
            async () => {
                recorder = await start_request_recorder();
                engine = await launch_engine(engine_name, recorder.address);
            },
            {timeout: 120000},
        );

        after(
            async () => {
                await engine?.close();
                await recorder?.stop();
            },
            {timeout: 60000},
        );

        // Opens the page afresh and chooses a table through its file input; returns
        // the state once the page has judged it.
        async function choose(table, {picker} = {}) {
            await engine.open(page_url);
            if (picker) await engine.run(install_save_picker, picker.handle_name, picker.outcome ?? 'save');
            await engine.choose_file(table);
            await wait_until(engine, `the page judged ${path.basename(table)}`, () => {
                const alert = document.getElementById('alert').textContent;
                const save = document.getElementById('save-library');
                return alert !== '' || !save.disabled;
            });
            return engine.run(page_state);
        }

        it('offers the table and the save step, with roles for screen readers', async () => {
            await engine.open(page_url);
            const state = await engine.run(page_state);
            assert.equal(state.status_role, 'status');
            assert.equal(state.alert_role, 'alert');
            assert.equal(state.alert, '');
            assert.equal(state.save_disabled, true, 'nothing to save before a table is chosen');
            const controls = await engine.run(() => ({
                select: document.getElementById('select-table').textContent.trim(),
                save: document.getElementById('save-library').textContent.trim(),
                input_type: document.getElementById('table-input').type,
                accept: document.getElementById('table-input').accept,
            }));
            assert.deepEqual(controls, {
                select: 'Select Input PathPilot CSV',
                save: 'Save Output Fusion CSV',
                input_type: 'file',
                accept: '.csv',
            });
            await screenshot('6-page-ready.png');
        });

        it('exposes one control to choose the table, not two', async () => {
            await engine.open(page_url);
            const hidden = await engine.run(() => {
                const input = document.getElementById('table-input');
                return {aria_hidden: input.getAttribute('aria-hidden'), tabindex: input.tabIndex, labelled: input.labels.length};
            });
            assert.deepEqual(hidden, {aria_hidden: 'true', tabindex: -1, labelled: 0});
            if (engine.accessible_names) {
                const names = await engine.accessible_names();
                assert.equal(names.filter((name) => name === 'Select Input PathPilot CSV').length, 1, JSON.stringify(names));
            }
        });

        it('writes the golden library through the save picker and names the chosen file', async () => {
            // A name the user typed over the suggested one: the page reports the file
            // the picker chose.
            const chosen_name = 'mill-tools.csv';
            const before_save = await choose(sample_table, {picker: {handle_name: chosen_name}});
            assert.equal(before_save.alert, '');
            assert.equal(before_save.save_disabled, false);
            assert.ok(!before_save.status.startsWith('Converted'), 'nothing is reported before the bytes are written');

            await engine.click('#save-library');
            assert.equal(before_save.status, count_status(sample_table));
            const expected_status = saved_status(chosen_name);
            await wait_until(engine, `the status reads "${expected_status}"`, status_is, expected_status);
            const record = await engine.run(picker_record);
            assert.deepEqual(record.calls, [
                {
                    suggestedName: sample_library_name,
                    types: [{description: 'CSV Files', accept: {'text/csv': ['.csv']}}],
                },
            ]);
            assert.deepEqual(record.moves, [], 'a name with .csv is kept');
            assert.equal(record.writables, 1);
            assert.equal(record.closed, true, 'the file is closed after writing');
            const written = Buffer.concat(record.chunks.map((chunk) => Buffer.from(chunk, 'base64')));
            assert_same_bytes(written, golden_library, 'the bytes written through the picker');
            assert.equal((await engine.run(page_state)).alert, '');
            await screenshot('7-page-success.png');
        });

        // A page may not rename the file a save picker made (Chromium refuses move()
        // with NotAllowedError), so a name typed without ".csv" is said, not hidden.
        it('updates a library exported from Fusion: shows the preview, then saves the updated library under its name', async () => {
            await engine.open(page_url);
            await engine.run(install_save_picker, 'export.csv', 'save');
            await engine.run(choose_through, 'update-library-input', 'export.csv', exported_library.toString('base64'));
            await engine.choose_file(update_table);
            const summary = '1 new, 4 changed, 1 unchanged, 3 only in the library';
            await wait_until(engine, 'the preview shows', () => !document.getElementById('save-library').disabled);
            const shown = await engine.run(update_shown);
            assert.equal(shown.alert, '');
            assert.equal(shown.status, `machine_table.csv updates export.csv: ${summary}.`);
            assert.equal(shown.warnings.length, 2);
            assert.match(shown.warnings[0], /^warning: table line 4: tool 3: the diameter changes from 6.35 mm to 7.9375 mm/);
            assert.deepEqual(shown.tools.slice(0, 2), [
                'changed: tool 1 1/2 4FL CARBIDE loc:1.25 (table line 2, library line 2)Overall Length: 3.5 in \u2192 3.6 in',
                'changed: tool 2 1/4 BALL 3FL (table line 3, library line 5)Description: 1/4 BALL 2FL \u2192 1/4 BALL 3FLNumber of Flutes: 2 \u2192 3',
            ]);
            assert.equal(shown.tools.length, 9);
            await screenshot('8-page-update-preview.png');

            await engine.click('#save-library');
            const expected_status = `Updated export.csv from machine_table.csv: ${summary}.`;
            await wait_until(engine, `the status reads "${expected_status}"`, status_is, expected_status);
            const record = await engine.run(picker_record);
            assert.equal(record.calls[0].suggestedName, 'export.csv');
            const written = Buffer.concat(record.chunks.map((chunk) => Buffer.from(chunk, 'base64')));
            assert_same_bytes(written, updated_library, 'the updated library written through the picker');

            // Without the library, the same table converts as always.
            await engine.click('#forget-update-library');
            const converted = `machine_table.csv: ${native_report(update_table).summary}.`;
            await wait_until(engine, `the status reads "${converted}"`, status_is, converted);
            assert.equal((await engine.run(update_shown)).chosen, '');
        });

        it('refuses a library that is no tool library, naming it, and saves nothing', async () => {
            await engine.open(page_url);
            await engine.run(choose_through, 'update-library-input', 'notes.csv', Buffer.from('Tool,Description\r\n1,x\r\n').toString('base64'));
            await engine.choose_file(update_table);
            await wait_until(engine, 'the page refused it', () => document.getElementById('alert-message').textContent !== '');
            const state = await engine.run(page_state);
            assert.equal(
                state.alert,
                'Error during conversion: notes.csv: line 1: no tool_number column; this is not a tool library exported from the CAM system',
            );
            assert.equal(state.help, '');
            assert.equal(state.save_disabled, true);
        });

        // The rows of the table of mistakes that the command line, the node runner and
        // dialog mode share: the table chosen, and a library to update beside it.
        for (const mistake of mistakes_on_the_page) {
            it(`refuses ${mistake.files.join(' with ')} with the shared message and help`, async () => {
                await engine.open(page_url);
                await engine.run(install_save_picker, 'never.csv', 'save');
                const [table, library] = mistake.files;
                if (library) {
                    const bytes = fs.readFileSync(path.join(mistakes_folder, library));
                    await engine.run(choose_through, 'update-library-input', library, bytes.toString('base64'));
                }
                await engine.choose_file(path.join(mistakes_folder, table));
                await wait_until(engine, 'the page refused it', () => document.getElementById('alert-message').textContent !== '');
                const state = await engine.run(page_state);
                assert.equal(state.alert, mistake.message);
                assert.equal(state.help, mistake.help);
                assert.equal(state.save_disabled, true);
            });
        }

        it('sends a library chosen as the table to the machine: asks for its table, shows the preview, saves the new table', async () => {
            const native = native_table_update(cam_export, control_table);
            await engine.open(page_url);
            await engine.run(install_save_picker, 'control_table-new.csv', 'save');
            await engine.choose_file(cam_export);
            const asked = await wait_until(engine, 'the page asks for the machine\'s table', machine_table_asked);
            assert.deepEqual(asked, {
                hint:
                    'cam_export.csv is a tool library, not a tool table. To send it to the machine, choose the tool table ' +
                    'the control exported last: a new table is made from both, keeping every length the machine measured.',
                button: 'Select Latest PathPilot CSV',
                save: 'Save New PathPilot CSV',
                save_disabled: true,
            });
            assert.equal(
                (await engine.run(page_state)).status,
                'cam_export.csv is a tool library: choose the machine\'s latest tool table to write it into.',
            );

            // A file that is no machine table: the native message, and the step stays.
            await engine.run(choose_through, 'machine-table-input', 'names.csv', fs.readFileSync(no_tools_table).toString('base64'));
            await wait_until(engine, 'the page refused it', () => document.getElementById('alert-message').textContent !== '');
            const refused = await engine.run(page_state);
            assert.match(refused.alert, /^Error during conversion: names\.csv: /);
            assert.equal(refused.save_disabled, true);
            assert.ok(await engine.run(machine_table_asked), 'another table can be chosen');

            await engine.run(choose_through, 'machine-table-input', 'control_table.csv', fs.readFileSync(control_table).toString('base64'));
            await wait_until(engine, 'the preview shows', () => !document.getElementById('save-library').disabled);
            const shown = await engine.run(update_shown);
            assert.equal(shown.alert, '');
            const status_lines = shown.status.split('\n');
            assert.deepEqual(status_lines.slice(0, 3), [
                `cam_export.csv into control_table.csv: ${native.heading[0]}.`,
                native.heading[1],
                'Importing it on the control replaces the control\'s whole tool table.',
            ]);
            assert.deepEqual(shown.warnings, native.warnings);
            assert.ok(shown.tools.length > 0);
            assert.ok(shown.tools.every((tool) => /^(new|changed|unchanged|conflict|not written): tool /.test(tool)), shown.tools[0]);
            await screenshot('21-page-new-table-preview.png');

            await engine.click('#save-library');
            const saved = `Wrote the new tool table control_table-new.csv from cam_export.csv and control_table.csv: ${native.heading[0]}.`;
            await wait_until(engine, `the status starts "${saved}"`, (first) => document.getElementById('status').firstChild?.textContent === first, saved);
            const after_save = (await engine.run(page_state)).status.split('\n');
            assert.deepEqual(after_save.slice(1), status_lines.slice(1), 'the same advice after saving');
            const record = await engine.run(picker_record);
            assert.equal(record.calls[0].suggestedName, 'control_table-new.csv');
            const written = Buffer.concat(record.chunks.map((chunk) => Buffer.from(chunk, 'base64')));
            assert_same_bytes(written, native.bytes, 'the new table written through the picker');
        });

        it('says so when the name typed has no .csv', async () => {
            await choose(sample_table, {picker: {handle_name: 'library'}});
            await engine.click('#save-library');
            const expected =
                `${saved_status('library')}\n` +
                'The name has no .csv at its end: rename the file to library.csv before importing it into Fusion.';
            await wait_until(engine, 'the library is written', status_is, expected);
            const record = await engine.run(picker_record);
            assert.deepEqual(record.moves, []);
            const written = Buffer.concat(record.chunks.map((chunk) => Buffer.from(chunk, 'base64')));
            assert_same_bytes(written, golden_library, 'the bytes written to library');
        });

        it('reports a write that fails, never success', async () => {
            await choose(sample_table, {picker: {handle_name: 'full.csv', outcome: 'full disk'}});
            await engine.click('#save-library');
            await wait_until(engine, 'the failure shows', () => document.getElementById('alert').textContent !== '');
            const state = await engine.run(page_state);
            assert.match(state.alert, /^Error during conversion: .*full\.csv/);
            assert.ok(!state.status.includes('Converted'), `the status says "${state.status}"`);
            assert.equal(state.status, count_status(sample_table), 'it can still be saved');
            assert.equal((await engine.run(picker_record)).aborted, true, 'what was written is dropped');
        });

        it('converts a table dropped onto the page as one chosen', async () => {
            await engine.open(page_url);
            await engine.run(install_save_picker, 'dropped.csv', 'save');
            await engine.run(drop_file, path.basename(sample_table), fs.readFileSync(sample_table).toString('base64'));
            await wait_until(engine, 'the save button is enabled', () => !document.getElementById('save-library').disabled);
            await engine.click('#save-library');
            await wait_until(engine, 'the library is written', status_is, saved_status('dropped.csv'));
            const record = await engine.run(picker_record);
            assert.equal(record.calls[0].suggestedName, sample_library_name);
            const written = Buffer.concat(record.chunks.map((chunk) => Buffer.from(chunk, 'base64')));
            assert_same_bytes(written, golden_library, 'the bytes written for the dropped table');
        });

        it('downloads the golden library under its suggested name where there is no save picker', async () => {
            await engine.open(page_url);
            assert.equal(await engine.run(remove_save_picker), 'undefined');
            await engine.choose_file(sample_table);
            await wait_until(engine, 'the save button is enabled', () => !document.getElementById('save-library').disabled);
            await engine.click('#save-library');
            // The browser may rename a download: the page never claims the final name.
            const expected_status =
                `Handed the library of ${sample_tools} tools from tool_table.csv to the browser's downloads as ` +
                `${sample_library_name}.\nThe browser may add a number to that name or change characters in it: ` +
                'take the newest file in your downloads.';
            await wait_until(engine, `the status reads "${expected_status}"`, status_is, expected_status);
            const names = await wait_for_download(engine.download_dir);
            assert.deepEqual(names, [sample_library_name]);
            const downloaded = fs.readFileSync(path.join(engine.download_dir, sample_library_name));
            assert_same_bytes(downloaded, golden_library, 'the downloaded library');
        });

        // A failed table must leave nothing to save: the button stays disabled, so a
        // click reaches neither the picker nor a download.
        async function assert_saves_nothing() {
            await engine.click('#save-library').catch(() => {
                // a driver may refuse to click a disabled button; that is fine
            });
            await new Promise((resolve) => setTimeout(resolve, 300));
            const record = await engine.run(picker_record);
            assert.deepEqual(record.calls, [], 'the save picker was not opened');
            assert.equal(record.writables, 0);
            const state = await engine.run(page_state);
            assert.ok(!state.status.startsWith('Converted'), `the status says "${state.status}"`);
            assert.deepEqual(files_in(engine.download_dir), [], 'nothing was downloaded');
        }

        const failing_tables = [
            {what: 'an empty table', table: empty_table, message: () => 'Error during conversion: '},
            {
                what: 'a row of eight fields',
                table: eight_fields_table,
                message: () => native_message(eight_fields_table),
                screenshot: '8-page-error.png',
            },
            {what: 'a table that is not UTF-8', table: latin1_table, message: () => native_message(latin1_table)},
        ];
        for (const failing of failing_tables) {
            it(`shows the native message for ${failing.what}, after a good table, and saves nothing`, async () => {
                fs.rmSync(path.join(engine.download_dir, sample_library_name), {force: true});
                const good = await choose(sample_table, {picker: {handle_name: 'never.csv'}});
                assert.equal(good.save_disabled, false);
                await engine.choose_file(failing.table);
                const expected = failing.message();
                await wait_until(
                    engine,
                    `the page reports ${failing.what}`,
                    () => document.getElementById('alert').textContent !== '',
                );
                const state = await engine.run(page_state);
                assert.equal(state.alert, expected);
                assert.equal(state.save_disabled, true, 'a failed table leaves nothing to save');
                await assert_saves_nothing();
                if (failing.screenshot) await screenshot(failing.screenshot);
            });
        }

        it('works from the keyboard alone, with a visible focus', async () => {
            await engine.open(page_url);
            await engine.run(install_save_picker, 'keyed.csv', 'save');
            const tab_to = async (id) => {
                for (let presses = 0; presses < 10; ++presses) {
                    await engine.press('Tab');
                    const focus = await engine.run(focused_control);
                    if (focus.id === id) return focus;
                }
                assert.fail(`Tab never reaches #${id}`);
            };
            const select = await tab_to('select-table');
            assert.ok(select.visible_focus, `no focus indicator on #select-table: ${JSON.stringify(select)}`);
            if (engine.choose_after) {
                await engine.choose_after(() => engine.press('Enter'), sample_table);
            } else {
                // Enter would open a file dialog no driver can answer here.
                await engine.choose_file(sample_table);
            }
            await wait_until(engine, 'the save button is enabled', () => !document.getElementById('save-library').disabled);
            const save = await tab_to('save-library');
            assert.ok(save.visible_focus, `no focus indicator on #save-library: ${JSON.stringify(save)}`);
            await engine.press('Enter');
            await wait_until(engine, 'the library is written', status_is, saved_status('keyed.csv'));
        });

        it('writes and shows nothing when the save picker is cancelled', async () => {
            const before_save = await choose(sample_table, {picker: {handle_name: 'unused.csv', outcome: 'cancel'}});
            await engine.click('#save-library');
            await wait_until(engine, 'the picker opens', () => window.toolbridge_test_picker.calls.length > 0);
            await new Promise((resolve) => setTimeout(resolve, 300));
            const record = await engine.run(picker_record);
            assert.equal(record.writables, 0);
            assert.deepEqual(record.chunks, []);
            const state = await engine.run(page_state);
            assert.equal(state.status, before_save.status);
            assert.equal(state.alert, '');
        });

        it('says "Saving..." until the file is closed, ignores a second click, and lets a table chosen meanwhile wait', async () => {
            await choose(sample_table, {picker: {handle_name: 'slow.csv', outcome: 'slow'}});
            await engine.click('#save-library');
            await wait_until(engine, 'the picker opens', () => window.toolbridge_test_picker.calls.length === 1);
            const saving = await engine.run(() => {
                const save = document.getElementById('save-library');
                return {
                    text: save.textContent,
                    refuses: save.disabled || save.getAttribute('aria-disabled') === 'true',
                    status: document.getElementById('status').textContent,
                };
            });
            assert.deepEqual(saving, {
                text: 'Saving\u2026',
                refuses: true,
                status: `Saving ${sample_tools} tools from tool_table.csv\u2026`,
            });
            // A second click while the dialog is open: Chromium's picker would refuse
            // to open again, and the page would report that as an error.
            await engine.click('#save-library');
            await new Promise((resolve) => setTimeout(resolve, 300));
            let state = await engine.run(page_state);
            assert.equal(state.alert, '', 'a second click shows no error');
            assert.equal((await engine.run(picker_record)).calls.length, 1, 'a second click opens no second picker');
            await engine.choose_file(one_tool_table);
            await new Promise((resolve) => setTimeout(resolve, 500));
            state = await engine.run(page_state);
            assert.ok(!state.status.includes('Converted'), `nothing is saved yet, but the status says "${state.status}"`);
            await engine.run(() => window.toolbridge_release_save());
            const expected = `${saved_status('slow.csv')}\n${count_status(one_tool_table)}`;
            await wait_until(engine, 'the save and the next table show', status_is, expected);
            const record = await engine.run(picker_record);
            assert.equal(record.calls.length, 1);
            assert_same_bytes(
                Buffer.concat(record.chunks.map((chunk) => Buffer.from(chunk, 'base64'))),
                golden_library,
                'the library saved while another table was chosen',
            );
            state = await engine.run(page_state);
            assert.equal(state.save_disabled, false, 'the next table can be saved');
        });

        it('keeps the confirmation of a save when the table chosen meanwhile is refused', async () => {
            await choose(sample_table, {picker: {handle_name: 'slow.csv', outcome: 'slow'}});
            await engine.click('#save-library');
            await wait_until(engine, 'the picker opens', () => window.toolbridge_test_picker.calls.length === 1);
            await engine.choose_file(eight_fields_table);
            await new Promise((resolve) => setTimeout(resolve, 300));
            await engine.run(() => window.toolbridge_release_save());
            await wait_until(engine, 'the refusal shows', () => document.getElementById('alert-message').textContent !== '');
            const state = await engine.run(page_state);
            assert.equal(state.status, saved_status('slow.csv'));
            assert.equal(state.alert, native_message(eight_fields_table));
            assert.equal(state.save_disabled, true);
        });

        it('counts the tools before saving, and says plainly when there are none', async () => {
            const one = await choose(one_tool_table, {picker: {handle_name: 'one.csv'}});
            assert.match(one.status, /^one_tool\.csv: 1 tool to save;/);
            assert.equal(one.status, count_status(one_tool_table));
            const none = await choose(no_tools_table, {picker: {handle_name: 'none.csv'}});
            assert.equal(
                none.status,
                `${count_status(no_tools_table)}\nNo row of the table could be read as a tool: the library would hold ` +
                    'only its header line. Is this the tool table PathPilot exported?',
            );
        });

        // The table's unit is the user's: inches unless the user says millimetres. A
        // table that looks metric gets a question, and only the answer changes the unit.
        it('asks whether a metric-looking table is in millimetres, and converts it so only when told', async () => {
            const unit_state = () => ({
                unit: document.querySelector('input[name="unit"]:checked').value,
                question: !document.getElementById('unit-question').hidden,
                question_text: document.querySelector('#unit-question p').textContent,
                save_disabled: document.getElementById('save-library').disabled,
            });
            const converted_again = () => !document.getElementById('save-library').disabled;
            const saved_bytes = async (expected_status) => {
                await engine.click('#save-library');
                await wait_until(engine, 'the library is written', () => window.toolbridge_test_picker.closed);
                await wait_until(engine, `the status reads "${expected_status}"`, status_is, expected_status);
                const record = await engine.run(picker_record);
                return Buffer.concat(record.chunks.map((chunk) => Buffer.from(chunk, 'base64')));
            };

            // An inch table is never asked about.
            await choose(sample_table, {picker: {handle_name: 'inch.csv'}});
            assert.deepEqual(await engine.run(unit_state), {
                unit: 'inches',
                question: false,
                question_text:
                    'This table looks like millimetres (most diameters are between 3 and 25). Write a millimetre library?',
                save_disabled: false,
            });

            // Asked; answered Inches: the inch library, as the program makes it.
            await choose(metric_table, {picker: {handle_name: 'metric-inches.csv'}});
            assert.deepEqual(await engine.run(unit_state), {
                unit: 'inches',
                question: true,
                question_text:
                    'This table looks like millimetres (most diameters are between 3 and 25). Write a millimetre library?',
                save_disabled: false,
            });
            await engine.click('#answer-inches');
            assert.equal((await engine.run(unit_state)).question, false);
            const inch_output = path.join(fixtures, 'metric-in-inches.csv');
            assert.equal(spawnSync(native_program, ['--nogui', metric_table, inch_output]).status, 0);
            assert_same_bytes(
                await saved_bytes('Converted 6 tools from metric.csv to metric-inches.csv.'),
                fs.readFileSync(inch_output),
                'the library after the answer Inches',
            );

            // Answered Millimetres: converted again, and the millimetre library saved.
            await choose(metric_table, {picker: {handle_name: 'metric-library.csv'}});
            await engine.click('#answer-millimetres');
            await wait_until(engine, 'the table is converted in millimetres', converted_again);
            const answered = await engine.run(unit_state);
            assert.equal(answered.unit, 'millimeters');
            assert.equal(answered.question, false, 'asked once');
            assert_same_bytes(
                await saved_bytes('Converted 6 tools from metric.csv to metric-library.csv (millimetres).'),
                metric_library,
                'the library after the answer Millimetres',
            );

            // Chosen beside the table before it: no question, the millimetre library;
            // back to inches, the table is converted again in inches.
            await engine.open(page_url);
            await engine.run(install_save_picker, 'chosen.csv', 'save');
            await engine.click('input[name="unit"][value="millimeters"]');
            await engine.choose_file(metric_table);
            await wait_until(engine, 'the table is converted', converted_again);
            assert.equal((await engine.run(unit_state)).question, false);
            assert_same_bytes(
                await saved_bytes('Converted 6 tools from metric.csv to chosen.csv (millimetres).'),
                metric_library,
                'the library in the unit chosen first',
            );
            await engine.click('input[name="unit"][value="inches"]');
            await wait_until(engine, 'the table is converted in inches', () =>
                !document.getElementById('save-library').disabled && !document.getElementById('unit-question').hidden,
            );

            // A title that says metric: millimetres unasked, with Inches chosen.
            const titled = await choose(metric_titled_table, {picker: {handle_name: 'titled.csv'}});
            assert.equal(titled.status, count_status(metric_titled_table));
            assert.match(titled.status, /lengths in millimetres, as the table's title says\.$/);
            const titled_unit = await engine.run(unit_state);
            assert.equal(titled_unit.unit, 'inches');
            assert.equal(titled_unit.question, false, 'not asked');
            assert_same_bytes(
                await saved_bytes('Converted 6 tools from metric-titled.csv to titled.csv.'),
                metric_library,
                'the library of a table whose title says metric',
            );
        });

        for (const table of helped_tables) {
            it(`adds its own help under the native message for ${table.name}`, async () => {
                const state = await choose(table.path, {picker: {handle_name: 'never.csv'}});
                assert.equal(state.alert, native_message(table.path));
                assert.equal(state.help, table.help);
                assert.equal(state.save_disabled, true);
            });
        }

        it('converts no file of several dropped at once, and says to drop one', async () => {
            await engine.open(page_url);
            await engine.run(install_save_picker, 'never.csv', 'save');
            await engine.run(() => {
                const transfer = new DataTransfer();
                transfer.items.add(new File(['Tool'], 'a.csv'));
                transfer.items.add(new File(['Tool'], 'b.csv'));
                document.body.dispatchEvent(new DragEvent('drop', {bubbles: true, cancelable: true, dataTransfer: transfer}));
            });
            const state = await engine.run(page_state);
            assert.equal(state.alert, '2 files were dropped at once; nothing was converted.');
            assert.equal(state.help, 'Convert one table at a time: choose or drop just the tool table.');
            assert.equal(state.save_disabled, true);
        });

        // Dropped from the disk through the browser's own drag and drop, after a table
        // that converted: the folder or the pair replaces it, and nothing is saved.
        const dropped_from_disk = [
            {
                what: 'a folder is dropped',
                paths: () => [path.dirname(report_table)],
                alert: 'Error during conversion: cannot read report: it is a folder',
                help: 'This is a folder: open it and choose, or drop, the tool table inside.',
            },
            {
                what: 'two tables are dropped',
                paths: () => [sample_table, one_tool_table],
                alert: '2 files were dropped at once; nothing was converted.',
                help: 'Convert one table at a time: choose or drop just the tool table.',
            },
        ];
        for (const dropped of dropped_from_disk) {
            it(`says what to do when ${dropped.what} from the disk, and saves nothing`, async (context) => {
                if (!engine.drop_files) return context.skip('the driver cannot drop files from the disk');
                fs.rmSync(path.join(engine.download_dir, sample_library_name), {force: true});
                const good = await choose(sample_table, {picker: {handle_name: 'never.csv'}});
                assert.equal(good.save_disabled, false);
                await engine.drop_files(dropped.paths());
                await wait_until(engine, `the page judged ${dropped.what}`, () => document.getElementById('alert').textContent !== '');
                const state = await engine.run(page_state);
                assert.equal(state.alert, dropped.alert);
                assert.equal(state.help, dropped.help);
                assert.equal(state.status, '', 'the table before is no longer offered');
                assert.equal(state.save_disabled, true);
                await assert_saves_nothing();
            });
        }

        it('isolates a file name from the text around it', async () => {
            await choose(reversing_table, {picker: {handle_name: 'evil\u202Elib.csv'}});
            await engine.click('#save-library');
            await wait_until(engine, 'the library is written', () => document.getElementById('status').textContent.startsWith('Converted'));
            const shown = await engine.run(() => {
                const status = document.getElementById('status');
                const outside = document.createTreeWalker(status, NodeFilter.SHOW_TEXT);
                const loose = [];
                for (let node = outside.nextNode(); node; node = outside.nextNode()) {
                    if (!node.parentElement.closest('bdi')) loose.push(node.data);
                }
                return {names: Array.from(status.querySelectorAll('bdi'), (bdi) => bdi.textContent), loose};
            });
            assert.deepEqual(shown.names, ['evil\u202Evsc.exe.csv', 'evil\u202Elib.csv']);
            assert.ok(!shown.loose.some((text) => text.includes('\u202E')), `unisolated: ${JSON.stringify(shown.loose)}`);
        });

        it('follows the state in its hints, and shows no focus ring after a mouse click', async () => {
            await choose(sample_table, {picker: {handle_name: 'unused.csv', outcome: 'cancel'}});
            const hint = await engine.run(() => document.getElementById('step-library-hint').textContent);
            assert.equal(hint, 'Opens a save dialog for the library.');
            await engine.click('#save-library');
            await wait_until(engine, 'the picker opens', () => window.toolbridge_test_picker.calls.length > 0);
            const focus = await engine.run(focused_control);
            assert.equal(focus.id, 'save-library');
            assert.equal(focus.visible_focus, false, `a ring after a click: ${JSON.stringify(focus)}`);
        });

        it('tells an older browser at load which browsers it needs', async () => {
            // A browser that does not know 'wasm-unsafe-eval' refuses to compile the
            // module, as this copy's policy, without it, makes every browser refuse.
            const html = fs.readFileSync(new URL(page_url), 'utf8').replace(" 'wasm-unsafe-eval'", '');
            const old_policy_page = path.join(fixtures, 'old_policy.html');
            fs.writeFileSync(old_policy_page, html);
            await engine.open(pathToFileURL(old_policy_page).href);
            await wait_until(engine, 'the page judged the browser', () => document.getElementById('alert-message').textContent !== '');
            const state = await engine.run(() => ({
                alert: document.getElementById('alert-message').textContent,
                select_disabled: document.getElementById('select-table').disabled,
            }));
            assert.deepEqual(state, {
                alert: "This browser cannot run this page's converter: it needs Chrome or Edge 97, Firefox 102, Safari 16 or later.",
                select_disabled: true,
            });
            await engine.open(page_url);
            await new Promise((resolve) => setTimeout(resolve, 500));
            assert.equal((await engine.run(page_state)).alert, '', 'the page itself compiles here');
        });

        it('stays responsive while a large table converts, with a progress bar', async () => {
            await engine.open(page_url);
            await engine.run(install_save_picker, 'large.csv', 'save');
            await engine.run(() => {
                // The longest gap between two ticks of the page's own thread.
                const beat = {started: performance.now(), last: performance.now(), longest: 0, progress_seen: false};
                window.toolbridge_heartbeat = beat;
                const tick = () => {
                    const now = performance.now();
                    beat.longest = Math.max(beat.longest, now - beat.last);
                    beat.last = now;
                    if (!document.getElementById('progress').hidden) beat.progress_seen = true;
                };
                beat.timer = setInterval(tick, 20);
            });
            await engine.choose_file(large_table);
            await wait_until(engine, 'the large table converted', () => !document.getElementById('save-library').disabled);
            const beat = await engine.run(() => {
                clearInterval(window.toolbridge_heartbeat.timer);
                return {...window.toolbridge_heartbeat, elapsed: performance.now() - window.toolbridge_heartbeat.started};
            });
            // Converting on the page's own thread stalls it for nearly the whole time
            // from choosing to the save being offered, however fast the machine; a
            // worker leaves it ticking. The bound allows for a shared, busy machine:
            // the 250 ms figure is the benchmark's to measure, not a test's.
            const bound = Math.min(1000, beat.elapsed / 2);
            assert.ok(
                beat.longest < bound,
                `the page stalled for ${Math.round(beat.longest)} ms of ${Math.round(beat.elapsed)} ms (bound ${Math.round(bound)} ms)`,
            );
            assert.ok(beat.progress_seen, 'a progress bar showed');
        });

        it('refuses a table too large for a browser at once, naming its size', async () => {
            await engine.open(page_url);
            const started = Date.now();
            await engine.choose_file(huge_table);
            await wait_until(engine, 'the refusal shows', () => document.getElementById('alert-message').textContent !== '');
            assert.ok(Date.now() - started < 5000, 'refused before reading it');
            const state = await engine.run(page_state);
            assert.match(state.alert, /^huge\.csv is 300 MB: too large to convert in a browser/);
            assert.match(state.help, /desktop program .*node toolbridge\.mjs --nogui/);
        });

        it('gives its worker no network access', async () => {
            recorder.clear();
            await engine.open(page_url);
            const outcome = await engine.run(
                () =>
                    new Promise((resolve) => {
                        const script = `
                            const tries = [
                                () => fetch('https://worker.toolbridge.invalid/fetch'),
                                () => new Promise((ok, fail) => {
                                    const request = new XMLHttpRequest();
                                    request.open('GET', 'https://worker.toolbridge.invalid/xhr');
                                    request.onload = ok; request.onerror = fail; request.send();
                                }),
                                () => new Promise((ok, fail) => {
                                    const socket = new WebSocket('wss://worker.toolbridge.invalid/socket');
                                    socket.onopen = ok; socket.onerror = fail;
                                }),
                                async () => importScripts('https://worker.toolbridge.invalid/script.js'),
                            ];
                            Promise.all(tries.map((attempt) => Promise.resolve().then(attempt).then(() => 'reached', () => 'blocked')))
                                .then((results) => postMessage(results));`;
                        const worker = new Worker(URL.createObjectURL(new Blob([script], {type: 'text/javascript'})));
                        worker.onmessage = (event) => resolve(event.data);
                        worker.onerror = (event) => resolve(`worker failed: ${event.message}`);
                    }),
            );
            assert.deepEqual(outcome, ['blocked', 'blocked', 'blocked', 'blocked']);
            await new Promise((resolve) => setTimeout(resolve, 500));
            assert.deepEqual(recorder.requests, [], 'requests that reached the network');
            // The driver lists the attempts the policy blocked; the next test starts clean.
            if (engine.page_requests) engine.page_requests.length = 0;
        });

        it('shows the report: the summary, the warnings without opening anything, and every row', async () => {
            const expected = native_report(report_table);
            const state = await choose(report_table, {picker: {handle_name: 'report.csv'}});
            assert.equal(state.status, `table.csv: ${expected.summary}.`);
            const shown = await engine.run(() => {
                const list = document.getElementById('report-warnings');
                const details = document.getElementById('report-details');
                return {
                    warnings: Array.from(list.children, (item) => item.textContent),
                    warnings_visible: list.getBoundingClientRect().height > 0 && !list.closest('details'),
                    closed: !details.open,
                };
            });
            assert.deepEqual(shown.warnings, expected.warnings);
            assert.ok(shown.warnings_visible, 'the warnings show without opening anything');
            assert.ok(shown.closed, 'the whole report starts closed');
            if (engine_name !== 'chromium') return; // one engine shows the rows
            await engine.click('#report-details summary');
            // The rows are made on the toggle event, which follows the click as a task
            // of its own.
            await wait_until(engine, 'the report shows its rows', () =>
                document.querySelector('#report-details table')?.tBodies[0]?.rows.length > 0,
            );
            const table = await engine.run(() => {
                const element = document.querySelector('#report-details table');
                // What a cell shows; a guessed value's word for screen readers apart.
                const shown = (cell) =>
                    Array.from(cell.childNodes, (node) => (node.classList?.contains('visually-hidden') ? '' : node.textContent)).join('');
                return {
                    open: document.getElementById('report-details').open,
                    caption: document.getElementById(element.getAttribute('aria-labelledby')).textContent,
                    guessed_note: document.querySelector('#report-details .guessed-note')?.textContent,
                    headings: Array.from(element.tHead.rows[0].cells, (cell) => `${cell.scope}:${cell.textContent}`),
                    rows: Array.from(element.tBodies[0].rows, (row) => Array.from(row.cells, shown)),
                    guessed_said: Array.from(element.querySelectorAll('td'))
                        .filter((cell) => shown(cell).endsWith('*'))
                        .every((cell) => cell.querySelector('.visually-hidden')?.textContent === ' guessed'),
                };
            });
            assert.equal(table.open, true);
            assert.equal(table.caption, 'Every row of table.csv after the header, in table order, by line number');
            assert.deepEqual(table.headings, [
                'col:Line', 'col:Tool', 'col:Type', 'col:Material', 'col:Flutes', 'col:Flute length',
                'col:Corner radius', 'col:Diameter', 'col:Overall length', 'col:Max RPM', 'col:Description',
            ]);
            assert.deepEqual(table.rows, expected.rows);
            assert.equal(table.guessed_note, expected.guessed_note);
            assert.ok(table.guessed_said, 'every guessed value is said to be guessed, not only marked');
        });

        it('passes every axe-core rule, AAA included, in each state', async () => {
            const run_axe = async (what) => {
                await engine.run(new Function(axe_source));
                const violations = await engine.run(() =>
                    window.axe
                        .run(document, {runOnly: {type: 'rule', values: window.axe.getRules().map((rule) => rule.ruleId)}})
                        .then((results) =>
                            results.violations.map((violation) => ({
                                rule: violation.id,
                                nodes: violation.nodes.map((node) => `${node.target.join(' ')}: ${node.failureSummary}`),
                            })),
                        ),
                );
                assert.deepEqual(violations, [], `axe-core in ${what}`);
            };
            const schemes = engine.color_scheme ? ['light', 'dark'] : ['light'];
            for (const scheme of schemes) {
                if (engine.color_scheme) await engine.color_scheme(scheme);
                await engine.open(page_url);
                await run_axe(`the ready page (${scheme})`);
                await choose(report_table, {picker: {handle_name: 'report.csv'}});
                await engine.run(() => (document.getElementById('report-details').open = true));
                await run_axe(`the report (${scheme})`);
                await choose(eight_fields_table, {picker: {handle_name: 'never.csv'}});
                await run_axe(`a refused table (${scheme})`);
                await choose(metric_table, {picker: {handle_name: 'metric.csv'}});
                await run_axe(`the millimetre question (${scheme})`);
                await engine.choose_file(cam_export);
                await wait_until(engine, 'the page asks for the machine\'s table', machine_table_asked);
                await run_axe(`the question for the machine's table (${scheme})`);
                await engine.run(choose_through, 'machine-table-input', 'control_table.csv', fs.readFileSync(control_table).toString('base64'));
                await wait_until(engine, 'the preview shows', () => !document.getElementById('save-library').disabled);
                await run_axe(`the new table's preview (${scheme})`);
            }
            if (engine.color_scheme) await engine.color_scheme('light');
        });

        it('brings the outcome into view at 200% and 150% zoom and in a narrow window', async (context) => {
            if (!engine.set_viewport) return context.skip('the driver cannot size the page exactly');
            const windows = [
                {width: 640, height: 400, deviceScaleFactor: 2}, // 1280x800 at 200%
                {width: 910, height: 512, deviceScaleFactor: 1.5}, // 1366x768 at 150%
                {width: 320, height: 568, deviceScaleFactor: 1},
            ];
            try {
                for (const size of windows) {
                    await engine.set_viewport(size);
                    for (const table of [sample_table, eight_fields_table]) {
                        await choose(table, {picker: {handle_name: 'zoom.csv'}});
                        await new Promise((resolve) => setTimeout(resolve, 300));
                        const place = await engine.run(() => {
                            const shown = document.getElementById('alert').classList.contains('shown')
                                ? document.getElementById('alert')
                                : document.getElementById('status');
                            const box = shown.getBoundingClientRect();
                            return {top: box.top, bottom: box.bottom, height: innerHeight};
                        });
                        assert.ok(
                            place.top >= 0 && place.top < place.height - 20,
                            `at ${size.width}x${size.height}, ${path.basename(table)}: the outcome is at ${JSON.stringify(place)}`,
                        );
                    }
                }
            } finally {
                await engine.set_viewport(null);
            }
        });

        it('shows every column of the report, or a visible way to it, at 1280x800 and at 200% zoom', async (context) => {
            if (!engine.set_viewport) return context.skip('the driver cannot size the page exactly');
            const windows = [
                {width: 1280, height: 800, deviceScaleFactor: 1, all_in_view: true},
                {width: 640, height: 400, deviceScaleFactor: 2, all_in_view: false}, // 1280x800 at 200%
            ];
            try {
                for (const size of windows) {
                    await engine.set_viewport(size);
                    await choose(sample_table, {picker: {handle_name: 'wide.csv'}});
                    await engine.run(() => (document.getElementById('report-details').open = true));
                    await wait_until(engine, 'the report shows its rows', () =>
                        document.querySelector('#report-details tbody')?.rows.length > 0,
                    );
                    await engine.run(() => document.querySelector('#report-details .table-scroller').scrollIntoView());
                    await new Promise((resolve) => setTimeout(resolve, 300));
                    const where = `at ${size.width}x${size.height}x${size.deviceScaleFactor}`;
                    const seen = await engine.run(() => {
                        const box = document.querySelector('#report-details .table-scroller');
                        const frame = box.getBoundingClientRect();
                        const caption = document.getElementById('report-caption');
                        const captionBox = caption.getBoundingClientRect();
                        const hint = document.querySelector('#report-details .sideways');
                        const headings = () =>
                            Array.from(box.querySelectorAll('thead th'), (cell) => {
                                const place = cell.getBoundingClientRect();
                                return {text: cell.textContent, inside: place.left >= frame.left - 1 && place.right <= frame.right + 1};
                            });
                        const before = headings();
                        box.scrollLeft = box.scrollWidth;
                        const after = headings();
                        box.scrollLeft = 0;
                        return {
                            page_wider: document.documentElement.scrollWidth > document.documentElement.clientWidth,
                            scrolls: box.scrollWidth > box.clientWidth,
                            box: {top: frame.top, bottom: frame.bottom, left: frame.left, right: frame.right},
                            window: {width: innerWidth, height: innerHeight},
                            caption_whole: caption.scrollWidth <= caption.clientWidth && captionBox.left >= 0 && captionBox.right <= innerWidth,
                            hint_shown: !hint.hidden && hint.getBoundingClientRect().height > 0,
                            before,
                            after,
                        };
                    });
                    assert.ok(!seen.page_wider, `${where}: the page itself scrolls sideways`);
                    assert.ok(seen.caption_whole, `${where}: the caption is cut off`);
                    assert.ok(seen.box.left >= 0 && seen.box.right <= seen.window.width, `${where}: the box is ${JSON.stringify(seen.box)}`);
                    // The whole box, and so its sideways scroll bar, fits in the window.
                    assert.ok(seen.box.bottom - seen.box.top <= seen.window.height, `${where}: the box is taller than the window`);
                    if (size.all_in_view) {
                        assert.ok(!seen.scrolls, `${where}: the table should fit without scrolling`);
                        assert.deepEqual(seen.before.filter((cell) => !cell.inside), [], `${where}: columns out of view`);
                    } else {
                        assert.ok(seen.scrolls && seen.hint_shown, `${where}: a table wider than its box says so`);
                        // Every column is in view at one end of the scroll or the other.
                        const reached = seen.before.map((cell, i) => cell.inside || seen.after[i].inside);
                        assert.ok(reached.every(Boolean), `${where}: ${JSON.stringify({before: seen.before, after: seen.after})}`);
                    }
                    if (size.all_in_view) {
                        await engine.run(() => document.getElementById('report-warnings-heading').scrollIntoView());
                        await screenshot('10-page-report.png');
                    }
                }
            } finally {
                await engine.set_viewport(null);
            }
        });

        it('sends no request off the page, nor tries one', async () => {
            // Every test before ran with the recorder as the browser's proxy; this one
            // goes once more through choosing and saving in a single load of the page.
            await choose(sample_table, {picker: {handle_name: 'local.csv'}});
            await engine.click('#save-library');
            await wait_until(engine, 'the library is written', status_is, saved_status('local.csv'));
            assert.deepEqual(recorder.requests, [], 'requests that reached the network');
            const resources = await engine.run(resource_urls);
            assert.deepEqual(resources.filter((url) => !local_url.test(url)), [], 'resource timing');
            if (engine.page_requests) {
                assert.deepEqual(engine.page_requests.filter((url) => !local_url.test(url)), [], 'the driver');
            }
            assert.deepEqual(await engine.run(() => window.toolbridge_csp_violations), [], 'blocked by the page');
        });

        it('would notice a page that reaches out', async () => {
            recorder.clear();
            await engine.open(pathToFileURL(reaching_page).href);
            const deadline = Date.now() + 10000;
            while (recorder.requests.length === 0 && Date.now() < deadline) {
                await new Promise((resolve) => setTimeout(resolve, 100));
            }
            assert.ok(
                recorder.requests.some((request) => request.includes('toolbridge.invalid')),
                `the recorder saw ${JSON.stringify(recorder.requests)}`,
            );
            const resources = await engine.run(resource_urls);
            assert.ok(resources.some((url) => url.startsWith('https:')), `resource timing: ${resources}`);
            if (engine.page_requests) {
                assert.ok(engine.page_requests.some((url) => url.startsWith('https:')), 'the driver saw the request');
            }
        });
    });
}
