// toolbridge.html in Chromium with its real save dialog, the GTK file chooser, not
// the stand-in the other browser tests put in place of showSaveFilePicker: a
// machinist's typed name goes through the dialog and the browser as it would on a
// desktop, and the page must say which file was written, and warn when its name
// has no .csv (Chromium keeps a typed name as it is and lets no page rename it).
//
// Chromium runs with a window, on an X server of the test's own, so that nothing
// else on the display can take the keys typed into the dialog. xdotool finds the
// dialog by its title, types the name and presses the dialog's Save (Alt+S: Enter in
// the name field does not answer the dialog on a bare X server, which has no window
// manager to make it the active window).
//
// Set by run-browser-tests.sh: TOOLBRIDGE_PAGE; TOOLBRIDGE_ENGINES, when set without
// chromium, skips this.
import assert from 'node:assert/strict';
import {execFile, spawn} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {promisify} from 'node:util';
import {after, before, describe, it} from 'node:test';
import {fileURLToPath, pathToFileURL} from 'node:url';

import puppeteer from 'puppeteer-core';

import {chromium_args, chromium_binary} from './engines.mjs';

const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const page_url = pathToFileURL(path.resolve(process.env.TOOLBRIDGE_PAGE || 'build/web/toolbridge.html')).href;
const wanted = (process.env.TOOLBRIDGE_ENGINES || 'chromium').split(',').includes('chromium');
const sample_table = path.join(repository, 'examples/tool_table.csv');
const golden_library = fs.readFileSync(path.join(repository, 'tests/end_to_end/cases/sample_table/expected.csv'));
const sample_tools = golden_library.toString('latin1').split('\r\n').length - 2;

// The titles Chromium gives its save dialog: the file system access warning, or the
// GTK default where it sets none.
const dialog_title = /^(Warning: this site can see edits you make|Save File|Save As)$/;

const run = promisify(execFile);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// An X server on a free display, which it names through the descriptor given.
async function start_x_server() {
    const server = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1280x1024x24', '-nolisten', 'tcp'], {
        stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    const display = await new Promise((resolve, reject) => {
        let text = '';
        const timer = setTimeout(() => reject(new Error('Xvfb did not start within 10 s')), 10000);
        server.stdio[3].on('data', (data) => {
            text += data;
            if (text.includes('\n')) {
                clearTimeout(timer);
                resolve(`:${text.trim()}`);
            }
        });
        server.on('exit', (code) => reject(new Error(`Xvfb ended with status ${code}`)));
    });
    return {display, stop: () => server.kill()};
}

// Every visible window on the display, with its title.
async function window_titles(display) {
    const {stdout} = await run('xwininfo', ['-root', '-tree'], {env: {...process.env, DISPLAY: display}, timeout: 5000});
    const windows = [];
    for (const match of stdout.matchAll(/^\s*(0x[0-9a-f]+) "((?:[^"\\]|\\.)*)": .* (\d+)x(\d+)\+/gm)) {
        if (Number(match[3]) > 50) windows.push({id: match[1], title: match[2]});
    }
    return windows;
}

async function find_dialog(display) {
    const deadline = Date.now() + 15000;
    for (;;) {
        const windows = await window_titles(display);
        const dialog = windows.find((window) => dialog_title.test(window.title));
        if (dialog) return dialog.id;
        if (Date.now() > deadline) {
            assert.fail(`no save dialog appeared; the windows are ${JSON.stringify(windows.map((window) => window.title))}`);
        }
        await sleep(200);
    }
}

// Types NAME over the suggested one in the dialog's name field and presses Save.
async function answer_dialog(display, dialog, name) {
    const xdotool = (...args) => run('xdotool', args, {env: {...process.env, DISPLAY: display}, timeout: 10000});
    await xdotool('windowfocus', '--sync', dialog);
    // The dialog takes keys once it has drawn its name field.
    await sleep(300);
    await xdotool('key', '--clearmodifiers', 'ctrl+a');
    await xdotool('type', '--delay', '20', name);
    await xdotool('key', '--clearmodifiers', 'alt+s');
}

// The files in the dialog's folder (the browser's home), leaving out its settings.
function saved_files(home) {
    return fs.readdirSync(home).filter((name) => !name.startsWith('.')).sort();
}

describe('chromium with its real save dialog', {skip: !wanted && 'TOOLBRIDGE_ENGINES leaves out chromium'}, () => {
    let x_server;
    let browser;
    let page;
    // The browser's home: the save dialog opens in it, and nothing else is kept there.
    const home = fs.mkdtempSync(path.join(os.tmpdir(), 'toolbridge-dialog-home-'));

    before(
        async () => {
            x_server = await start_x_server();
            browser = await puppeteer.launch({
                browser: 'chrome',
                executablePath: chromium_binary,
                timeout: 90000,
                headless: false,
                defaultViewport: {width: 960, height: 720},
                // English, for the dialog's title and its Alt+S.
                env: {...process.env, DISPLAY: x_server.display, HOME: home, LANG: 'C.UTF-8', LANGUAGE: 'en'},
                // Nothing leaves the machine: every request goes to a port where no
                // proxy listens.
                args: [...chromium_args, '--ozone-platform=x11', '--lang=en-US', '--proxy-server=127.0.0.1:9'],
            });
            page = (await browser.pages())[0] ?? (await browser.newPage());
        },
        {timeout: 120000},
    );

    after(
        async () => {
            await browser?.close();
            x_server?.stop();
            fs.rmSync(home, {recursive: true, force: true});
        },
        {timeout: 60000},
    );

    // Converts the sample table, saves it under the name typed, and gives the file
    // that appeared and the page's status.
    async function save_as(typed) {
        for (const name of saved_files(home)) fs.rmSync(path.join(home, name));
        await page.goto(page_url, {waitUntil: 'load'});
        await (await page.$('#table-input')).uploadFile(sample_table);
        await page.waitForFunction(() => !document.getElementById('save-library').disabled, {timeout: 15000});
        // A real click: the browser opens its dialog only for a user's gesture.
        await page.click('#save-library');
        await answer_dialog(x_server.display, await find_dialog(x_server.display), typed);
        const shown = () =>
            page.evaluate(() => {
                // The status's lines, each a paragraph.
                const status = document.getElementById('status');
                const lines = Array.from(status.children, (line) => line.textContent);
                return {
                    status: lines.length > 0 ? lines.join('\n') : status.textContent,
                    alert: document.getElementById('alert').textContent,
                };
            });
        const deadline = Date.now() + 15000;
        for (;;) {
            const outcome = await shown();
            if (outcome.status.startsWith('Converted') || outcome.alert !== '') {
                // The file is written by then: the page says so once it is closed.
                return {files: saved_files(home), ...outcome};
            }
            if (Date.now() > deadline) {
                assert.fail(`the page never said what happened to ${typed}; it shows ${JSON.stringify(outcome)}`);
            }
            await sleep(100);
        }
    }

    // Whatever name the browser gives the file, the page names that file, and says
    // when it lacks .csv; the bytes are the golden library's.
    const typed_names = [
        {typed: 'mylib', lands_as: ['mylib', 'mylib.csv']},
        {typed: 'mylib.csv', lands_as: ['mylib.csv']},
    ];
    for (const {typed, lands_as} of typed_names) {
        it(`names the file written when "${typed}" is typed in the dialog`, {timeout: 60000}, async () => {
            const outcome = await save_as(typed);
            assert.equal(outcome.alert, '');
            assert.equal(outcome.files.length, 1, `one file saved: ${JSON.stringify(outcome.files)}`);
            const [saved] = outcome.files;
            assert.ok(lands_as.includes(saved), `"${typed}" was saved as ${saved}`);
            assert.ok(fs.readFileSync(path.join(home, saved)).equals(golden_library), `${saved} holds the golden library`);
            let expected = `Converted ${sample_tools} tools from tool_table.csv to ${saved}.`;
            if (!saved.endsWith('.csv')) {
                expected +=
                    `\nThe name has no .csv at its end: rename the file to ${saved}.csv before importing it into Fusion.`;
            }
            assert.equal(outcome.status, expected);
        });
    }
});
