'use strict';
// stripehost preview in a real browser: Debian's Chromium, headless, driven
// through puppeteer-core. The page's canvas is read back pixel by pixel and
// compared with what `stripehost render` writes for the same frame and
// values; the files the page writes are checked on disk; requests that
// lack the token or name another host are refused.
const assert = require('node:assert/strict');
const { spawn, spawnSync, execFileSync } = require('node:child_process');
const crypto = require('node:crypto');
const fs = require('node:fs');
const http = require('node:http');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const readline = require('node:readline');
const puppeteer = require('puppeteer-core');
const { encodeRgb, decodeRgb, chunksOf, chunk: pngChunk } = require('./png.js');

function option(name) {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : undefined;
}
const stripehost = option('--stripehost') && path.resolve(option('--stripehost'));
const screenshotCopy = option('--screenshot');
assert.ok(stripehost, 'usage: preview_test.js --stripehost PATH --work DIR [--screenshot FILE]');

const work = fs.mkdtempSync(path.join(os.tmpdir(), 'stripehost-preview-'));
const softenNames = ['none', 'above', 'below', 'both'];

// ---- fixtures ---------------------------------------------------------
// Gradients and a hashed texture: every setting changes many pixels.
function frameFile(name, width, height, seed, chunks = []) {
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y++)
    for (let x = 0; x < width; x++) {
      const i = (y * width + x) * 3;
      const hash = ((x * 73856093) ^ (y * 19349663) ^ seed) >>> 0;
      rgb[i] = (x * 255 / width + (hash & 31)) & 0xff;
      rgb[i + 1] = (y * 255 / height + ((hash >> 5) & 31)) & 0xff;
      rgb[i + 2] = ((x + y + seed) & 0xff) ^ ((hash >> 10) & 15);
    }
  const file = path.join(work, name);
  fs.writeFileSync(file, encodeRgb(width, height, rgb, chunks));
  return file;
}
const big = frameFile('big.png', 1920, 1080, 7);
const small = frameFile('small.png', 320, 180, 99);
const digest = (file) => crypto.createHash('sha256').update(fs.readFileSync(file)).digest('hex');
const inputDigests = { [big]: digest(big), [small]: digest(small) };

let renders = 0;
function rendered(input, values, extra = []) {
  const output = path.join(work, `expected-${renders++}.png`);
  const args = ['render', input, '-o', output, ...extra];
  if (values)
    args.push('--thickness', values.thickness, '--steps', values.steps, '--soften', softenNames[values.soften],
      '--darkness', values.darkness, '--boost', values.boost);
  execFileSync(stripehost, args, { stdio: ['ignore', 'ignore', 'inherit'] });
  return decodeRgb(fs.readFileSync(output));
}

// ---- the server -------------------------------------------------------
async function startPreview(args, cwd) {
  const child = spawn(stripehost, ['preview', ...args], { cwd, stdio: ['ignore', 'pipe', 'pipe'] });
  let stderr = '';
  child.stderr.on('data', (data) => { stderr += data; });
  const exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve({ code, signal })));
  const line = await new Promise((resolve, reject) => {
    readline.createInterface({ input: child.stdout }).once('line', resolve);
    child.once('exit', () => reject(new Error('stripehost preview ended: ' + stderr)));
  });
  const address = new URL(line);
  assert.equal(address.hostname, '127.0.0.1', 'the address is on loopback');
  return { child, address, exited, stderr: () => stderr };
}

function request(address, { pathAndQuery, host, method = 'GET', headers = {}, body }) {
  return new Promise((resolve, reject) => {
    // host null: no Host header at all.
    const sent = http.request({ host: '127.0.0.1', port: address.port, path: pathAndQuery, method, setHost: false,
      headers: { ...(host === null ? {} : { Host: host ?? address.host }), ...headers } }, (response) => {
      const parts = [];
      response.on('data', (part) => parts.push(part));
      response.on('end', () => resolve({ status: response.statusCode, headers: response.headers,
        body: Buffer.concat(parts).toString('latin1') }));
    });
    sent.on('error', reject);
    sent.end(body);
  });
}

// ---- the page ---------------------------------------------------------
async function openBrowser() {
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'stripehost-preview-profile-'));
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`, '--hide-scrollbars',
    '--force-device-scale-factor=1'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath, ignoreDefaultArgs: true, args, pipe: true });
  return { browser, profile };
}

async function openPage(browser, address, viewport) {
  const page = await browser.newPage();
  const problems = [];
  // A refused value is answered 422, which the browser logs; nothing else may be.
  page.on('console', (message) => {
    if (message.type() === 'error' && !/status of 422/.test(message.text())) problems.push(message.text());
  });
  page.on('pageerror', (error) => problems.push(error.message));
  page.on('response', (response) => {
    if (response.status() >= 400 && response.status() !== 422) problems.push(`${response.status()} ${response.url()}`);
  });
  await page.evaluateOnNewDocument(() => {
    window.policyViolations = [];
    document.addEventListener('securitypolicyviolation', (event) => window.policyViolations.push(event.violatedDirective));
  });
  await page.setViewport(viewport);
  await page.goto(address.href);
  await page.waitForFunction(() => Number(document.getElementById('status').dataset.draws) >= 1 &&
    document.getElementById('status').dataset.busy === '0');
  return { page, problems };
}

const status = (page) => page.evaluate(() => ({ ...document.getElementById('status').dataset }));
async function settled(page) {
  await page.waitForFunction(() => document.getElementById('status').dataset.busy === '0');
  return status(page);
}
const fieldValues = (page) => page.evaluate(() => Object.fromEntries(
  [...document.querySelectorAll('#controls [name]')].map((field) => [field.name, field.value])));
const messageTexts = (page) => page.$$eval('#messages li', (items) => items.map((item) => item.textContent));

// Types into a field as a person does, and leaves it (Tab) once drawn:
// the field then shows the module's value.
async function type(page, key, text) {
  const selector = `#control-${key}`;
  if (key === 'soften') {
    await page.select(selector, String(text));
  } else {
    await page.click(selector, { clickCount: 3 });
    await page.keyboard.press('Backspace');
    await page.type(selector, String(text));
  }
  await settled(page);
  await page.keyboard.press('Tab');
  return settled(page);
}

async function zoom(page, which) {
  await page.click(`#zoom button[data-zoom="${which}"]`);
}

async function dragDividerTo(page, fraction) {
  const handle = await (await page.$('#divider')).boundingBox();
  const stage = await (await page.$('#stage')).boundingBox();
  await page.mouse.move(handle.x + handle.width / 2, stage.y + stage.height / 2);
  await page.mouse.down();
  await page.mouse.move(stage.x + stage.width * fraction, stage.y + stage.height / 2, { steps: 4 });
  await page.mouse.up();
}

// The view canvas as drawn, with where the frame sits in it.
// The view once the page has drawn what it asked for: a part newly in view
// shows the frame as it was until its filtered pixels arrive.
async function readView(page) {
  await settled(page);
  const view = await page.evaluate(() => {
    const canvas = document.getElementById('view');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return { width: canvas.width, height: canvas.height, ...canvas.dataset, pixels: btoa(text) };
  });
  view.pixels = Buffer.from(view.pixels, 'base64');
  for (const key of ['originX', 'originY', 'scale', 'dividerX']) view[key] = Number(view[key]);
  return view;
}

// Every view pixel over the frame shows the frame pixel under it, taken
// nearest-neighbour: `before` left of the divider, `after` right of it.
function assertShows(view, before, after, what) {
  let compared = 0;
  for (let cy = 0; cy < view.height; cy++) {
    const fy = Math.floor((cy - view.originY) / view.scale);
    if (fy < 0 || fy >= after.height) continue;
    for (let cx = 0; cx < view.width; cx++) {
      const fx = Math.floor((cx - view.originX) / view.scale);
      if (fx < 0 || fx >= after.width) continue;
      const source = cx < view.dividerX ? before : after;
      const s = (fy * after.width + fx) * 3;
      const v = (cy * view.width + cx) * 4;
      if (view.pixels[v] !== source.rgb[s] || view.pixels[v + 1] !== source.rgb[s + 1] ||
          view.pixels[v + 2] !== source.rgb[s + 2])
        assert.fail(`${what}: view pixel ${cx},${cy} (frame ${fx},${fy}) is ${[...view.pixels.subarray(v, v + 3)]}, ` +
          `expected ${[...source.rgb.subarray(s, s + 3)]}`);
      compared++;
    }
  }
  assert.ok(compared > 0, `${what}: the frame is in view`);
  return compared;
}

// ---- the page as a person meets it -------------------------------------
// A server of its own in a folder of its own, ended however the case ends.
async function withPreview(args, cwd, body) {
  const server = await startPreview(args, cwd);
  try {
    return await body(server);
  } finally {
    if (server.child.exitCode === null && server.child.signalCode === null) {
      server.child.kill('SIGINT');
      await server.exited;
    }
  }
}
const fieldText = (page, key) => page.$eval(`#control-${key}`, (field) => field.value);
const caseFolder = (name) => fs.mkdtempSync(path.join(work, name + '-'));
const settingsFile = (folder, text) => {
  const file = path.join(folder, 'scene.settings');
  fs.writeFileSync(file, Buffer.from(text.padEnd(64, '\0'), 'latin1'));
  return file;
};
async function clickAndWait(page, selector) {
  await page.$eval('#messages', (list) => list.replaceChildren());
  await page.click(selector);
  await page.waitForFunction(() => document.querySelector('#messages li.note, #messages li.error, #messages li.refused'));
  return messageTexts(page);
}

// Typed one key at a time, the field keeps exactly what was typed; once
// left it shows the module's value at a readable number of decimals, and a
// value nobody edited goes back to the module exactly.
async function typedKeyByKey(browser) {
  const folder = caseFolder('typed');
  const frame = frameFile(path.join(path.basename(folder), 'typed.png'), 160, 90, 3);
  // A darkness factor of 0.567 is 43.300000000000004 at shortest round
  // trip; a boost factor of 0.000123456 is 0.0123456, past the field's decimals.
  const settings = settingsFile(folder, '4 3 1 0.567 0.000123456');
  await withPreview([frame, '--settings', settings], folder, async (server) => {
    const { page, problems } = await openPage(browser, server.address, { width: 1200, height: 800 });
    assert.equal(await fieldText(page, 'darkness'), '43.3', 'a saved darkness of 0.567 reads 43.3');
    assert.equal(await fieldText(page, 'boost'), '0.0123', 'a boost of 0.0123456 reads 0.0123');
    const sent = [];
    page.on('request', (request) => {
      if (request.url().includes('/api/render')) sent.push(new URLSearchParams(request.postData()));
    });
    await type(page, 'steps', '6');
    assert.equal(sent.at(-1).get('darkness'), '43.300000000000004', 'the darkness nobody edited is sent exactly');
    assert.match((await clickAndWait(page, '#save'))[0], /^saved /);
    assert.equal(fs.readFileSync(settings, 'latin1').replace(/\0+$/, ''), '6 3 1 0.567 0.000123456',
      'the values nobody edited are saved exactly');
    for (const text of ['43.3', '44', '12.7', '0.1', '-2.5']) {
      await page.click('#control-darkness', { clickCount: 3 });
      await page.keyboard.press('Backspace');
      await settled(page);
      for (let keys = 1; keys <= text.length; keys++) {
        await page.keyboard.type(text[keys - 1]);
        await settled(page);
        assert.equal(await fieldText(page, 'darkness'), text.slice(0, keys), `"${text}" after ${keys} keys`);
      }
      await page.keyboard.press('Tab');
      await settled(page);
      assert.equal(await fieldText(page, 'darkness'), text, `"${text}" once the field is left`);
      assert.equal(sent.at(-1).get('darkness'), text, `"${text}" was sent as typed`);
    }
    assert.deepEqual(problems, [], 'no errors in the page');
    await page.close();
  });
}

// Settings the module draws as plain rows: taken as render takes them, and
// the picture shows what the module draws, said in words.
async function bandlessSettings(browser) {
  const folder = caseFolder('bandless');
  const frame = frameFile(path.join(path.basename(folder), 'plain.png'), 160, 90, 4);
  const settings = settingsFile(folder, '4 3 0 0.75 0');
  await withPreview([frame, '--settings', settings], folder, async (server) => {
    const { page, problems } = await openPage(browser, server.address, { width: 1200, height: 800 });
    assert.equal(await fieldText(page, 'thickness'), '0');
    const messages = await messageTexts(page);
    assert.ok(messages.some((m) => m.startsWith('these settings draw no bands: ')), `said in words: ${messages}`);
    await zoom(page, '1');
    await dragDividerTo(page, 0);
    assertShows(await readView(page), decodeRgb(fs.readFileSync(frame)),
      rendered(frame, null, ['--settings', settings]), 'a thickness of 0 as render draws it');
    await type(page, 'steps', '-3');
    assert.equal(await fieldText(page, 'steps'), '-3', 'a step below 1 is the module\'s to answer');
    assert.deepEqual(problems, [], 'no errors in the page');
    await page.close();
  });
}

// Two pages on one server: each saves and exports what it shows, and a
// reloaded page shows its own values again.
async function twoPages(browser) {
  const folder = caseFolder('two-pages');
  const frame = frameFile(path.join(path.basename(folder), 'shared.png'), 200, 120, 8);
  await withPreview([frame], folder, async (server) => {
    const a = await openPage(browser, server.address, { width: 1200, height: 800 });
    const b = await openPage(browser, server.address, { width: 1200, height: 800 });
    // Only the page in front takes input, as in a browser.
    await a.page.bringToFront();
    await type(a.page, 'steps', '8');
    await b.page.bringToFront();
    await type(b.page, 'darkness', '50');
    const settings = path.join(folder, 'shared.settings');
    await a.page.bringToFront();
    assert.match((await clickAndWait(a.page, '#save'))[0], /^saved /);
    assert.equal(fs.readFileSync(settings, 'latin1').replace(/\0+$/, ''), '8 3 1 0.75 0', 'A saved its own values');
    await b.page.bringToFront();
    assert.match((await clickAndWait(b.page, '#export'))[0], /^exported /);
    assert.deepEqual(decodeRgb(fs.readFileSync(path.join(folder, 'shared.stripewash.png'))),
      rendered(frame, { thickness: 1, steps: 4, soften: 3, darkness: 50, boost: 0 }), 'B exported what it shows');
    await a.page.bringToFront();
    await a.page.reload();
    await a.page.waitForFunction(() => Number(document.getElementById('status').dataset.draws) >= 1 &&
      document.getElementById('status').dataset.busy === '0');
    assert.deepEqual(await fieldValues(a.page), { thickness: '1', steps: '8', soften: '3', darkness: '25', boost: '0' },
      'a reloaded page shows its own values');
    const c = await openPage(browser, server.address, { width: 1200, height: 800 });
    assert.equal(await fieldText(c.page, 'steps'), '8', 'a new page opens with the settings file as saved');
    for (const { page, problems } of [a, b, c]) {
      assert.deepEqual(problems, [], 'no errors in the pages');
      await page.close();
    }
  });
}

// A page left open while its server ended, and started again with a new
// token, is told so plainly.
async function stalePage(browser) {
  const folder = caseFolder('stale');
  const frame = frameFile(path.join(path.basename(folder), 'stale.png'), 160, 90, 9);
  let page, port;
  await withPreview([frame], folder, async (first) => {
    ({ page } = await openPage(browser, first.address, { width: 1200, height: 800 }));
    port = first.address.port;
  });  // ended here: the page is left open
  page.on('console', () => {});
  await page.click('#control-steps', { clickCount: 3 });
  await page.keyboard.type('6');
  await settled(page);
  let messages = await messageTexts(page);
  assert.ok(messages.some((m) => /does not answer: it has ended/.test(m)), `no server: said plainly: ${messages}`);
  await withPreview([frame, '--port', port], folder, async () => {
    await page.keyboard.type('2');
    await settled(page);
    messages = await messageTexts(page);
    assert.ok(messages.some((m) => m.includes('this page belongs to a stripehost preview that has ended') &&
      m.includes('open the address stripehost preview printed')), `a new server: said plainly: ${messages}`);
    assert.ok(messages.every((m) => !/JSON|Unexpected token/.test(m)), `no parser's words: ${messages}`);
  });
  await page.close();
}

// Export keeps the input's colour and text chunks, as render does.
async function exportKeepsChunks() {
  const folder = caseFolder('chunks');
  const kept = [['gAMA', Buffer.from([0, 0, 0xb1, 0x8f])], ['pHYs', Buffer.from([0, 0, 0x0b, 0x13, 0, 0, 0x0b, 0x13, 1])],
    ['tEXt', Buffer.from('Comment\0graded on set', 'latin1')]];
  const frame = frameFile(path.join(path.basename(folder), 'tagged.png'), 64, 32, 2, kept);
  await withPreview([frame], folder, async (server) => {
    const answer = await request(server.address, {
      pathAndQuery: `/api/export?token=${server.address.searchParams.get('token')}`, method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: 'frame=0&thickness=1&steps=4&soften=3&darkness=25&boost=0' });
    assert.equal(JSON.parse(answer.body).written, true, answer.body);
    const exported = chunksOf(fs.readFileSync(path.join(folder, 'tagged.stripewash.png')));
    const rendered = path.join(folder, 'rendered.png');
    execFileSync(stripehost, ['render', frame, '-o', rendered], { stdio: 'ignore' });
    const ancillary = (chunks) => chunks.filter(([kind]) => !['IHDR', 'IDAT', 'IEND'].includes(kind))
      .map(([kind, data]) => kind + ':' + data.toString('hex'));
    assert.deepEqual(ancillary(exported), ancillary(kept), 'the chunks are kept');
    assert.deepEqual(ancillary(exported), ancillary(chunksOf(fs.readFileSync(rendered))), 'as render keeps them');
  });
}

// Export writes another format's frame in its own format, metadata and
// extra channels kept, byte for byte as render writes it.
async function exportKeepsFormat() {
  const folder = caseFolder('formats');
  const source = frameFile(path.join(path.basename(folder), 'source.png'), 96, 48, 5);
  const values = { thickness: '1', steps: '4', soften: 3, darkness: '40', boost: '10' };
  const formats = [
    { extension: 'tif', args: ['-d', 'uint16', '--attrib', 'ImageDescription', 'graded on set'] },
    { extension: 'exr', args: ['--ch', 'R,G,B,Z=0.25', '-d', 'half', '--attrib', 'Comment', 'graded on set'] },
  ];
  for (const { extension, args } of formats) {
    const frame = path.join(folder, `shot.${extension}`);
    execFileSync('oiiotool', [source, ...args, '-o', frame]);
    await withPreview([frame], folder, async (server) => {
      const answer = await request(server.address, {
        pathAndQuery: `/api/export?token=${server.address.searchParams.get('token')}`, method: 'POST',
        headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
        body: 'frame=0&' + Object.entries(values).map(([key, value]) => `${key}=${value}`).join('&') });
      const exported = path.join(folder, `shot.stripewash.${extension}`);
      assert.equal(JSON.parse(answer.body).message, 'exported ' + exported, `${extension}: ${answer.body}`);
      const renderedFile = path.join(folder, `rendered.${extension}`);
      execFileSync(stripehost, ['render', frame, '-o', renderedFile, '--thickness', values.thickness, '--steps',
        values.steps, '--soften', softenNames[values.soften], '--darkness', values.darkness, '--boost', values.boost],
      { stdio: 'ignore' });
      assert.ok(fs.readFileSync(exported).equals(fs.readFileSync(renderedFile)), `${extension}: as render writes it`);
      const header = execFileSync('oiiotool', ['--info', '-v', exported], { encoding: 'utf8' });
      assert.match(header, /graded on set/, `${extension}: the metadata kept`);
      if (extension === 'exr') assert.match(header, /R, G, B, Z/, 'exr: the extra channel kept');
    });
  }
}

// A settings path that cannot be saved is said at the start, as panel says it.
function unsaveableSettings() {
  const folder = caseFolder('unsaveable');
  const frame = frameFile(path.join(path.basename(folder), 'f.png'), 16, 16, 1);
  const settings = path.join(folder, 'no-such-folder', 'scene.settings');
  const run = spawnSync(stripehost, ['preview', frame, '--settings', settings], { encoding: 'utf8', timeout: 10000 });
  assert.equal(run.status, 1, `refused at the start: ${run.status} ${run.stderr}`);
  assert.match(run.stderr, new RegExp(`${settings.replace(/[.]/g, '\\.')}: cannot be saved: `));
  assert.equal(run.stdout, '', 'no address printed');
}

// A frame above preview's own limit is refused naming that limit, not an
// option of render's that preview does not have.
function frameTooLarge() {
  const folder = caseFolder('too-large');
  const file = path.join(folder, 'huge.png');
  // Only a header: the size is refused before any pixel is read.
  const header = Buffer.alloc(13);
  header.writeUInt32BE(8193, 0);
  header.writeUInt32BE(4096, 4);
  header[8] = 8;
  header[9] = 2;
  fs.writeFileSync(file, Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk('IHDR', header), pngChunk('IEND', Buffer.alloc(0))]));
  const run = spawnSync(stripehost, ['preview', file], { encoding: 'utf8', timeout: 10000 });
  assert.equal(run.status, 1, `refused: ${run.status} ${run.stderr}`);
  assert.match(run.stderr, /image of 8193 x 4096 pixels is above the limit of 33554432 pixels/);
  assert.doesNotMatch(run.stderr, /--max-pixels/, 'no option preview lacks is named');
}

// A raw connection to the server; `answer` resolves with what came back by
// the time the server closed it, `closed` when it did.
function rawConnection(port, firstBytes) {
  const socket = net.connect(port, '127.0.0.1');
  socket.on('error', () => {});
  let received = '';
  socket.on('data', (data) => { received += data.toString('latin1'); });
  const closed = new Promise((resolve) => socket.on('close', () => resolve(received)));
  socket.write(firstBytes);
  return { socket, closed };
}
// Fails with what was awaited when it does not come within the guard:
// only a hang is judged by time.
function within(seconds, promise, what) {
  let timer;
  const guard = new Promise((_, reject) => { timer = setTimeout(() => reject(new Error(`${what}: never came`)), seconds * 1000); });
  return Promise.race([promise, guard]).finally(() => clearTimeout(timer));
}

// Clients without the token that send their requests a header line at a
// time, more of them than the HTTP library has threads, do not keep the
// page from its answers; each is cut off once its time is up. Bodies in
// chunks or above the limit are refused before they are read.
async function slowClients() {
  const folder = caseFolder('slow');
  const frame = frameFile(path.join(path.basename(folder), 'slow.png'), 64, 32, 5);
  await withPreview([frame], folder, async (server) => {
    const port = Number(server.address.port);
    const token = server.address.searchParams.get('token');
    const slow = Array.from({ length: 40 }, () => rawConnection(port, 'GET / HTTP/1.1\r\n'));
    const trickle = setInterval(() => slow.forEach(({ socket }) => socket.writable && socket.write('X-Slow: 1\r\n')), 1000);
    try {
      const firstCut = Promise.race(slow.map(({ closed }) => closed)).then(() => 'a slow connection was cut first');
      const answered = request(server.address, { pathAndQuery: '/api/state?token=' + token }).then((answer) => answer);
      const first = await within(30, Promise.race([answered, firstCut]), 'an answer under 40 slow connections');
      assert.notEqual(first, 'a slow connection was cut first', 'the request with the token is answered at once');
      assert.equal(first.status, 200);
      const cut = await within(30, slow[0].closed, 'the end of a connection that never finishes its request');
      assert.match(cut, /^HTTP\/1\.1 400 /, 'a request not sent in time is answered 400 and closed');
    } finally {
      clearInterval(trickle);
      slow.forEach(({ socket }) => socket.destroy());
    }
    const post = (headers) => `POST /api/render?token=${token}&frame=0 HTTP/1.1\r\nHost: 127.0.0.1:${port}\r\n${headers}\r\n`;
    const chunked = rawConnection(port, post('Transfer-Encoding: chunked\r\n') + '5\r\nhello\r\n');
    assert.match(await within(30, chunked.closed, 'an answer to a chunked body'), /^HTTP\/1\.1 411 /,
      'a body in chunks is refused before it is read');
    const long = rawConnection(port, post('Content-Length: 300000000\r\n'));
    assert.match(await within(30, long.closed, 'an answer to a body above the limit'), /^HTTP\/1\.1 413 /,
      'a body above the limit is refused before it is read');
  });
}

// A FIFO where Export writes is refused at once, and the page goes on
// working: opening it to write would wait for a reader that never comes.
async function exportOntoFifo() {
  const folder = caseFolder('fifo');
  const frame = frameFile(path.join(path.basename(folder), 'piped.png'), 64, 32, 6);
  const fifo = path.join(folder, 'piped.stripewash.png');
  execFileSync('mkfifo', [fifo]);
  await withPreview([frame], folder, async (server) => {
    const token = server.address.searchParams.get('token');
    const values = 'thickness=1&steps=4&soften=3&darkness=25&boost=0';
    const post = (where, body) => request(server.address, { pathAndQuery: `${where}?token=${token}`, method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' }, body });
    const answer = await within(30, post('/api/export', 'frame=0&' + values), 'an answer to Export onto a FIFO');
    assert.deepEqual(JSON.parse(answer.body), { written: false, path: fifo,
      message: `refusing to write ${fifo}: it is a FIFO, not a regular file` });
    const drawn = await within(30, post('/api/render', 'frame=0&' + values), 'a picture after it');
    assert.equal(drawn.status, 200, 'the page goes on working');
    assert.ok(fs.statSync(fifo).isFIFO(), 'the FIFO is left as it was');
  });
}

const boxOf = (page, selector) => page.$eval(selector, (element) => {
  element.scrollIntoView({ block: 'nearest', inline: 'nearest' });
  const box = element.getBoundingClientRect();
  return { left: box.left, right: box.right, top: box.top, bottom: box.bottom, width: box.width };
});

// Fit keeps every band's rows evenly spaced; the divider's keys, the
// arrow keys, the wheel and the tags.
async function lookingAndMoving(browser) {
  const folder = caseFolder('looking');
  const small = frameFile(path.join(path.basename(folder), 'small.png'), 160, 120, 11);
  const large = frameFile(path.join(path.basename(folder), 'large.png'), 1920, 1080, 12);
  await withPreview([small, large], folder, async (server) => {
    const { page, problems } = await openPage(browser, server.address, { width: 1200, height: 800 });
    let view = await readView(page);
    assert.ok(Number.isInteger(view.scale) && view.scale > 1, `fit on a small frame is a whole-number zoom, not ${view.scale}`);
    assertShows(view, decodeRgb(fs.readFileSync(small)), rendered(small, null), 'fit, each frame row as many view rows');

    // The divider's ends, and the tags that hide there.
    await page.focus('#divider');
    await page.keyboard.press('Home');
    view = await readView(page);
    assert.equal(view.dividerX, 0, 'Home: the divider at the left end');
    assert.deepEqual(await page.$$eval('.tag', (tags) => tags.map((tag) => tag.hidden)), [true, false],
      'at the left end only "after" is shown');
    await page.keyboard.press('End');
    view = await readView(page);
    assert.equal(view.dividerX, view.width, 'End: the divider at the right end');
    assert.deepEqual(await page.$$eval('.tag', (tags) => tags.map((tag) => tag.hidden)), [false, true],
      'at the right end only "before" is shown');

    // A frame larger than the view is shrunk with smoothing, and said so.
    const drawn = Number((await status(page)).draws);
    await page.select('#frame', '1');
    await page.waitForFunction((n) => Number(document.getElementById('status').dataset.draws) > n, {}, drawn);
    view = await readView(page);
    assert.ok(view.scale < 1 && view.smoothed === '1', 'a large frame at fit is smoothed');
    assert.match(await page.$eval('#zoom-note', (note) => note.textContent), /^\d+ %, smoothed$/, 'and says so');

    // The wheel zooms in around the pointer: the frame pixel under it stays.
    const stage = await (await page.$('#stage')).boundingBox();
    const pointer = { x: stage.x + stage.width * 0.3, y: stage.y + stage.height * 0.6 };
    const under = (v) => [(pointer.x - stage.x - v.originX) / v.scale, (pointer.y - stage.y - v.originY) / v.scale];
    const before = under(view);
    await page.mouse.move(pointer.x, pointer.y);
    await page.mouse.wheel({ deltaY: -100 });
    view = await readView(page);
    assert.equal(view.zoom, '1', 'the wheel zooms in a step');
    const after = under(view);
    assert.ok(Math.abs(after[0] - before[0]) <= 1 && Math.abs(after[1] - before[1]) <= 1,
      `the pixel under the pointer stays: ${before} then ${after}`);

    // The arrow keys pan the picture zoomed in.
    await page.focus('#view');
    const start = await readView(page);
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('ArrowDown');
    const moved = await readView(page);
    assert.ok(moved.originX < start.originX && moved.originY < start.originY,
      `the arrow keys pan: ${start.originX},${start.originY} to ${moved.originX},${moved.originY}`);
    assertShows(moved, decodeRgb(fs.readFileSync(large)), rendered(large, null), 'panned by the keys');
    assert.deepEqual(problems, [], 'no errors in the page');
    await page.close();
  });
}

// On a narrow screen the controls come above the picture, and every
// button and field is on screen.
async function narrowScreens(browser) {
  const folder = caseFolder('narrow');
  const one = frameFile(path.join(path.basename(folder), 'one.png'), 320, 180, 13);
  const two = frameFile(path.join(path.basename(folder), 'two.png'), 320, 180, 14);
  await withPreview([one, two], folder, async (server) => {
    for (const viewport of [{ width: 360, height: 740 }, { width: 390, height: 844 }]) {
      const { page, problems } = await openPage(browser, server.address, viewport);
      const what = `${viewport.width} x ${viewport.height}`;
      for (const selector of ['#frame', '#zoom button[data-zoom="fit"]', '#zoom button[data-zoom="4"]', '#save', '#export',
        '#control-thickness', '#control-boost', '#divider']) {
        const box = await boxOf(page, selector);
        assert.ok(box.left >= 0 && box.right <= viewport.width && box.top >= 0 && box.bottom <= viewport.height,
          `${what}: ${selector} on screen, at ${JSON.stringify(box)}`);
      }
      const stage = await boxOf(page, '#stage');
      assert.ok(stage.width >= viewport.width - 2, `${what}: the picture takes the width, ${stage.width} px`);
      const [before, after] = await Promise.all([boxOf(page, '#tag-before'), boxOf(page, '#tag-after')]);
      assert.ok(before.right < after.left, `${what}: the tags do not overlap`);
      assert.match((await clickAndWait(page, '#export'))[0], /^exported /, `${what}: Export works`);
      assert.deepEqual(problems, [], 'no errors in the page');
      await page.close();
    }
  });
}

// The frame is filtered in row bands at once, each with the rows around it
// the softening reads: every row as render draws the whole frame, whatever
// the steps, thickness and softening, on a frame no band size divides.
async function bandsAsRendered(browser) {
  const folder = caseFolder('bands');
  const frame = frameFile(path.join(path.basename(folder), 'tall.png'), 190, 611, 5);
  await withPreview([frame], folder, async (server) => {
    const { page, problems } = await openPage(browser, server.address, { width: 1200, height: 1000 });
    await dragDividerTo(page, 0);
    const before = decodeRgb(fs.readFileSync(frame));
    for (const [steps, thickness, soften] of [[7, 6, 2], [5, 2, 3], [3, 1, 1], [2, 1, 3], [64, 20, 3], [9, 4, 0]]) {
      await type(page, 'thickness', '1');
      await type(page, 'steps', String(steps));
      await type(page, 'thickness', String(thickness));
      await type(page, 'soften', soften);
      const values = await fieldValues(page);
      const view = await readView(page);
      assert.equal(view.scale, 1, 'the tall frame shown whole at 1:1');
      assert.equal(assertShows(view, before, rendered(frame, values), `steps ${steps}, thickness ${thickness}, ` +
        `soften ${soften}`), 190 * 611);
    }
    assert.deepEqual(problems, [], 'no errors in the page');
    await page.close();
  });
}

// From the last keystroke to the picture drawn, on a 3840 x 2160 frame,
// as the page measures it: printed, not judged.
async function latency4k(browser) {
  const folder = caseFolder('latency');
  const frame = frameFile(path.join(path.basename(folder), 'uhd.png'), 3840, 2160, 15);
  return withPreview([frame], folder, async (server) => {
    const { page } = await openPage(browser, server.address, { width: 2300, height: 1220 });
    const latencies = [];
    for (const [key, text] of [['steps', '6'], ['darkness', '40'], ['boost', '10'], ['thickness', '2'], ['steps', '8'],
      ['darkness', '30'], ['boost', '0'], ['thickness', '1']])
      latencies.push(await type(page, key, text));
    await page.close();
    return latencies;
  });
}

const median = (list) => [...list].sort((a, b) => a - b)[Math.floor(list.length / 2)];

// The cases of the page as a person meets it, by name: `--only NAME,...`
// runs just those, against any stripehost.
const personCases = { typedKeyByKey, bandlessSettings, bandsAsRendered, twoPages, stalePage, exportKeepsChunks,
  exportKeepsFormat, unsaveableSettings, frameTooLarge, slowClients, exportOntoFifo, lookingAndMoving, narrowScreens };

async function only(names) {
  const { browser, profile } = await openBrowser();
  try {
    for (const name of names) {
      assert.ok(personCases[name], `no case ${name}: one of ${Object.keys(personCases)}`);
      await personCases[name](browser);
      console.log(`${name}: passed`);
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  fs.rmSync(work, { recursive: true, force: true });
}

async function main() {
  if (option('--only')) return only(option('--only').split(','));
  const { browser, profile } = await openBrowser();
  const server = await startPreview([big, small], work);
  const latencies = [];
  try {
    const { page, problems } = await openPage(browser, server.address, { width: 2300, height: 1220 });

    // The five controls, labelled as the module labels them, showing its defaults.
    const labels = await page.$$eval('#controls label', (items) => items.map((item) => item.textContent));
    assert.deepEqual(labels, ['Line Thickness:', 'Line Steps:', 'Soften Line:', 'Darkness of lines %:',
      'Boost brightness  %:']);
    assert.deepEqual(await fieldValues(page), { thickness: '1', steps: '4', soften: '3', darkness: '25', boost: '0' });
    assert.deepEqual(await page.$$eval('#control-soften option', (options) => options.map((o) => o.textContent)),
      ['(None)', 'Above', 'Below', 'Both']);

    // 1:1 with the divider at the left edge: the whole view is the filtered frame.
    await zoom(page, '1');
    await dragDividerTo(page, 0);
    let view = await readView(page);
    assert.equal(view.dividerX, 0, 'the divider was dragged to the left edge');
    const beforeBig = decodeRgb(fs.readFileSync(big));
    assert.equal(assertShows(view, beforeBig, rendered(big, null), 'defaults'), 1920 * 1080);

    // Each control in turn; the values answer the module's panel, whose
    // rules and messages show on the page.
    let values = await fieldValues(page);
    const cases = [
      { key: 'thickness', text: '2', shown: '2' },
      { key: 'steps', text: '6', shown: '6' },
      { key: 'soften', text: 1, shown: '1' },
      { key: 'darkness', text: '40', shown: '40' },
      { key: 'boost', text: '20', shown: '20' },
      { key: 'darkness', text: '150', shown: '100', message: 'Darken Amount can only\nbe a maximum of 100%' },
      { key: 'thickness', text: '6', shown: '3',
        message: 'Thickness exceeded or equalled step size.\nThickness Value adjusted to half step size.' },
      { key: 'boost', text: '-12.5', shown: '-12.5' },
    ];
    for (const change of cases) {
      const drawn = Number((await status(page)).draws);
      const after = await type(page, change.key, change.text);
      assert.ok(Number(after.draws) > drawn, `${change.key} ${change.text}: the picture was redrawn`);
      latencies.push(after);
      const sent = { ...values, [change.key]: String(change.text) };
      const what = `${change.key} = ${change.text}`;
      assertShows(await readView(page), beforeBig, rendered(big, sent), what);
      values = await fieldValues(page);
      assert.equal(values[change.key], change.shown, `${what}: the field shows the module's value`);
      const messages = await messageTexts(page);
      if (change.message) assert.ok(messages.some((m) => m.includes(change.message)), `${what}: message shown: ${messages}`);
      else assert.deepEqual(messages, [], `${what}: no message`);
    }

    // Values the module must never see: refused on the page, picture kept.
    for (const [key, text] of [['darkness', 'nan'], ['boost', '1e999'], ['darkness', '12abc'], ['steps', '99999999999'],
      ['thickness', '2147483648'], ['boost', '-1e309'], ['steps', '']]) {
      const drawn = (await status(page)).draws;
      await type(page, key, text);
      const after = await status(page);
      assert.equal(after.draws, drawn, `${key} "${text}" was not drawn`);
      const messages = await messageTexts(page);
      assert.ok(messages.length === 1 && messages[0].startsWith('not sent to the module:'),
        `${key} "${text}": refusal shown, got ${messages}`);
      assert.equal(await page.$eval(`#control-${key}`, (field) => field.getAttribute('aria-invalid')), 'true');
      await type(page, key, values[key]);
    }
    assertShows(await readView(page), beforeBig, rendered(big, values), 'after the refusals');

    // A burst of changes while a render runs: only the latest is drawn.
    {
      const start = await status(page);
      await page.evaluate(() => {
        const field = document.getElementById('control-steps');
        for (const steps of ['7', '9', '5', '8']) {
          field.value = steps;
          field.dispatchEvent(new Event('input'));
        }
      });
      const end = await settled(page);
      assert.equal(Number(end.requests) - Number(start.requests), 2, 'the burst took the render under way and one more');
      assert.equal(Number(end.draws) - Number(start.draws), 1, 'only the latest of the burst was drawn');
      values = await fieldValues(page);
      assert.equal(values.steps, '8');
      assertShows(await readView(page), beforeBig, rendered(big, values), 'after the burst');
    }

    // Zoom 4:1 is nearest-neighbour; dragging pans it; the divider splits it.
    await zoom(page, '4');
    await dragDividerTo(page, 0.5);
    const expected = rendered(big, values);
    view = await readView(page);
    assert.equal(view.scale, 4);
    assert.ok(view.dividerX > 0 && view.dividerX < view.width, 'the divider is inside the view');
    assertShows(view, beforeBig, expected, '4:1 with the divider in the middle');
    {
      const stage = await (await page.$('#stage')).boundingBox();
      const x = stage.x + stage.width * 0.75, y = stage.y + stage.height / 2;
      await page.mouse.move(x, y);
      await page.mouse.down();
      await page.mouse.move(x - 300, y - 200, { steps: 5 });
      await page.mouse.up();
      const panned = await readView(page);
      assert.deepEqual([panned.originX - view.originX, panned.originY - view.originY], [-300, -200], 'dragged by 300, 200');
      assertShows(panned, beforeBig, expected, '4:1 panned');
    }
    await zoom(page, '2');
    assertShows(await readView(page), beforeBig, expected, '2:1');
    await zoom(page, 'fit');
    view = await readView(page);
    const fits = Math.min(view.width / 1920, view.height / 1080);
    assert.equal(view.scale, fits >= 1 ? Math.floor(fits) : fits, 'fit: the largest whole-number zoom that fits');

    // Save writes the module's record, which render --settings reproduces.
    const settingsFile = path.join(work, 'big.settings');
    assert.equal(await page.$eval('#settings-file', (item) => item.textContent), settingsFile);
    await page.click('#save');
    await page.waitForFunction(() => document.querySelector('#messages li.note, #messages li.error'));
    assert.match((await messageTexts(page))[0], /^saved .*big\.settings: "/);
    assert.equal(fs.statSync(settingsFile).size, 64, 'the settings file is one 64-byte record');
    await zoom(page, '1');
    await dragDividerTo(page, 0);
    assertShows(await readView(page), beforeBig, rendered(big, null, ['--settings', settingsFile]), 'render --settings');

    // The frame picker, and Export beside the input under the name shown.
    assert.equal(await page.$eval('#frame-picker', (item) => item.hidden), false);
    const drawn = Number((await status(page)).draws);
    await page.select('#frame', '1');
    await page.waitForFunction((n) => Number(document.getElementById('status').dataset.draws) > n, {}, drawn);
    await settled(page);
    const smallExpected = rendered(small, values);
    assertShows(await readView(page), decodeRgb(fs.readFileSync(small)), smallExpected, 'second frame');
    const exportFile = path.join(work, 'small.stripewash.png');
    assert.equal(await page.$eval('#export-file', (item) => item.textContent), exportFile);
    await page.click('#export');
    await page.waitForFunction(() => document.querySelector('#messages li.note, #messages li.error'));
    assert.equal((await messageTexts(page))[0], 'exported ' + exportFile);
    assert.deepEqual(decodeRgb(fs.readFileSync(exportFile)), smallExpected);

    assert.deepEqual(await page.evaluate(() => window.policyViolations), [], 'no Content-Security-Policy violation');
    assert.deepEqual(problems, [], 'no errors in the page');
    await page.close();

    // What the browser never shows: the refusals.
    const { address } = server;
    const token = address.searchParams.get('token');
    const refusals = [
      { what: 'no token', pathAndQuery: '/' },
      { what: 'no token for the script', pathAndQuery: '/preview.js' },
      { what: 'a wrong token', pathAndQuery: '/api/state?token=' + 'a'.repeat(token.length) },
      { what: 'the token with its last character changed',
        pathAndQuery: '/api/state?token=' + token.slice(0, -1) + (token.endsWith('0') ? '1' : '0') },
      { what: 'the token with its first character changed',
        pathAndQuery: '/api/state?token=' + (token.startsWith('0') ? '1' : '0') + token.slice(1) },
      { what: 'a second, wrong token', pathAndQuery: `/api/state?token=${token}&token=x${token}` },
      { what: 'a foreign Host', pathAndQuery: '/api/state?token=' + token, host: `attacker.example:${address.port}` },
      { what: 'a name ending in localhost as Host', pathAndQuery: '/api/state?token=' + token,
        host: `evil.localhost:${address.port}` },
      { what: 'localhost on another port', pathAndQuery: '/api/state?token=' + token, host: `localhost:${Number(address.port) + 1}` },
      { what: 'localhost without a port', pathAndQuery: '/api/state?token=' + token, host: 'localhost' },
      { what: 'an Origin of localhost for a request to 127.0.0.1', pathAndQuery: `/api/state?token=${token}`,
        headers: { Origin: `http://localhost:${address.port}` } },
      { what: 'another port as Host', pathAndQuery: '/api/state?token=' + token, host: `127.0.0.1:${Number(address.port) + 1}` },
      { what: 'no Host', pathAndQuery: '/api/state?token=' + token, host: null },
      { what: 'a foreign Origin', pathAndQuery: `/api/save?token=${token}`, method: 'POST', body: '',
        headers: { Origin: 'http://attacker.example', 'Content-Length': 0 } },
    ];
    for (const refusal of refusals) {
      const answer = await request(address, refusal);
      assert.equal(answer.status, 403, `${refusal.what}: refused, got ${answer.status} ${answer.body}`);
      // The API answers in the form the page reads; an address typed by
      // hand gets a page that says where the right one is.
      if (refusal.pathAndQuery.startsWith('/api/')) {
        assert.match(answer.headers['content-type'], /^application\/json/, `${refusal.what}: JSON`);
        assert.ok(JSON.parse(answer.body).error, `${refusal.what}: says why`);
      } else {
        assert.match(answer.headers['content-type'], /^text\/html/, `${refusal.what}: a page`);
        assert.match(answer.body, /open the address stripehost preview printed/, `${refusal.what}: says where to look`);
      }
    }
    // localhost resolves to the loopback address: the page opens by it too.
    for (const host of [`localhost:${address.port}`, `127.0.0.1:${address.port}`]) {
      const answer = await request(address, { pathAndQuery: '/api/state?token=' + token, host,
        headers: { Origin: `http://${host}` } });
      assert.equal(answer.status, 200, `Host ${host} with its own Origin: answered, got ${answer.status} ${answer.body}`);
    }
    const page404 = await request(address, { pathAndQuery: `/etc/passwd?token=${token}` });
    assert.equal(page404.status, 404, 'no file is served by its path');
    const frameByPath = await request(address, { pathAndQuery: `/api/before?token=${token}&frame=../big.png` });
    assert.equal(frameByPath.status, 400, 'frames are named by number only');
    for (const where of ['/api/before', '/api/render', '/api/export']) {
      const post = where !== '/api/before';
      const pastTheEnd = await request(address, { pathAndQuery: `${where}?token=${token}&frame=2`,
        method: post ? 'POST' : 'GET', headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
        body: post ? 'thickness=1&steps=4&soften=3&darkness=25&boost=0' : undefined });
      assert.equal(pastTheEnd.status, 400, `${where}: a frame one past the end is refused`);
      assert.deepEqual(JSON.parse(pastTheEnd.body), { error: 'no such frame' }, `${where}: says so`);
    }
    // A region of the frame: clipped to it, its pixels render's; one with a
    // side missing, empty or not a whole number refused.
    const whole = rendered(big, null);
    for (const [region, expected] of [['left=10&top=20&right=30&bottom=25', [10, 20, 20, 5]],
      ['left=1900&top=1075&right=99999&bottom=99999', [1900, 1075, 20, 5]],
      ['left=5000&top=0&right=5001&bottom=2', [1919, 0, 1, 2]]]) {
      const answer = await request(address, { pathAndQuery: `/api/render?token=${token}&frame=0&${region}`,
        method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
        body: 'thickness=1&steps=4&soften=3&darkness=25&boost=0' });
      assert.equal(answer.status, 200, `${region}: answered`);
      const bytes = Buffer.from(answer.body, 'latin1');
      const length = bytes.readUInt32LE(0);
      const info = JSON.parse(bytes.subarray(4, 4 + length).toString());
      assert.deepEqual([info.left, info.top, info.width, info.height], expected, `${region}: clipped to the frame`);
      const pixels = bytes.subarray(4 + length);
      assert.equal(pixels.length, info.width * info.height * 4, `${region}: its pixels only`);
      for (let y = 0; y < info.height; y++)
        for (let x = 0; x < info.width; x++)
          for (let c = 0; c < 3; c++)
            assert.equal(pixels[(y * info.width + x) * 4 + c],
              whole.rgb[((info.top + y) * 1920 + info.left + x) * 3 + c], `${region}: pixel ${x},${y} is render's`);
    }
    for (const region of ['left=3', 'left=5&top=5&right=5&bottom=9', 'left=-1&top=0&right=4&bottom=4',
      'left=a&top=0&right=4&bottom=4', 'left=0&left=1&top=0&right=4&bottom=4']) {
      const answer = await request(address, { pathAndQuery: `/api/render?token=${token}&frame=0&${region}`,
        method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
        body: 'thickness=1&steps=4&soften=3&darkness=25&boost=0' });
      assert.equal(answer.status, 400, `${region}: refused, got ${answer.status}`);
      assert.deepEqual(JSON.parse(answer.body), { error: 'no such region of the frame' }, `${region}: says so`);
    }
    // A page's render given up on can arrive after a later one: the later one
    // stands, and another page's renders are not its.
    const renderIn = (order) => request(address, { pathAndQuery: `/api/render?token=${token}&frame=0&left=0&top=0&right=4&bottom=4&${order}`,
      method: 'POST', headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: 'thickness=1&steps=4&soften=3&darkness=25&boost=0' });
    const drawnAnswer = (answer) => answer.status === 200 && !answer.body.startsWith('{"superseded"');
    assert.ok(drawnAnswer(await renderIn('page=pageA&seq=5')), 'a page\'s render is drawn');
    const late = await renderIn('page=pageA&seq=4');
    assert.deepEqual([late.status, late.body], [200, '{"superseded":true}'], 'one sent before it, arriving after, is not');
    assert.ok(drawnAnswer(await renderIn('page=pageB&seq=1')), 'another page counts its own');
    assert.ok(drawnAnswer(await renderIn('page=pageA&seq=6')), 'a later one of the first page is drawn');
    for (const order of ['page=pageA', 'seq=3', 'page=a%2Fb&seq=1', 'page=pageA&seq=0', 'page=pageA&seq=x',
      'page=pageA&page=pageB&seq=7']) {
      const answer = await renderIn(order);
      assert.equal(answer.status, 400, `${order}: refused, got ${answer.status}`);
      assert.deepEqual(JSON.parse(answer.body), { error: 'no such page or sequence' }, `${order}: says so`);
    }
    const oversized = await request(address, { pathAndQuery: `/api/render?token=${token}&frame=0`, method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' }, body: 'boost=' + '1'.repeat(5000) });
    assert.equal(oversized.status, 413, 'a long body is refused');
    // Texts a number parser would take that no person means: refused before the module.
    const good = { thickness: '1', steps: '4', soften: '3', darkness: '25', boost: '0' };
    for (const [key, text] of [['darkness', 'inf'], ['darkness', 'Infinity'], ['boost', '0x10'], ['steps', ' 4'],
      ['steps', '4.0'], ['soften', '4'], ['soften', '-1'], ['thickness', '2147483648'], ['boost', '1'.repeat(40)]]) {
      const answer = await request(address, { pathAndQuery: `/api/render?token=${token}&frame=0`, method: 'POST',
        headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
        body: new URLSearchParams({ ...good, [key]: text }).toString() });
      assert.equal(answer.status, 422, `${key} "${text}": refused, got ${answer.status}`);
      assert.ok(JSON.parse(answer.body).refused, `${key} "${text}": says why`);
    }
    const missing = await request(address, { pathAndQuery: `/api/render?token=${token}&frame=0`, method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' }, body: 'thickness=1&steps=4' });
    assert.equal(missing.status, 422, 'every value is needed');
    assert.equal(JSON.parse(missing.body).refused, 'Soften Line: no value was sent');
    const twice = await request(address, { pathAndQuery: `/api/render?token=${token}&frame=0`, method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: new URLSearchParams({ ...good }).toString() + '&boost=5' });
    assert.equal(twice.status, 422, 'a value sent twice is refused');
    assert.equal(JSON.parse(twice.body).refused, 'Boost brightness  %: was sent more than once');
    const index = await request(address, { pathAndQuery: '/?token=' + token });
    assert.equal(index.status, 200);
    const policy = index.headers['content-security-policy'];
    assert.match(policy, /default-src 'none'/);
    assert.match(policy, /script-src 'self'/);
    assert.doesNotMatch(policy, /unsafe/);
    assert.doesNotMatch(index.body, /<script(?![^>]*\ssrc=)[^>]*>/, 'no inline script');
    const listening = fs.readFileSync('/proc/net/tcp', 'utf8').split('\n')
      .filter((line) => line.includes(`:${Number(address.port).toString(16).toUpperCase().padStart(4, '0')} `) &&
        line.trim().split(/\s+/)[3] === '0A');
    assert.ok(listening.length > 0 && listening.every((line) => line.trim().split(/\s+/)[1].startsWith('0100007F:')),
      'listens on 127.0.0.1 only');

    // Usage errors exit 2; a port already taken is named.
    for (const args of [['--port', '0'], ['--port', '70000'], [path.join(work, 'missing.png')], ['--colour']]) {
      const run = spawnSync(stripehost, ['preview', ...args], { encoding: 'utf8', timeout: 10000 });
      assert.equal(run.status, 2, `preview ${args.join(' ')}: usage error, got ${run.status} ${run.stderr}`);
    }
    const taken = spawnSync(stripehost, ['preview', big, '--port', address.port], { encoding: 'utf8', timeout: 10000 });
    assert.equal(taken.status, 1);
    assert.match(taken.stderr, new RegExp(`cannot listen on 127\\.0\\.0\\.1:${address.port}`));

    // Ctrl-C stops it cleanly, and it ends by the signal as shells expect;
    // the inputs are untouched.
    server.child.kill('SIGINT');
    const ended = await server.exited;
    assert.deepEqual(ended, { code: null, signal: 'SIGINT' }, 'Ctrl-C ends the server by SIGINT');
    assert.match(server.stderr(), /stripehost preview: stopped/);
    for (const [file, sum] of Object.entries(inputDigests)) assert.equal(digest(file), sum, `${file} unchanged`);
    assert.deepEqual(fs.readdirSync(work).filter((name) => name.includes('.tmp')), [], 'no temporary file left');

    // An export that would land on another input is refused, and says so.
    {
      const guarded = frameFile('guarded.png', 64, 32, 5);
      const victim = frameFile('guarded.stripewash.png', 64, 32, 6);
      const before = digest(victim);
      const other = await startPreview([guarded, victim], work);
      const answer = await request(other.address, {
        pathAndQuery: `/api/export?token=${other.address.searchParams.get('token')}`, method: 'POST',
        headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
        body: 'frame=0&thickness=1&steps=4&soften=3&darkness=25&boost=0' });
      assert.deepEqual(JSON.parse(answer.body), { written: false, path: victim,
        message: `refusing to write ${victim}: it is the input ${victim}` });
      assert.equal(digest(victim), before, 'the other input is untouched');
      other.child.kill('SIGTERM');
      assert.deepEqual(await other.exited, { code: null, signal: 'SIGTERM' }, 'SIGTERM ends the server by SIGTERM');
      assert.match(other.stderr(), /stripehost preview: stopped/);
    }

    for (const personCase of Object.values(personCases)) await personCase(browser);

    // Without a frame: the built-in test frame, the same one `demo` filters.
    const demoFolder = fs.mkdtempSync(path.join(work, 'demo-'));
    const demo = await startPreview([], demoFolder);
    try {
      const shown = await openPage(browser, demo.address, { width: 1600, height: 800 });
      assert.equal(await shown.page.$eval('#frame-picker', (item) => item.hidden), true, 'one frame: no picker');
      await zoom(shown.page, '1');
      await dragDividerTo(shown.page, 0);
      execFileSync(stripehost, ['demo', '-o', path.join(demoFolder, 'demo.png')], { stdio: 'ignore' });
      const sideBySide = decodeRgb(fs.readFileSync(path.join(demoFolder, 'demo.png')));
      const half = sideBySide.width / 2;
      const right = { width: half, height: sideBySide.height, rgb: Buffer.alloc(half * sideBySide.height * 3) };
      for (let y = 0; y < sideBySide.height; y++)
        sideBySide.rgb.copy(right.rgb, y * half * 3, (y * sideBySide.width + half) * 3, (y + 1) * sideBySide.width * 3);
      assertShows(await readView(shown.page), right, right, 'built-in frame');
      await shown.page.close();

      // The picture in the README: the demo frame at 2:1 with a capped darkness.
      const { page: pictured } = await openPage(browser, demo.address, { width: 1280, height: 720 });
      await type(pictured, 'thickness', '2');
      await type(pictured, 'darkness', '150');
      await zoom(pictured, '2');
      await dragDividerTo(pictured, 0.5);
      const shot = path.join(work, 'preview.png');
      await pictured.screenshot({ path: shot });
      if (screenshotCopy) fs.copyFileSync(shot, screenshotCopy);
      console.log(`screenshot: ${shot}`);
    } finally {
      demo.child.kill('SIGINT');
      await demo.exited;
    }

    const uhd = await latency4k(browser);
    console.log(`machine: ${os.cpus().length} cores, ${os.cpus()[0].model}; ${new Date().toISOString().slice(0, 10)}`);
    for (const [size, drawn] of [['1920 x 1080', latencies], ['3840 x 2160', uhd]]) {
      const list = drawn.map((d) => Number(d.latency));
      console.log(`latency, ${size}, last keystroke to picture drawn (${list.length} changes): ` +
        `median ${median(list).toFixed(1)} ms, max ${Math.max(...list).toFixed(1)} ms, ` +
        `all ${list.map((l) => l.toFixed(0)).join(' ')}; load average ${os.loadavg()[0].toFixed(1)}`);
      // The page's own marks: keystroke to request, request to the answer's
      // head (the server's panel and filter inside it), body (its rows put
      // into the picture as they come), the last rows put, drawn.
      const steps = drawn.map((d) => JSON.parse(d.steps));
      console.log(`  steps, median ms: ` + Object.keys(steps[0])
        .map((name) => `${name} ${median(steps.map((s) => s[name])).toFixed(1)}`).join(', '));
    }
    console.log('preview test: passed');
  } finally {
    if (server.child.exitCode === null) server.child.kill('SIGKILL');
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  fs.rmSync(work, { recursive: true, force: true });
}

main().catch((error) => {
  console.error('preview test: FAILED\n' + (error.stack || error));
  console.error('files kept in ' + work);
  process.exit(1);
});
