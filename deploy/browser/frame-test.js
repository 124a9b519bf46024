// Browser test of the process-list page inside its parent frame, in headless Chromium.
//
//   node frame-test.js --base http://127.0.0.1:PORT --expect expected.json --screenshot out.png
//                      [--exclusive]
//
// expected.json lists the suite processes the caller started, in the order the page must list
// them: [{"pid": 123, "name": "perl.exe", "description": "Perl/CGI"}, ...]. With --exclusive the
// server sees no other process (a private process view), so the list must be exactly these;
// without it, other suite processes of the host may appear among them.
//
// Chromium is the one on PATH (or PTX_CHROMIUM); nothing is downloaded. Exit status 0 when every
// check passes, 1 otherwise.
'use strict';

const fs = require('fs');
const path = require('path');
const { chromium } = require('playwright-core');

function parseArgs(argv) {
  const args = { exclusive: false };
  for (let i = 0; i < argv.length; i++) {
    const a = argv[i];
    if (a === '--exclusive') args.exclusive = true;
    else if (a === '--base' || a === '--expect' || a === '--screenshot') args[a.slice(2)] = argv[++i];
    else throw new Error(`unknown argument ${a}`);
  }
  for (const k of ['base', 'expect', 'screenshot']) {
    if (!args[k]) throw new Error(`missing --${k}`);
  }
  return args;
}

function findChromium() {
  if (process.env.PTX_CHROMIUM) return process.env.PTX_CHROMIUM;
  for (const dir of (process.env.PATH || '').split(path.delimiter)) {
    for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
      const p = path.join(dir || '.', name);
      try {
        fs.accessSync(p, fs.constants.X_OK);
        return p;
      } catch (e) { /* not here */ }
    }
  }
  throw new Error('no chromium on PATH (Debian package chromium), and PTX_CHROMIUM is not set');
}

const failures = [];
function check(ok, what, detail) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}${!ok && detail !== undefined ? `: ${detail}` : ''}`);
  if (!ok) failures.push(what);
  return ok;
}
const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);

const PERL_NAMES = ['perl.exe', 'perl64.exe'];

// The page's order: Perl interpreters first, then every other program, each in ascending pid.
function inPageOrder(options) {
  const key = (o) => [PERL_NAMES.includes(o.name) ? 0 : 1, Number(o.value)];
  for (let i = 1; i < options.length; i++) {
    const [ga, pa] = key(options[i - 1]);
    const [gb, pb] = key(options[i]);
    if (ga > gb || (ga === gb && pa >= pb)) return false;
  }
  return true;
}

async function main() {
  const args = parseArgs(process.argv.slice(2));
  const expected = JSON.parse(fs.readFileSync(args.expect, 'utf8'));
  const executablePath = findChromium();
  const launchArgs = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
                      '--disable-background-networking', '--disable-component-update',
                      '--disable-sync'];
  // Chromium refuses to start as root with its sandbox on; ordinary users keep it.
  if (process.getuid && process.getuid() === 0) launchArgs.push('--no-sandbox');

  const browser = await chromium.launch({ executablePath, headless: true, args: launchArgs });
  const page = await browser.newPage({ viewport: { width: 900, height: 560 } });
  try {
    await runChecks(page, args, expected);
  } finally {
    // Saved whatever the outcome: the picture shows what went wrong.
    fs.mkdirSync(path.dirname(args.screenshot), { recursive: true });
    await page.screenshot({ path: args.screenshot, fullPage: true }).catch(() => {});
    console.log(`screenshot: ${args.screenshot}`);
    await browser.close();
  }
}

async function runChecks(page, args, expected) {
  const pageErrors = [];
  page.on('pageerror', (e) => pageErrors.push(String(e)));
  // Failed loads are reported with their address below, not as the console's bare message.
  page.on('console', (m) => {
    if (m.type() === 'error' && !m.text().startsWith('Failed to load resource')) pageErrors.push(m.text());
  });
  const statuses = {};
  const failedLoads = [];
  page.on('response', (r) => {
    statuses[new URL(r.url()).pathname] = r.status();
    if (r.status() >= 400) failedLoads.push(`${r.status()} ${r.url()}`);
  });
  page.on('requestfailed', (r) => failedLoads.push(`${r.failure()?.errorText} ${r.url()}`));

  await page.goto(`${args.base}/`, { waitUntil: 'load' });
  await page.waitForFunction(() => window.pListCalls > 0, null, { timeout: 15000 })
    .catch(() => {});

  check(statuses['/'] === 200, 'parent page served', statuses['/']);
  check(statuses['/cgi-bin/qxprocesses'] === 200, 'list page served as a CGI program',
        statuses['/cgi-bin/qxprocesses']);
  for (const css of ['/ptxhtml/cpxforms.css', '/ptxhtml/cpxsumprint.css']) {
    const sheet = await page.frame({ name: 'plist' })
      .evaluate((href) => Array.from(document.styleSheets).some((s) => s.href && new URL(s.href).pathname === href
                                                                 && s.cssRules.length > 0), css)
      .catch(() => false);
    check(statuses[css] === 200 && sheet, `list page loads ${css}`, statuses[css]);
  }

  // What SetPListSelectElem received, seen from the parent.
  const got = await page.evaluate(() => {
    const e = window.pListSelectElem;
    const frame = document.getElementById('plistframe');
    if (!e) return { calls: window.pListCalls, elem: null };
    return {
      calls: window.pListCalls,
      elem: {
        tag: e.tagName, id: e.id, name: e.name, multiple: e.multiple, type: e.type,
        inFrame: e.ownerDocument === frame.contentDocument,
        options: Array.from(e.options).map((o) => ({ value: o.value, text: o.textContent })),
      },
    };
  });
  check(got.calls === 1, 'SetPListSelectElem called once', got.calls);
  if (!check(got.elem !== null, 'SetPListSelectElem received an element')) return;
  const el = got.elem;
  check(el.tag === 'SELECT' && el.inFrame, 'it is a select element of the framed page',
        `${el.tag}, in frame: ${el.inFrame}`);
  check(el.id === 'procselect', 'its id is "procselect"', el.id);
  check(el.name === 'processes', 'its name is "processes"', el.name);
  check(el.multiple === true && el.type === 'select-multiple', 'it allows multiple selection',
        `${el.multiple} ${el.type}`);

  // Each option reads " <pid> -  <name> - <description>" and its value is that pid.
  const parsed = el.options.map((o) => {
    const m = /^ (\d+) - {2}(\S+) - (.*)$/.exec(o.text);
    return m ? { value: o.value, pid: m[1], name: m[2], description: m[3] } : { value: o.value, bad: o.text };
  });
  const malformed = parsed.filter((o) => o.bad !== undefined || o.value !== o.pid || !/^\d+$/.test(o.value));
  check(malformed.length === 0, 'every option value is the process id it shows',
        JSON.stringify(malformed));
  check(inPageOrder(parsed), 'options in the page order (Perl first, then ascending pid)',
        parsed.map((o) => `${o.value}:${o.name}`).join(' '));

  const want = expected.map((p) => ({ value: String(p.pid), name: p.name, description: p.description }));
  const mine = new Set(want.map((p) => p.value));
  const shown = parsed.filter((o) => args.exclusive || mine.has(o.value))
    .map((o) => ({ value: o.value, name: o.name, description: o.description }));
  check(same(shown, want),
        args.exclusive ? 'one option per running suite process, exactly the ones started'
                       : 'one option per suite process started, in order',
        `got ${JSON.stringify(shown)}, want ${JSON.stringify(want)}`);

  // Select two processes in the frame; the parent must see them through the element.
  if (check(want.length >= 2, 'at least two processes to select')) {
    const pick = [want[0].value, want[want.length - 1].value];
    const frame = page.frame({ name: 'plist' });
    await frame.selectOption('#procselect', pick);
    const seen = await page.evaluate(() => ({
      ids: window.selectedProcessIds(),
      shown: document.getElementById('plist-selected').textContent,
    }));
    const order = parsed.map((o) => o.value).filter((v) => pick.includes(v));
    check(same(seen.ids, order), 'the parent sees the two selected process ids', JSON.stringify(seen.ids));
    check(seen.shown === order.join(', '), 'the parent page shows them', seen.shown);
  }

  check(pageErrors.length === 0, 'no script errors', pageErrors.join(' | '));
  check(failedLoads.length === 0, 'every resource loaded', failedLoads.join(' | '));
}

main().then(() => {
  if (failures.length) {
    console.log(`browser test: ${failures.length} check(s) failed`);
    process.exit(1);
  }
  console.log('browser test: all checks passed');
}, (e) => {
  console.error(`browser test: ${e.stack || e}`);
  process.exit(1);
});
