// Starts each browser engine headless with the same small set of operations, so the
// tests read the same in all three:
//
//   open(url)             load a page, fresh for each test
//   choose_file(path)     choose a file through the page's <input type="file">
//   click(selector)       a real click from the driver
//   run(fn, ...args)      run fn in the page and return its (awaited) result
//   screenshot(path)      a PNG of the page as shown
//   page_requests         every URL the driver saw the page request, or null where
//                         the driver has no such view
//   window.toolbridge_csp_violations, in the page: what its Content-Security-Policy
//                         blocked, from the start of the load where the driver can run
//                         a script that early (puppeteer), else from the end of it
//   download_dir          where the engine saves what the page downloads
//   press(key)            a real key press ('Tab', 'Enter') on the focused element
//   choose_after(action, path)  answers the file chooser that action opens, or null
//                         where the driver cannot (WebKit: MiniBrowser's own dialog)
//   drop_files(paths)     drops files or folders from the disk onto the page as the
//                         browser's own drag and drop does, or null where the driver
//                         cannot (only Chromium's DevTools protocol can)
//   close()
//
// Chromium and Firefox ESR run under puppeteer-core (Chromium over its DevTools
// protocol, Firefox over WebDriver BiDi: Debian has no geckodriver); WebKit runs
// under selenium-webdriver through WebKitWebDriver and its MiniBrowser, which needs
// an X display (the runner provides Xvfb). All web traffic is pointed at the
// request recorder's proxy, and every background service that would call home is
// switched off, so that anything the recorder sees came from the page.
import {spawn} from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

import puppeteer from 'puppeteer-core';
import {Builder, By, Key} from 'selenium-webdriver';

export const window_size = {width: 960, height: 720};

// The program itself, not Debian's wrapper script, which adds Google's API keys and
// remote extensions: both make the browser call home.
export const chromium_binary = '/usr/lib/chromium/chromium';
const firefox_binary = '/usr/bin/firefox-esr';
const webkit_driver_binary = '/usr/bin/WebKitWebDriver';
const minibrowser_binary = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// Chromium's switches for the tests: no sandbox (the tests run as root on CI), and
// none of the background services that would call home.
export const chromium_args = [
    '--no-sandbox',
    '--disable-gpu',
    '--disable-quic',
    '--no-first-run',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--disable-domain-reliability',
    '--no-pings',
    '--disable-features=NetworkTimeServiceQuerying,OptimizationHints,MediaRouter,Translate',
];

// Firefox takes up to 15 s to start on a busy 2-core machine.
const launch_timeout_ms = 90000;

export const engine_names = ['chromium', 'firefox', 'webkit'];

export function launch_engine(name, proxy_address) {
    const download_dir = fs.mkdtempSync(path.join(os.tmpdir(), `toolbridge-${name}-downloads-`));
    switch (name) {
        case 'chromium':
            return launch_chromium(proxy_address, download_dir);
        case 'firefox':
            return launch_firefox(proxy_address, download_dir);
        case 'webkit':
            return launch_webkit(proxy_address, download_dir);
    }
    throw new Error(`unknown engine ${name}`);
}

async function launch_chromium(proxy_address, download_dir) {
    const browser = await puppeteer.launch({
        browser: 'chrome',
        executablePath: chromium_binary,
        timeout: launch_timeout_ms,
        headless: true,
        defaultViewport: window_size,
        // puppeteer gives the browser a fresh profile of its own.
        args: chromium_args,
    });
    // Chromium still fetches components on demand and checks for a signed-in account
    // from its own profile; the page gets a context of its own whose traffic, and only
    // that, goes to the recorder.
    const context = await browser.createBrowserContext({
        proxyServer: `http://${proxy_address}`,
        proxyBypassList: ['<-loopback>'],
        downloadBehavior: {policy: 'allow', downloadPath: download_dir},
    });
    return puppeteer_engine('chromium', browser, download_dir, context);
}

async function launch_firefox(proxy_address, download_dir) {
    const [proxy_host, proxy_port] = proxy_address.split(':');
    const browser = await puppeteer.launch({
        browser: 'firefox',
        executablePath: firefox_binary,
        timeout: launch_timeout_ms,
        // A release build honours services.settings.server only with this set.
        env: {...process.env, MOZ_REMOTE_SETTINGS_DEVTOOLS: '1'},
        headless: true,
        defaultViewport: window_size,
        extraPrefsFirefox: {
            'network.proxy.type': 1,
            'network.proxy.http': proxy_host,
            'network.proxy.http_port': Number(proxy_port),
            'network.proxy.ssl': proxy_host,
            'network.proxy.ssl_port': Number(proxy_port),
            'network.proxy.no_proxies_on': '',
            'network.proxy.allow_hijacking_localhost': true,
            'network.dns.disablePrefetch': true,
            'network.prefetch-next': false,
            'browser.download.dir': download_dir,
            'browser.download.folderList': 2,
            'browser.download.useDownloadDir': true,
            'browser.download.always_ask_before_handling_new_types': false,
            'browser.download.start_downloads_in_tmp_dir': false,
            'browser.download.alwaysOpenPanel': false,
            'browser.download.panel.shown': true,
            'browser.safebrowsing.downloads.enabled': false,
            'browser.safebrowsing.malware.enabled': false,
            'browser.safebrowsing.phishing.enabled': false,
            'app.update.enabled': false,
            'datareporting.policy.dataSubmissionEnabled': false,
            'toolkit.telemetry.enabled': false,
            'extensions.update.enabled': false,
            // Remote settings, which Firefox polls for blocklists and the like.
            'services.settings.server': 'data:,#remote-settings-dummy/v1',
            'browser.region.network.url': '',
            'browser.topsites.contile.enabled': false,
            'network.connectivity-service.enabled': false,
            'network.captive-portal-service.enabled': false,
        },
    });
    return puppeteer_engine('firefox', browser, download_dir);
}

// Keeps what the page's Content-Security-Policy blocked: a blocked load never reaches
// the network, but a page that tries one is broken or reaching out.
function watch_csp_violations() {
    if (window.toolbridge_csp_violations) return;
    const violations = [];
    window.toolbridge_csp_violations = violations;
    document.addEventListener('securitypolicyviolation', (event) => {
        violations.push(`${event.effectiveDirective} ${event.blockedURI}`);
    });
}

async function puppeteer_engine(name, browser, download_dir, context = browser.defaultBrowserContext()) {
    const page = await context.newPage();
    await page.evaluateOnNewDocument(watch_csp_violations);
    const page_requests = [];
    page.on('request', (request) => page_requests.push(request.url()));
    const engine = puppeteer_page_engine(name, browser, download_dir, page, page_requests);
    if (name !== 'chromium') {
        // WebDriver BiDi has neither the accessibility tree nor emulated media yet.
        engine.accessible_names = null;
        engine.color_scheme = null;
        engine.drop_files = null;
    }
    return engine;
}

function puppeteer_page_engine(name, browser, download_dir, page, page_requests) {
    return {
        name,
        download_dir,
        page_requests,
        async open(url) {
            await page.goto(url, {waitUntil: 'load'});
        },
        async choose_file(file) {
            const input = await page.$('#table-input');
            await input.uploadFile(file);
        },
        async click(selector) {
            await page.click(selector);
        },
        run(fn, ...args) {
            return page.evaluate(fn, ...args);
        },
        async screenshot(file) {
            await page.screenshot({path: file});
        },
        async press(key) {
            await page.keyboard.press(key);
        },
        // A smaller window, or the same window zoomed (a 1280x800 window at 200% is
        // 640x400 CSS pixels); null puts back the tests' size.
        async set_viewport(size) {
            await page.setViewport(size ?? window_size);
        },
        // The names in the browser's accessibility tree, as a screen reader meets them.
        async accessible_names() {
            const names = [];
            const walk = (node) => {
                if (!node) return;
                if (node.name) names.push(node.name);
                for (const child of node.children ?? []) walk(child);
            };
            walk(await page.accessibility.snapshot({interestingOnly: true}));
            return names;
        },
        // Drags files or folders from the disk onto the middle of the page and drops
        // them, through the browser's own drag and drop (DevTools protocol only).
        async drop_files(paths) {
            const session = await page.createCDPSession();
            try {
                const data = {items: [], files: paths, dragOperationsMask: 1};
                const at = {x: window_size.width / 2, y: window_size.height / 2};
                for (const type of ['dragEnter', 'dragOver', 'drop']) {
                    await session.send('Input.dispatchDragEvent', {type, ...at, data});
                }
            } finally {
                await session.detach();
            }
        },
        async color_scheme(scheme) {
            await page.emulateMediaFeatures([{name: 'prefers-color-scheme', value: scheme}]);
        },
        async choose_after(action, file) {
            // Asking for the chooser turns on its interception, which takes a round
            // trip; a chooser opened before that is cancelled unseen.
            const chooser = page.waitForFileChooser({timeout: 10000});
            await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 50))));
            await action();
            await (await chooser).accept([file]);
        },
        async close() {
            await browser.close();
            fs.rmSync(download_dir, {recursive: true, force: true});
        },
    };
}

const webdriver_keys = {Tab: Key.TAB, Enter: Key.ENTER};

async function free_port() {
    const server = net.createServer();
    await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
    const {port} = server.address();
    await new Promise((resolve) => server.close(resolve));
    return port;
}

async function wait_for_driver(url, driver_process) {
    for (let tries = 0; tries < 100; ++tries) {
        if (driver_process.exitCode !== null) {
            throw new Error(`WebKitWebDriver ended with status ${driver_process.exitCode}`);
        }
        try {
            const response = await fetch(`${url}/status`);
            if (response.ok) return;
        } catch {
            // not listening yet
        }
        await new Promise((resolve) => setTimeout(resolve, 100));
    }
    throw new Error('WebKitWebDriver did not start listening');
}

async function launch_webkit(proxy_address, download_dir) {
    if (!process.env.DISPLAY) {
        throw new Error('WebKit needs an X display: run the tests under xvfb-run');
    }
    // MiniBrowser saves downloads, unasked, into the desktop's download folder, which
    // GLib reads from user-dirs.dirs; a home of its own keeps that, and everything
    // else the browser stores, out of the real one.
    const home = fs.mkdtempSync(path.join(os.tmpdir(), 'toolbridge-webkit-home-'));
    fs.mkdirSync(path.join(home, '.config'));
    fs.writeFileSync(path.join(home, '.config/user-dirs.dirs'), `XDG_DOWNLOAD_DIR="${download_dir}"\n`);
    const port = await free_port();
    const driver_process = spawn(webkit_driver_binary, [`--port=${port}`], {
        stdio: ['ignore', 'ignore', 'inherit'],
        env: {...process.env, HOME: home, XDG_CONFIG_HOME: path.join(home, '.config')},
    });
    const server = `http://127.0.0.1:${port}`;
    let driver;
    try {
        await wait_for_driver(server, driver_process);
        driver = await new Builder()
            .usingServer(server)
            .withCapabilities({
                browserName: 'MiniBrowser',
                'webkitgtk:browserOptions': {
                    binary: minibrowser_binary,
                    args: ['--automation', `--proxy=http://${proxy_address}`],
                },
            })
            .build();
        await driver.manage().window().setRect(window_size);
    } catch (error) {
        driver_process.kill();
        throw error;
    }
    return {
        name: 'webkit',
        download_dir,
        async press(key) {
            await driver.actions().sendKeys(webdriver_keys[key]).perform();
        },
        choose_after: null,
        set_viewport: null,
        drop_files: null,
        accessible_names: null,
        color_scheme: null,
        // WebKitWebDriver has no network log; the recorder and the page's resource
        // timing cover WebKit.
        page_requests: null,
        async open(url) {
            await driver.get(url);
            await driver.executeScript(`(${watch_csp_violations})();`);
        },
        async choose_file(file) {
            await driver.findElement(By.id('table-input')).sendKeys(file);
        },
        async click(selector) {
            await driver.findElement(By.css(selector)).click();
        },
        run(fn, ...args) {
            return driver.executeScript(`return (${fn}).apply(null, arguments);`, ...args);
        },
        async screenshot(file) {
            fs.writeFileSync(file, await driver.takeScreenshot(), 'base64');
        },
        async close() {
            try {
                await driver.quit();
            } finally {
                driver_process.kill();
                fs.rmSync(home, {recursive: true, force: true});
                fs.rmSync(download_dir, {recursive: true, force: true});
            }
        },
    };
}
