// Measures the page on a large table in headless Chromium: how long the conversion
// and the save take, the longest stall of the page's own thread meanwhile (a 10 ms
// heartbeat on it; the aim is at most 250 ms), and the browser's memory: the sum of
// the resident sizes of all its processes (and their proportional share, which
// counts pages shared between processes once), sampled every 100 ms, at its peak in
// each step and once the step has settled.
//
//   node tests/web/page_benchmark.mjs [PAGE [TABLE_GENERATOR [MEGABYTES]]]
//
// PAGE defaults to build/web/toolbridge.html, TABLE_GENERATOR to the release build's
// build/release/tests/web/toolbridge_generate_table, MEGABYTES to 50. It prints
// figures and checks nothing; run it on an otherwise idle machine.
import assert from 'node:assert/strict';
import {execFileSync} from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import {fileURLToPath, pathToFileURL} from 'node:url';

import puppeteer from 'puppeteer-core';

import {chromium_args, chromium_binary} from './engines.mjs';

const repository = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const [page_file, generator, megabytes_wanted] = [
    process.argv[2] ?? path.join(repository, 'build/web/toolbridge.html'),
    process.argv[3] ?? path.join(repository, 'build/release/tests/web/toolbridge_generate_table'),
    Number(process.argv[4] ?? 50),
];
const small_table = path.join(repository, 'examples/tool_table.csv');
const MB = 1024 * 1024;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The generator's rows average about 58.6 bytes.
const work = fs.mkdtempSync(path.join(os.tmpdir(), 'toolbridge-page-bench-'));
const large_table = path.join(work, `big${megabytes_wanted}.csv`);
const rows = Math.round((megabytes_wanted * MB) / 58.6);
const generated = execFileSync(generator, [large_table, String(rows), '1'], {encoding: 'utf8'}).trim();
console.log(`table: ${path.basename(large_table)}, ${(fs.statSync(large_table).size / MB).toFixed(1)} MB (${generated})`);

// Every process of the browser: the one puppeteer started and all below it.
function browser_processes(root) {
    const parent = new Map();
    for (const entry of fs.readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) continue;
        try {
            const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
            parent.set(Number(entry), Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
        } catch {
            // ended meanwhile
        }
    }
    const found = new Set([root]);
    for (let grew = true; grew; ) {
        grew = false;
        for (const [pid, ppid] of parent) {
            if (found.has(ppid) && !found.has(pid)) {
                found.add(pid);
                grew = true;
            }
        }
    }
    return [...found];
}

function kilobytes(file, field) {
    try {
        const match = fs.readFileSync(file, 'utf8').match(new RegExp(`^${field}:\\s+(\\d+) kB`, 'm'));
        return match ? Number(match[1]) : 0;
    } catch {
        return 0;
    }
}

function memory_now(root) {
    let rss = 0;
    let pss = 0;
    for (const pid of browser_processes(root)) {
        rss += kilobytes(`/proc/${pid}/status`, 'VmRSS');
        pss += kilobytes(`/proc/${pid}/smaps_rollup`, 'Pss');
    }
    return {rss: rss * 1024, pss: pss * 1024};
}

const gigabytes = (bytes) => (bytes >= 1024 * MB ? `${(bytes / 1024 / MB).toFixed(2)} GB` : `${Math.round(bytes / MB)} MB`);
const memory_text = (memory) => `RSS sum ${gigabytes(memory.rss)} (PSS ${gigabytes(memory.pss)})`;

const browser = await puppeteer.launch({
    browser: 'chrome',
    executablePath: chromium_binary,
    headless: true,
    args: chromium_args,
});
const root = browser.process().pid;
const peak = {rss: 0, pss: 0};
const sampler = setInterval(() => {
    const memory = memory_now(root);
    peak.rss = Math.max(peak.rss, memory.rss);
    peak.pss = Math.max(peak.pss, memory.pss);
}, 100);

try {
    const page = await browser.newPage();
    const session = await page.createCDPSession();
    await page.goto(pathToFileURL(path.resolve(page_file)).href, {waitUntil: 'load'});

    // Runs one step from a fresh heartbeat and peak; gives its time, its longest
    // stall and its peak memory.
    async function step(start, done) {
        await page.evaluate(() => {
            clearInterval(window.bench_beat?.timer);
            const beat = {last: performance.now(), longest: 0};
            beat.timer = setInterval(() => {
                const now = performance.now();
                beat.longest = Math.max(beat.longest, now - beat.last);
                beat.last = now;
            }, 10);
            window.bench_beat = beat;
        });
        peak.rss = 0;
        peak.pss = 0;
        const started = Date.now();
        await start();
        await page.waitForFunction(done, {timeout: 600000, polling: 100});
        const seconds = (Date.now() - started) / 1000;
        const longest = await page.evaluate(() => window.bench_beat.longest);
        return {seconds, longest, peak: {...peak}};
    }

    // The memory once the browser has had time to give back what it let go, and
    // again after the page's and its worker's garbage was collected.
    async function settled(what) {
        await sleep(3000);
        const before = memory_now(root);
        await session.send('HeapProfiler.collectGarbage').catch(() => {});
        await sleep(1000);
        console.log(`${what}: ${memory_text(before)}; after collecting garbage ${memory_text(memory_now(root))}`);
    }

    const outcome = () => {
        const alert = document.getElementById('alert-message').textContent;
        const status = Array.from(document.getElementById('status').children, (line) => line.textContent).join(' / ');
        return alert || status;
    };
    const converted = () =>
        !document.getElementById('save-library').disabled || document.getElementById('alert-message').textContent !== '';
    const choose = (table) => async () => (await page.$('#table-input')).uploadFile(table);
    const report = (what, figures) =>
        console.log(
            `${what} in ${figures.seconds.toFixed(1)} s; longest stall of the page ${Math.round(figures.longest)} ms ` +
                `(aim: at most 250 ms); peak ${memory_text(figures.peak)}`,
        );

    await sleep(2000); // the worker compiles the module
    await settled('after loading the page');

    const first = await step(choose(large_table), converted);
    report('converted', first);
    console.log(`  the page says: ${await page.evaluate(outcome)}`);
    assert.equal(await page.evaluate(() => document.getElementById('save-library').disabled), false, 'the table converted');
    await settled('converted, before saving');

    // A save picker that takes every piece and keeps only its size, as a file on a
    // fast disk would: what is measured is the page's part of the save.
    await page.evaluate(() => {
        window.bench_written = 0;
        window.showSaveFilePicker = async () => ({
            name: 'bench-library.csv',
            async createWritable() {
                return {
                    async write(piece) {
                        window.bench_written += piece.byteLength ?? piece.size ?? piece.length;
                    },
                    async close() {},
                    async abort() {},
                };
            },
        });
    });
    const saved = await step(
        () => page.click('#save-library'),
        () => document.getElementById('status').textContent.startsWith('Converted'),
    );
    report('saved through the save picker', saved);
    console.log(`  ${gigabytes(await page.evaluate(() => window.bench_written))} written in pieces`);
    await settled('after the save');

    const other = await step(choose(small_table), converted);
    report('another (small) table converted', other);
    await settled('after another table was chosen');

    // The large table again, and another chosen without saving it.
    const again = await step(choose(large_table), converted);
    report('the large table converted again', again);
    await step(choose(small_table), converted);
    await settled('another table chosen instead of saving the large one');
} finally {
    clearInterval(sampler);
    await browser.close();
    fs.rmSync(work, {recursive: true, force: true});
}
