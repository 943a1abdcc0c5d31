#!/usr/bin/env node
// Plays the browser build by touch in headless Chromium, as a phone would: 390x844 CSS pixels
// at device pixel ratio 3, driven over the DevTools protocol (our own small WebSocket
// client; nothing downloaded). Accepts the privacy dialog, presses Play, holds the stick with
// one finger while tapping ATTACK with another until a hit lands, checks a screenshot is
// not blank, then reloads and checks the saved state and the consent survived.
//   node scripts/webplay.js BUILD_WEB_DIR
// Prints the figures (download size, load to menu, frame median) and exits non-zero on a
// failed check.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const crypto = require('crypto');
const { spawn } = require('child_process');

const root = path.resolve(process.argv[2] || 'build-web');
const WIDTH = 390;
const HEIGHT = 844;
const RATIO = 3;
// Saved values the game advances on every start.
const STARTS_COUNTED = ['RateUsCall', 'currentPromoIcon'];
const STEP_TIMEOUT_MS = Number(process.env.WEBPLAY_TIMEOUT_MS || 120000);

function log(line) {
  process.stdout.write(`webplay: ${line}\n`);
}

function fail(line) {
  throw new Error(line);
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// --- the page, served from the build folder on loopback -----------------------------------

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream' };

function serve(folder) {
  const server = http.createServer((req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(folder, name === '/' ? 'index.html' : name);
    if (!file.startsWith(folder + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    res.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
                         'Cache-Control': 'no-store' });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, '127.0.0.1', () => resolve(server)));
}

// --- a WebSocket client, enough for the DevTools protocol (RFC 6455, text frames) ----------

class Socket {
  constructor(url) {
    this.url = new URL(url);
    this.buffer = Buffer.alloc(0);
    this.fragments = [];
    this.onmessage = null;
  }

  open() {
    return new Promise((resolve, reject) => {
      const key = crypto.randomBytes(16).toString('base64');
      const req = http.request({ host: this.url.hostname, port: this.url.port, path: this.url.pathname,
                                 headers: { Connection: 'Upgrade', Upgrade: 'websocket',
                                            'Sec-WebSocket-Version': '13', 'Sec-WebSocket-Key': key } });
      req.on('upgrade', (res, socket, head) => {
        const expected = crypto.createHash('sha1')
          .update(key + '258EAFA5-E914-47DA-95CA-C5AB0DC85B11').digest('base64');
        if (res.headers['sec-websocket-accept'] !== expected) {
          reject(new Error('the DevTools endpoint answered the handshake wrongly'));
          return;
        }
        this.socket = socket;
        socket.setNoDelay(true);
        socket.on('data', (d) => this.receive(d));
        if (head && head.length) this.receive(head);
        resolve();
      });
      req.on('response', (res) => reject(new Error(`no WebSocket upgrade (HTTP ${res.statusCode})`)));
      req.on('error', reject);
      req.end();
    });
  }

  send(text) {
    const payload = Buffer.from(text);
    const n = payload.length;
    const header = n < 126 ? Buffer.from([0x81, 0x80 | n])
      : n < 65536 ? Buffer.from([0x81, 0x80 | 126, n >> 8, n & 255])
        : Buffer.concat([Buffer.from([0x81, 0x80 | 127, 0, 0, 0, 0]),
                         Buffer.from([n >>> 24, (n >> 16) & 255, (n >> 8) & 255, n & 255])]);
    const mask = crypto.randomBytes(4);
    for (let i = 0; i < n; ++i) payload[i] ^= mask[i & 3];
    this.socket.write(Buffer.concat([header, mask, payload]));
  }

  receive(data) {
    this.buffer = Buffer.concat([this.buffer, data]);
    for (;;) {
      const b = this.buffer;
      if (b.length < 2) return;
      let n = b[1] & 127;
      let at = 2;
      if (n === 126) {
        if (b.length < 4) return;
        n = b.readUInt16BE(2);
        at = 4;
      } else if (n === 127) {
        if (b.length < 10) return;
        n = Number(b.readBigUInt64BE(2));
        at = 10;
      }
      if (b.length < at + n) return;
      const opcode = b[0] & 15;
      const fin = (b[0] & 128) !== 0;
      const payload = b.subarray(at, at + n);
      this.buffer = b.subarray(at + n);
      if (opcode === 8) { this.socket.end(); return; }
      if (opcode === 9) continue;  // pings are not sent by Chromium's endpoint
      this.fragments.push(Buffer.from(payload));
      if (fin) {
        const text = Buffer.concat(this.fragments).toString();
        this.fragments = [];
        if (this.onmessage) this.onmessage(text);
      }
    }
  }

  close() {
    if (this.socket) this.socket.destroy();
  }
}

class DevTools {
  constructor(socket) {
    this.socket = socket;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = [];
    socket.onmessage = (text) => {
      const msg = JSON.parse(text);
      if (msg.id && this.pending.has(msg.id)) {
        const { resolve, reject } = this.pending.get(msg.id);
        this.pending.delete(msg.id);
        if (msg.error) reject(new Error(`${msg.error.message} (${msg.error.code})`));
        else resolve(msg.result);
      } else if (msg.method) {
        for (const l of this.listeners) l(msg.method, msg.params);
      }
    };
  }

  call(method, params = {}) {
    const id = this.nextId++;
    this.socket.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => this.pending.set(id, { resolve, reject }));
  }

  on(listener) {
    this.listeners.push(listener);
  }

  async evaluate(expression) {
    const r = await this.call('Runtime.evaluate', { expression, returnByValue: true, awaitPromise: true });
    if (r.exceptionDetails) fail(`page script failed: ${r.exceptionDetails.text} in ${expression}`);
    return r.result.value;
  }
}

// --- the browser --------------------------------------------------------------------------

function findChromium() {
  for (const c of ['/usr/bin/chromium', '/usr/bin/chromium-browser', '/usr/bin/google-chrome']) {
    if (fs.existsSync(c)) return c;
  }
  fail('no chromium: install it (scripts/web does)');
}

async function startBrowser(profile) {
  fs.rmSync(path.join(profile, 'DevToolsActivePort'), { force: true });
  const args = ['--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                '--no-sandbox', '--no-first-run', '--no-default-browser-check', '--mute-audio',
                '--disable-background-timer-throttling', '--disable-renderer-backgrounding',
                '--autoplay-policy=user-gesture-required', `--window-size=${WIDTH},${HEIGHT}`,
                `--user-data-dir=${profile}`, '--remote-debugging-port=0', 'about:blank'];
  const child = spawn(findChromium(), args, { stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (d) => { stderr = (stderr + d).slice(-4000); });
  const portFile = path.join(profile, 'DevToolsActivePort');
  const until = Date.now() + 30000;
  while (!fs.existsSync(portFile) || fs.readFileSync(portFile, 'utf8').split('\n').length < 2) {
    if (Date.now() > until || child.exitCode !== null) {
      child.kill('SIGKILL');
      fail(`chromium did not start:\n${stderr}`);
    }
    await sleep(100);
  }
  const port = Number(fs.readFileSync(portFile, 'utf8').split('\n')[0]);
  const targets = await new Promise((resolve, reject) => {
    http.get({ host: '127.0.0.1', port, path: '/json/list' }, (res) => {
      let body = '';
      res.on('data', (d) => { body += d; });
      res.on('end', () => resolve(JSON.parse(body)));
    }).on('error', reject);
  });
  const page = targets.find((t) => t.type === 'page');
  if (!page) fail('chromium shows no page');
  const socket = new Socket(page.webSocketDebuggerUrl);
  await socket.open();
  const cdp = new DevTools(socket);
  return { child, socket, cdp, stderr: () => stderr };
}

async function stopBrowser(b) {
  try { await b.cdp.call('Browser.close'); } catch (e) { /* already going */ }
  b.socket.close();
  const until = Date.now() + 5000;
  while (b.child.exitCode === null && Date.now() < until) await sleep(50);
  if (b.child.exitCode === null) b.child.kill('SIGKILL');
}

// --- the game -----------------------------------------------------------------------------

class Game {
  constructor(cdp, lines) {
    this.cdp = cdp;
    this.lines = lines;
  }

  async ready() {
    return this.cdp.evaluate('typeof Module !== "undefined" && !!Module.calledRun');
  }

  async probe(fn, arg) {
    const call = arg === undefined ? `Module.ccall('${fn}', 'string', [], [])`
      : `Module.ccall('${fn}', 'string', ['string'], [${JSON.stringify(arg)}])`;
    return this.cdp.evaluate(`(${await this.ready()}) ? ${call} : ''`);
  }

  /// The control's centre and size in CSS pixels, once a touch there would reach it.
  async find(name) {
    const text = await this.probe('ringbrawl_probe_find', name);
    return text ? JSON.parse(text) : null;
  }

  async waitFor(what, test, timeoutMs = STEP_TIMEOUT_MS) {
    const until = Date.now() + timeoutMs;
    for (;;) {
      // An ad can come up at any moment: a player closes it and goes on.
      const v = (await this.closeAd()) ? null : await test();
      if (v) return v;
      if (Date.now() > until) {
        fail(`timed out waiting for ${what}; the page's last lines:\n  ${this.lines.slice(-15).join('\n  ')}`);
      }
      await sleep(100);
    }
  }

  async touch(type, points) {
    await this.cdp.call('Input.dispatchTouchEvent', {
      type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id, radiusX: 4, radiusY: 4, force: 1 })),
    });
  }

  /// Closes the ad network's full-screen ad when one is up, as a player would; true if it did.
  async closeAd() {
    const close = await this.find('AdPlaceholder/Close');
    if (!close) return false;
    await this.touch('touchStart', [{ x: close.x, y: close.y, id: 9 }]);
    await sleep(60);
    await this.touch('touchEnd', []);
    log('closed an ad');
    await sleep(300);
    return true;
  }

  // The ad network's screen is up (its title label exists while it shows).
  async adShowing() {
    return (await this.probe('ringbrawl_probe_text', 'AdPlaceholder/Text')) !== '';
  }

  async tap(name) {
    const at = await this.waitFor(`"${name}" to take a touch`, () => this.find(name));
    await this.touch('touchStart', [{ x: at.x, y: at.y, id: 7 }]);
    await sleep(60);
    await this.touch('touchEnd', []);
    log(`tapped ${name} at (${at.x.toFixed(0)}, ${at.y.toFixed(0)})`);
    return at;
  }

  async saved() {
    return JSON.parse(await this.probe('ringbrawl_probe_saved') || '{}');
  }

  // Waits until every committed write has reached IndexedDB.
  async settled() {
    await this.waitFor('the saved state to reach browser storage', () => this.cdp.evaluate(
      '!!(Module.ringbrawl && Module.ringbrawl.syncs > 0 && !Module.ringbrawl.syncing)'));
  }
}

// --- checks on the picture ----------------------------------------------------------------

/// RGBA rows of a PNG (8-bit RGB or RGBA, as Chromium writes them).
function decodePng(buf) {
  let at = 8;
  let width = 0;
  let height = 0;
  let channels = 0;
  const idat = [];
  while (at < buf.length) {
    const len = buf.readUInt32BE(at);
    const type = buf.toString('ascii', at + 4, at + 8);
    const data = buf.subarray(at + 8, at + 8 + len);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      if (data[8] !== 8 || (data[9] !== 2 && data[9] !== 6)) fail('unexpected PNG format');
      channels = data[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') {
      idat.push(data);
    }
    at += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const out = Buffer.alloc(width * height * channels);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const a = x >= channels ? out[y * stride + x - channels] : 0;
      const b = y > 0 ? out[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? out[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c;
        const pa = Math.abs(p - a);
        const pb = Math.abs(p - b);
        const pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * stride + x] = v & 255;
    }
  }
  return { width, height, channels, pixels: out };
}

/// How many distinct colours (to 4 bits a channel) a sample of the picture shows.
function colourCount(png) {
  const seen = new Set();
  for (let y = 0; y < png.height; y += 7) {
    for (let x = 0; x < png.width; x += 7) {
      const i = (y * png.width + x) * png.channels;
      seen.add(((png.pixels[i] >> 4) << 8) | ((png.pixels[i + 1] >> 4) << 4) | (png.pixels[i + 2] >> 4));
    }
  }
  return seen.size;
}

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  return s.length ? s[Math.floor(s.length / 2)] : NaN;
}

// --- the run ------------------------------------------------------------------------------

async function openPage(cdp, url, lines) {
  await cdp.call('Runtime.enable');
  await cdp.call('Page.enable');
  await cdp.call('Emulation.setDeviceMetricsOverride', { width: WIDTH, height: HEIGHT,
                                                         deviceScaleFactor: RATIO, mobile: true });
  await cdp.call('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
  const start = Date.now();
  await cdp.call('Page.navigate', { url });
  return start;
}

async function main() {
  for (const f of ['index.html', 'index.js', 'index.wasm', 'index.data']) {
    if (!fs.existsSync(path.join(root, f))) fail(`${f} is missing from ${root}: build with scripts/web`);
  }
  const sizes = {};
  for (const f of ['index.wasm', 'index.data', 'index.js']) {
    const bytes = fs.readFileSync(path.join(root, f));
    sizes[f] = { raw: bytes.length, gzip: zlib.gzipSync(bytes, { level: 9 }).length };
  }
  const mb = (n) => `${(n / 1048576).toFixed(2)} MB`;
  for (const [f, s] of Object.entries(sizes)) log(`size ${f}: ${mb(s.raw)}, ${mb(s.gzip)} compressed`);

  const server = await serve(root);
  const url = `http://127.0.0.1:${server.address().port}/index.html`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'ringbrawl-webplay-'));
  const lines = [];
  let browser = null;
  try {
    browser = await startBrowser(profile);
    const watch = (b) => b.cdp.on((method, params) => {
      if (method === 'Runtime.consoleAPICalled') {
        lines.push(params.args.map((a) => a.value !== undefined ? String(a.value) : a.description || '').join(' '));
      } else if (method === 'Runtime.exceptionThrown') {
        lines.push(`exception: ${params.exceptionDetails.exception?.description || params.exceptionDetails.text}`);
      }
    });
    watch(browser);
    let game = new Game(browser.cdp, lines);
    const start = await openPage(browser.cdp, url, lines);

    // A fresh profile: the privacy dialog comes first.
    await game.waitFor('the privacy dialog', () => game.find('PrivacyDialog/Accept'));
    const loadSeconds = (Date.now() - start) / 1000;
    log(`page load to the first screen: ${loadSeconds.toFixed(2)} s`);
    await game.tap('PrivacyDialog/Accept');
    // The ad network may show its welcome ad once consent is given: tap() closes any ad first.
    await game.tap('PlayButton');

    // The fight: one finger holds the stick forward, another taps ATTACK.
    const stick = await game.waitFor('the stick', () => game.find('Stick'));
    const attack = await game.waitFor('the ATTACK button', () => game.find('AttackButton'));
    const finger = { x: stick.x, y: stick.y, id: 1 };
    await game.touch('touchStart', [finger]);
    // ATTACK goes for the enemy the stick points at: like a player looking for one, the held
    // finger sweeps round the stick, and ATTACK is tapped at each heading.
    const held = { x: stick.x, y: stick.y, id: 1 };
    const aim = async (step) => {
      const angle = (step % 16) * Math.PI / 8;
      held.x = stick.x + Math.sin(angle) * stick.w * 0.45;
      held.y = stick.y - Math.cos(angle) * stick.h * 0.45;
      await game.touch('touchMove', [held]);
    };
    await browser.cdp.evaluate(`(() => {
      const t = window.__frames = [];
      let last = performance.now();
      const tick = (now) => { t.push(now - last); last = now; if (t.length < 100000) requestAnimationFrame(tick); };
      requestAnimationFrame(tick);
    })()`);
    let combo = '';
    const fightStart = Date.now();
    let taps = 0;
    while (Date.now() - fightStart < STEP_TIMEOUT_MS) {
      if (taps % 2 === 0) await aim(taps / 2);
      // Both fingers are down together: the stick keeps its hold while ATTACK is pressed.
      await game.touch('touchStart', [held, { x: attack.x, y: attack.y, id: 2 }]);
      await sleep(50);
      // This protocol's touchEnd lifts the points it names (all of them when it names none).
      await game.touch('touchEnd', [{ x: attack.x, y: attack.y, id: 2 }]);
      ++taps;
      await sleep(250);
      if (await game.closeAd()) {
        await game.touch('touchStart', [held]);
        continue;
      }
      combo = await game.probe('ringbrawl_probe_text', 'ComboText');
      if (combo && combo !== '0') break;
    }
    if (!combo || combo === '0') fail(`no hit landed after ${taps} ATTACK taps`);
    log(`a hit landed: the combo label shows ${combo} after ${taps} ATTACK tap(s) with the stick held`);
    await sleep(3000);
    const frames = await browser.cdp.evaluate('window.__frames.slice(5)');
    log(`frame median in headless Chromium at ${WIDTH}x${HEIGHT}@${RATIO}x: ${median(frames).toFixed(2)} ms over ${frames.length} frames`);
    await game.touch('touchEnd', []);
    // The welcome ad shows as soon as the network has loaded it, which on a slow page can be
    // during the fight: a player waits for its close button, closes it and the fight goes on.
    if (await game.adShowing()) {
      await game.waitFor('the ad to close', async () => !(await game.adShowing()));
      await sleep(1000);
    }

    const shot = Buffer.from((await browser.cdp.call('Page.captureScreenshot', { format: 'png' })).data, 'base64');
    const shotFile = path.join(root, 'webplay-fight.png');
    fs.writeFileSync(shotFile, shot);
    const png = decodePng(shot);
    const colours = colourCount(png);
    if (png.width !== WIDTH * RATIO || png.height !== HEIGHT * RATIO) {
      fail(`the screenshot is ${png.width}x${png.height}, not ${WIDTH * RATIO}x${HEIGHT * RATIO}`);
    }
    if (colours < 40) fail(`the screenshot looks blank (${colours} colours): ${shotFile}`);
    log(`screenshot ${shotFile}: ${png.width}x${png.height}, ${colours} colours`);

    // What was saved must come back after a reload and after the browser restarts.
    await game.settled();
    const before = await game.saved();
    if (Object.keys(before).length === 0) fail('nothing was saved');
    for (const k of ['Level', ...STARTS_COUNTED]) {
      if (typeof before[k] !== 'number') fail(`no ${k} in the saved state`);
    }
    for (const stage of ['reload', 'browser restart']) {
      if (stage === 'reload') {
        await browser.cdp.call('Page.reload', { ignoreCache: true });
      } else {
        await stopBrowser(browser);
        browser = await startBrowser(profile);
        watch(browser);
        game = new Game(browser.cdp, lines);
        await openPage(browser.cdp, url, lines);
      }
      await sleep(500);
      await game.waitFor(`the menu after the ${stage}`, () => game.find('PlayButton'));
      if (await game.find('PrivacyDialog/Accept')) fail(`the privacy dialog came back after the ${stage}`);
      const after = await game.saved();
      // Two values count the game's starts: they must move on by one (a lost store starts
      // them over); everything else must be as it was.
      const expected = { ...before };
      for (const k of STARTS_COUNTED) expected[k] = before[k] + 1;
      const lost = Object.keys(expected).filter((k) => JSON.stringify(expected[k]) !== JSON.stringify(after[k]));
      if (lost.length) {
        fail(`after the ${stage} these saved values are not as expected: ${
          lost.map((k) => `${k} ${JSON.stringify(expected[k])} -> ${JSON.stringify(after[k])}`).join(', ')}`);
      }
      log(`after the ${stage}: the menu shows without the privacy dialog; all ${Object.keys(before).length} saved values are back (Level ${after.Level}, starts counted ${after[STARTS_COUNTED[0]]})`);
      Object.assign(before, after);
    }
    const errors = lines.filter((l) => /exception:|Aborted|RuntimeError/.test(l));
    if (errors.length) fail(`the page reported errors:\n  ${errors.join('\n  ')}`);
    log('1 passed, 0 failed');
  } catch (e) {
    // What the page showed when it went wrong.
    if (browser) {
      try {
        const shot = await browser.cdp.call('Page.captureScreenshot', { format: 'png' });
        fs.writeFileSync(path.join(root, 'webplay-failure.png'), Buffer.from(shot.data, 'base64'));
        e.message += `\n(the page at that moment: ${path.join(root, 'webplay-failure.png')})`;
      } catch (ignored) { /* the browser is gone */ }
    }
    throw e;
  } finally {
    if (browser) await stopBrowser(browser);
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.writeFileSync(path.join(root, 'webplay-console.log'), lines.join('\n') + '\n');
  }
}

if (require.main === module) {
  main().catch((e) => {
    process.stdout.write(`webplay: FAILED: ${e.message}\n0 passed, 1 failed\n`);
    process.exit(1);
  });
}
module.exports = { serve, startBrowser, stopBrowser, openPage, Game, sleep };
