// The page in a real browser: pictures opened through its file input, every
// mode key pressed, each screen read back from the page and compared byte for
// byte with the viewer's own `-o` screen of the same file; the screens saved
// from the page compared with the batch's files; bad files named on the page
// with their reason; nothing fetched once the page has loaded.
//   node page_test.mjs --viewer build/retroview --page build/web/page --out DIR
import { spawn, spawnSync } from 'node:child_process';
import { existsSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { inflateSync } from 'node:zlib';

import { Browser } from './browser.mjs';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, arg, i, all) => (i % 2 === 0 ? [...pairs, [arg.replace(/^--/, ''), all[i + 1]]] : pairs), []));
const viewer = resolve(args.viewer);
const page = resolve(args.page);
const out = resolve(args.out);
const here = dirname(fileURLToPath(import.meta.url));

let passed = 0, failed = 0;
function check(ok, what, detail = '') {
  if (ok) {
    ++passed;
  } else {
    ++failed;
    console.log(`FAILED: ${what}${detail ? `\n  ${detail}` : ''}`);
  }
}

// --- The pictures, made here with their rules in view -------------------

rmSync(out, { recursive: true, force: true });
const pictures = join(out, 'pictures'), native = join(out, 'native'), downloads = join(out, 'downloads');
for (const dir of [pictures, native, downloads]) mkdirSync(dir, { recursive: true });

// A colour field with smooth ramps, a few strongly coloured spots (which the
// palette modes must keep or lose alike) and fine detail for the dither.
function colourField(width, height) {
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const i = 3 * (y * width + x);
      let r = Math.floor((255 * x) / (width - 1)), g = Math.floor((255 * y) / (height - 1)), b = (x * 7 + y * 3) % 256;
      if ((x - width / 3) ** 2 + (y - height / 2) ** 2 < (height / 8) ** 2) [r, g, b] = [230, 20, 40];
      if (x > width * 0.7 && x < width * 0.8 && y > height * 0.2 && y < height * 0.3) [r, g, b] = [250, 240, 20];
      if ((x + y) % 9 === 0 && y > height * 0.8) [r, g, b] = [255, 255, 255];
      rgb[i] = r; rgb[i + 1] = g; rgb[i + 2] = b;
    }
  return rgb;
}

const ppm = (w, h, rgb) => Buffer.concat([Buffer.from(`P6\n${w} ${h}\n255\n`), rgb]);
const rgbFile = (w, h, rgb) => Buffer.concat([Buffer.from([w & 255, w >> 8, h & 255, h >> 8]), rgb]);

function convert(from, to, ...options) {
  const run = spawnSync('convert', [from, ...options, to]);
  if (run.status !== 0) throw new Error(`convert ${to}: ${run.stderr}`);
}

const field = colourField(333, 250);
writeFileSync(join(pictures, 'field.ppm'), ppm(333, 250, field));
writeFileSync(join(pictures, 'wide.rgb'), rgbFile(400, 180, colourField(400, 180)));
writeFileSync(join(pictures, 'screen.rgb'), rgbFile(640, 480, colourField(640, 480)));
const grey = Buffer.alloc(210 * 160);
for (let i = 0; i < grey.length; ++i) grey[i] = (i % 210) + ((i / 210) | 0) % 40;
writeFileSync(join(pictures, 'grey.pgm'), Buffer.concat([Buffer.from('P5\n210 160\n255\n'), grey]));
convert(join(pictures, 'field.ppm'), join(pictures, 'colours.png'), '-depth', '8', '-define', 'png:color-type=2');
convert(join(pictures, 'field.ppm'), join(pictures, 'baseline.jpg'), '-quality', '90');
convert(join(pictures, 'field.ppm'), join(pictures, 'progressive.jpg'), '-quality', '85', '-interlace', 'JPEG');
convert(join(pictures, 'grey.pgm'), join(pictures, 'grey-photo.jpg'), '-quality', '90');
convert(join(pictures, 'field.ppm'), join(pictures, 'indexed.gif'));
convert(join(pictures, 'field.ppm'), join(pictures, 'bitmap.bmp'), '-type', 'TrueColor');
// A screen-sized capture of a dozen colours, as an indexed GIF whose colour
// numbers run against the order the colours are met: a screen, its colours
// each shown as the nearest the adapter has, its colour numbers kept, which
// the page must read from the file as the viewer does.
function captureGif() {
  const colour = (n) => [(n * 53 + 17) & 255, (n * 97 + 3) & 255, (n * 29 + 101) & 255];
  const table = [];
  for (let p = 0; p < 16; ++p) table.push(...(p < 12 ? colour(11 - p) : [0, 0, 0]));
  // LZW of 5-bit codes: a clear code (16) before every dozen pixels keeps
  // the table from growing past 32 entries; 17 ends the picture.
  const codes = [];
  for (let i = 0; i < 320 * 200; ++i) {
    if (i % 12 === 0) codes.push(16);
    codes.push(11 - ((((i % 320) >> 4) + 5 * (((i / 320) | 0) >> 3)) % 12));
  }
  codes.push(17);
  const packed = [];
  let bits = 0, count = 0;
  for (const code of codes) {
    bits |= code << count;
    count += 5;
    while (count >= 8) { packed.push(bits & 255); bits >>= 8; count -= 8; }
  }
  if (count > 0) packed.push(bits & 255);
  const blocks = [];
  for (let at = 0; at < packed.length; at += 255) {
    const piece = packed.slice(at, at + 255);
    blocks.push(piece.length, ...piece);
  }
  return Buffer.from([...Buffer.from('GIF89a'), 64, 1, 200, 0, 0xF3, 0, 0, ...table,
                      0x2C, 0, 0, 0, 0, 64, 1, 200, 0, 0, 4, ...blocks, 0, 0x3B]);
}
writeFileSync(join(pictures, 'capture.gif'), captureGif());
// Larger than twice every screen: the viewer would shrink it while decoding,
// where the browser decodes it whole (so it is compared with --full-decoding).
writeFileSync(join(pictures, 'big.ppm'), ppm(1600, 1250, colourField(1600, 1250)));
convert(join(pictures, 'big.ppm'), join(pictures, 'large.jpg'), '-quality', '92');
const good = ['field.ppm', 'wide.rgb', 'screen.rgb', 'grey.pgm', 'colours.png', 'baseline.jpg',
              'progressive.jpg', 'grey-photo.jpg', 'indexed.gif', 'bitmap.bmp', 'large.jpg', 'capture.gif'];
const fullDecoding = new Set(['large.jpg']);

// Files that cannot be shown, and how each must be named.
writeFileSync(join(pictures, 'anim.gif'), Buffer.concat([Buffer.from('GIF89a'), Buffer.alloc(40, 7)]));
writeFileSync(join(pictures, 'broken.png'), Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), Buffer.alloc(30, 1)]));
writeFileSync(join(pictures, 'short.ppm'), Buffer.concat([Buffer.from('P6\n100 100\n255\n'), Buffer.alloc(500, 9)]));
writeFileSync(join(pictures, 'empty.rgb'), Buffer.alloc(0));
const bad = {
  'anim.gif': (m) => m === 'anim.gif: not a readable GIF',
  'broken.png': (m) => m.startsWith('broken.png: not a readable PNG'),
  'short.ppm': (m) => m.startsWith('short.ppm: ') && /ends|truncated/.test(m),
  'empty.rgb': (m) => m === 'empty.rgb: is empty, not a picture',
};

// --- The viewer's own screens ----------------------------------------------

function run(command, argv, options = {}) {
  const result = spawnSync(command, argv, { env: { ...process.env, RETROVIEW_DISPLAY: 'none' }, ...options });
  if (result.error) throw result.error;
  return result;
}
// The viewer's runs side by side, each checked as it ends.
function runAsync(command, argv) {
  return new Promise((resolve, reject) => {
    const child = spawn(command, argv, { env: { ...process.env, RETROVIEW_DISPLAY: 'none' }, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk) => { stderr += chunk; });
    child.once('error', reject);
    child.once('close', (status) => resolve({ status, stderr }));
  });
}
const viewerRuns = [];
const viewerWrites = (what, argv) => viewerRuns.push(runAsync(viewer, argv).then((made) =>
  check(made.status === 0, `the viewer writes every screen ${what}`, made.stderr)));
for (const format of ['png', 'pcx'])
  viewerWrites(`as ${format}`, ['-o', `${native}/`, '-m', 'all', '--format', format,
                                ...good.filter((p) => !fullDecoding.has(p)).map((p) => join(pictures, p))]);
// The palette choice and the dither, chosen on the page with C and D.
const nativeLook = join(out, 'native-look');
mkdirSync(nativeLook);
viewerWrites('with --colors popular --dither diffusion', ['-o', `${nativeLook}/`, '-m', 'all', '--colors', 'popular',
                                                          '--dither', 'diffusion', join(pictures, 'colours.png')]);
// What the page's PNG save is: the screen in --scale's blocks, as the
// studio's S saves it.
const nativeScaled = join(out, 'native-scaled');
mkdirSync(nativeScaled);
viewerWrites('with --scale', ['-o', `${nativeScaled}/`, '-m', 'all', '--scale', join(pictures, 'colours.png')]);
// The monitor's tint, stepped on the page with M: the batch's files in it.
const nativeTint = {};
for (const tint of ['amber', 'green']) {
  nativeTint[tint] = join(out, `native-${tint}`);
  mkdirSync(nativeTint[tint]);
  viewerWrites(`with --monitor ${tint}`, ['-o', `${nativeTint[tint]}/`, '-m', 'all', '--monitor', tint,
                                          join(pictures, 'colours.png')]);
}
// Brightness and contrast, stepped on the page with = and ].
const nativeBright = join(out, 'native-bright');
mkdirSync(nativeBright);
viewerWrites('with --brightness 110 --contrast 110', ['-o', `${nativeBright}/`, '-m', 'all', '--brightness', '110',
                                                      '--contrast', '110', join(pictures, 'colours.png')]);
viewerWrites('with --full-decoding', ['-o', `${native}/`, '-m', 'all', '--full-decoding',
                                      ...[...fullDecoding].map((p) => join(pictures, p))]);
await Promise.all(viewerRuns);

// The screen's pixels as RGB bytes, read from the PNG here (in the few
// forms the viewer, the page and the monitor's pictures are written in:
// grey, RGB, indexed, 1 to 8 bits, not interlaced): some four hundred
// screens are read, which a decoder run as a program for each took a good
// part of the test's time over.
function pixelsOfPng(file) {
  const bytes = readFileSync(file);
  let width = 0, height = 0, depth = 8, colorType = 2, palette = Buffer.alloc(0);
  const data = [];
  for (let at = 8; at + 8 <= bytes.length;) {
    const length = bytes.readUInt32BE(at), type = bytes.subarray(at + 4, at + 8).toString('latin1');
    const body = bytes.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      [width, height, depth, colorType] = [body.readUInt32BE(0), body.readUInt32BE(4), body[8], body[9]];
      if (body[12] !== 0) throw new Error(`${file}: interlaced`);
    }
    if (type === 'PLTE') palette = body;
    if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  const channels = { 0: 1, 2: 3, 3: 1, 4: 2, 6: 4 }[colorType];
  if (!channels || (depth !== 8 && colorType !== 0 && colorType !== 3)) throw new Error(`${file}: PNG form ${colorType}/${depth}`);
  const raw = inflateSync(Buffer.concat(data));
  const stride = Math.ceil((width * channels * depth) / 8), step = Math.max(1, (channels * depth) >> 3);
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const row = rows.subarray(y * stride, (y + 1) * stride), above = y > 0 ? rows.subarray((y - 1) * stride, y * stride) : null;
    for (let i = 0; i < stride; ++i) {
      const a = i >= step ? row[i - step] : 0, b = above ? above[i] : 0, c = above && i >= step ? above[i - step] : 0;
      let predicted = 0;
      if (filter === 1) predicted = a;
      else if (filter === 2) predicted = b;
      else if (filter === 3) predicted = (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      row[i] = (line[i] + predicted) & 255;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x) {
      const o = 3 * (y * width + x);
      if (depth < 8) {
        const bit = x * depth, value = (rows[y * stride + (bit >> 3)] >> (8 - depth - (bit & 7))) & ((1 << depth) - 1);
        if (colorType === 3) palette.copy(rgb, o, 3 * value, 3 * value + 3);
        else rgb.fill((value * 255) / ((1 << depth) - 1), o, o + 3);
      } else {
        const i = y * stride + x * channels;
        if (colorType === 3) palette.copy(rgb, o, 3 * rows[i], 3 * rows[i] + 3);
        else if (channels < 3) rgb.fill(rows[i], o, o + 3);
        else rows.copy(rgb, o, i, i + 3);
      }
    }
  return { width, height, rgb };
}
function pngChunks(file) {
  const bytes = readFileSync(file);
  const chunks = {};
  for (let at = 8; at + 8 <= bytes.length;) {
    const length = bytes.readUInt32BE(at), type = bytes.subarray(at + 4, at + 8).toString('latin1');
    if (type !== 'IDAT') chunks[type] = bytes.subarray(at + 8, at + 8 + length).toString('hex');
    at += 12 + length;
  }
  return chunks;
}

function firstDifference(screen, rgba, width) {
  for (let i = 0; i * 3 < screen.length; ++i)
    for (let c = 0; c < 3; ++c)
      if (screen[3 * i + c] !== rgba[4 * i + c])
        return `first at (${i % width}, ${Math.floor(i / width)}): page ${[...rgba.subarray(4 * i, 4 * i + 3)]}, viewer ${[...screen.subarray(3 * i, 3 * i + 3)]}`;
  return null;
}

// --- The page ---------------------------------------------------------------

const server = spawn(process.execPath, [join(here, '..', 'serve.mjs'), page, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
const url = await new Promise((resolve, reject) => {
  server.stdout.once('data', (chunk) => resolve(String(chunk).trim()));
  server.once('exit', () => reject(new Error('the server did not start')));
});

// The server's arguments: a port alone serves the folder it is in; a folder
// that does not exist is refused.
{
  const alone = spawn(process.execPath, [join(page, 'serve.mjs'), '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  const aloneUrl = await new Promise((resolve, reject) => {
    alone.stdout.once('data', (chunk) => resolve(String(chunk).trim()));
    alone.once('exit', () => reject(new Error('the server with a port alone did not start')));
  });
  const index = await fetch(aloneUrl);
  check(index.status === 200 && (await index.text()).includes('retroview'),
        'serve.mjs PORT serves the page of its own folder', `status ${index.status}`);
  alone.kill();
  const missing = run(process.execPath, [join(page, 'serve.mjs'), join(out, 'no-such-folder'), '0']);
  check(missing.status === 2 && String(missing.stderr).includes('no such folder'),
        'serve.mjs refuses a folder that does not exist', `status ${missing.status}: ${missing.stderr}`);
}

const browser = await Browser.launch({ width: 1024, height: 768 });
const requests = [];
try {
  await browser.send('Network.enable');
  await browser.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads, eventsEnabled: true }, null);
  const failures = [];
  // The downloads by the name the browser gives them, and how each ended
  // ('completed' or 'canceled'): a file is looked at once the browser has
  // written it whole, however long that takes on a busy machine.
  const downloadNames = new Map(), downloadEnds = new Map();
  let downloadEnded = () => {};
  browser.on((message) => {
    if (message.method === 'Network.requestWillBeSent') requests.push(message.params.request.url);
    if (message.method === 'Runtime.exceptionThrown') failures.push(message.params.exceptionDetails);
    if (message.method === 'Browser.downloadWillBegin')
      downloadNames.set(message.params.guid, message.params.suggestedFilename);
    if (message.method === 'Browser.downloadProgress' && message.params.state !== 'inProgress') {
      downloadEnds.set(downloadNames.get(message.params.guid), message.params.state);
      downloadEnded();
    }
  });
  // How the download of that name ended; 'not begun' when none ends within
  // the patience (a download the browser held back).
  const downloadEnd = async (fileName, patienceMs = 60000) => {
    const gaveUp = Date.now() + patienceMs;
    while (!downloadEnds.has(fileName) && Date.now() < gaveUp)
      await new Promise((resolve) => {
        const timer = setTimeout(resolve, gaveUp - Date.now());
        downloadEnded = () => { clearTimeout(timer); resolve(); };
      });
    return downloadEnds.get(fileName) || 'not begun';
  };
  await browser.navigate(url);
  await browser.evaluate('retroview.started');
  let afterLoad = requests.length;
  const modes = await browser.evaluate('retroview.state.modes');
  // Every mode the viewer writes with -m all, and none else.
  const viewerModes = readdirSync(native).filter((f) => f.startsWith('field.') && f.endsWith('.png'))
    .map((f) => f.slice('field.'.length, -'.png'.length));
  const pageModes = modes.map((m) => m.name);
  check(viewerModes.length >= 7 && [...viewerModes].sort().join() === [...pageModes].sort().join(),
        'the page lists every mode of the viewer', `page ${pageModes.join(' ')}, viewer ${viewerModes.join(' ')}`);

  const canvasOfPage = (id, page = browser) => page.evaluate(`(() => {
    const canvas = document.getElementById('${id}');
    if (canvas.width === 0) return null;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    return { width: canvas.width, height: canvas.height, rgba: btoa(text) };
  })()`);
  const screenOfPage = (page = browser) => canvasOfPage('screen', page);
  const open = async (name, page = browser) => {
    await page.setFiles('#file', [join(pictures, name)]);
    await page.evaluate(`retroview.whenShown(${JSON.stringify(name)})`);
  };
  const shown = (name, page = browser) => page.evaluate(`retroview.whenShown(${JSON.stringify(name)})`);
  const keyOf = (mode) => ({ code: `Digit${mode.key}`, keyCode: mode.key.charCodeAt(0), text: mode.key });

  const compareEveryMode = async (name, nativeDir, how = '', page = browser) => {
    const stem = name.replace(/\.[^.]*$/, '');
    for (const mode of modes) {
      await page.press(mode.key, keyOf(mode));
      await shown(name, page);
      const what = `${name} in ${mode.name}${how}`;
      const screen = await screenOfPage(page);
      const nativeFile = join(nativeDir, `${stem}.${mode.name}.png`);
      if (!screen || !existsSync(nativeFile)) {
        check(false, what, screen ? 'the viewer wrote no screen' : 'the page shows no screen: ' + await page.evaluate("document.getElementById('status').textContent + ' / ' + document.getElementById('message').textContent"));
        continue;
      }
      const expected = pixelsOfPng(nativeFile);
      const rgba = Buffer.from(screen.rgba, 'base64');
      const sameSize = screen.width === expected.width && screen.height === expected.height;
      check(sameSize, `${what}: the screen's size`, `page ${screen.width}x${screen.height}, viewer ${expected.width}x${expected.height}`);
      if (sameSize) {
        const difference = firstDifference(expected.rgb, rgba, expected.width);
        check(difference === null, `${what}: the screen byte for byte`, difference);
      }
    }
  };
  // Every picture in every mode, in three pages at once, each in a browser
  // of its own: the page draws its screens on one thread, and these are
  // most of the test's screens.
  const shares = [[], [], []];
  good.forEach((name, i) => shares[i % shares.length].push(name));
  await Promise.all(shares.map(async (names, i) => {
    const page = i === 0 ? browser : await Browser.launch({ width: 1024, height: 768 });
    try {
      if (page !== browser) {
        page.on((message) => {
          if (message.method === 'Runtime.exceptionThrown') failures.push(message.params.exceptionDetails);
        });
        await page.navigate(url);
        await page.evaluate('retroview.started');
      }
      for (const name of names) {
        await open(name, page);
        await compareEveryMode(name, native, '', page);
      }
    } finally {
      if (page !== browser) await page.close();
    }
  }));
  // C: the dialogue's colours; D: error diffusion. Then back to the defaults.
  await open('colours.png');
  await browser.press('c', { code: 'KeyC', keyCode: 67, text: 'c' });
  await browser.press('d', { code: 'KeyD', keyCode: 68, text: 'd' });
  await shown('colours.png');
  await compareEveryMode('colours.png', nativeLook, ' (popular colours, diffusion)');
  await browser.evaluate('retroview.setLook(0, 0)');

  // = and ]: brightness and contrast a step up, the picture fitted anew as
  // the command line fits it; - and [ back to 100.
  await browser.press('=', { code: 'Equal', keyCode: 187, text: '=' });
  await shown('colours.png');
  await browser.press(']', { code: 'BracketRight', keyCode: 221, text: ']' });
  await shown('colours.png');
  check((await browser.evaluate(`document.getElementById('status').textContent`)).includes('brightness 110 %, contrast 110 %'),
        'the status line says the brightness and the contrast');
  await compareEveryMode('colours.png', nativeBright, ' (brightness and contrast 110 %)');
  await browser.press('-', { code: 'Minus', keyCode: 189, text: '-' });
  await shown('colours.png');
  await browser.press('[', { code: 'BracketLeft', keyCode: 219, text: '[' });
  await shown('colours.png');
  check(await browser.evaluate('retroview.state.brightness === 100 && retroview.state.contrast === 100'),
        '- and [ step back to 100 %');

  // Several pictures from the button are added to those opened, the first
  // of them shown; Right and Left step through them all.
  const openedBefore = await browser.evaluate('retroview.state.files.length');
  await browser.setFiles('#file', [join(pictures, 'field.ppm'), join(pictures, 'colours.png')]);
  await shown('field.ppm');
  check(await browser.evaluate('retroview.state.files.length') === openedBefore + 2,
        'several files from the button are added to the list');
  await browser.press('ArrowRight', { code: 'ArrowRight', keyCode: 39 });
  await shown('colours.png');
  check(await browser.evaluate('retroview.state.current') === openedBefore + 1, 'Right shows the next of them');
  await browser.press('ArrowLeft', { code: 'ArrowLeft', keyCode: 37 });
  await shown('field.ppm');
  await browser.press('ArrowRight', { code: 'ArrowRight', keyCode: 39 });
  await shown('colours.png');

  // M: the lit colour of the two-colour modes, white, amber, green and
  // white again, as the window steps it; the other modes as they were.
  const pressM = async () => {
    await browser.press('m', { code: 'KeyM', keyCode: 77, text: 'm' });
    await shown('colours.png');
  };
  for (const tint of ['amber', 'green']) {
    await pressM();
    await compareEveryMode('colours.png', nativeTint[tint], ` (${tint} monitor)`);
  }
  await pressM();
  await compareEveryMode('colours.png', native, ' (white again)');

  // F1: the keys the page has over the screen, dimmed to a quarter, the
  // letters white; Esc takes them away and leaves the screen as it was.
  const viewWhole = `(() => { const c = document.getElementById('view'); const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data; let white = 0, bright = 0; for (let i = 0; i < d.length; i += 4) { if (d[i] === 255 && d[i + 1] === 255 && d[i + 2] === 255) ++white; else if (d[i] > 63 || d[i + 1] > 63 || d[i + 2] > 63) ++bright; } let hash = 0; for (let i = 0; i < d.length; i += 7) hash = (hash * 31 + d[i]) | 0; return { white, bright, hash }; })()`;
  await browser.press('5', keyOf(modes.find((m) => m.key === '5')));
  await shown('colours.png');
  const screenBefore = await browser.evaluate(viewWhole);
  await browser.press('F1', { code: 'F1', keyCode: 112 });
  await shown('colours.png');
  const withHelp = await browser.evaluate(viewWhole);
  writeFileSync(join(out, 'keys.png'), await browser.screenshot());
  check(withHelp.white > 500 && withHelp.bright === 0, 'F1 lays the keys in white over the screen dimmed',
        JSON.stringify(withHelp));
  const helpText = await browser.evaluate(`document.getElementById('view').getAttribute('aria-label')`);
  for (const line of ['M            monitor tint (black and white modes)', 'Tab          all modes side by side',
                      'C D - + [ ]  palette; dither; brightness, contrast down/up', 'F1, ?        these keys',
                      'Esc, F1, ?   close these keys'])
    check((helpText || '').split('\n').includes(line), `the page's key help has "${line}"`, helpText);
  for (const absent of ['whole-number scaling', 'Q '])
    check(!(helpText || '').includes(absent), `the page's key help leaves out "${absent}", which the page has not`);
  const screenWithHelp = await screenOfPage();
  await browser.press('Escape', { code: 'Escape', keyCode: 27 });
  await shown('colours.png');
  const afterHelp = await browser.evaluate(viewWhole);
  check(afterHelp.hash === screenBefore.hash, 'Esc takes the keys away, the screen as before');
  check(screenWithHelp !== null, 'the screen stays the mode\'s under the keys');

  // Saving: the indexed PNG with the palette, depth and aspect of the
  // batch's --scale and the same pixels; the PCX the batch's bytes.
  const saved = async (key, code, fileName) => {
    const file = join(downloads, fileName);
    await browser.press(key, { code, keyCode: key.toUpperCase().charCodeAt(0), text: key });
    const end = await downloadEnd(fileName);
    check(end === 'completed', `the download of ${fileName} ends complete`, `it ended: ${end}`);
    return end === 'completed' && existsSync(file) ? file : null;
  };
  for (const mode of modes) {
    // Headless Chromium holds back the eleventh download one page starts
    // (and lets the twelfth through): each mode's pair from a page loaded anew.
    await browser.navigate(url);
    await browser.evaluate('retroview.started');
    await open('colours.png');
    await browser.press(mode.key, keyOf(mode));
    const png = await saved('s', 'KeyS', `colours.${mode.name}.png`);
    const pcx = await saved('p', 'KeyP', `colours.${mode.name}.pcx`);
    const nativePng = join(nativeScaled, `colours.${mode.name}.png`), nativePcx = join(native, `colours.${mode.name}.pcx`);
    check(png !== null, `S saves colours.${mode.name}.png`);
    check(pcx !== null, `P saves colours.${mode.name}.pcx`);
    if (png) {
      const chunks = pngChunks(png), expected = pngChunks(nativePng);
      for (const type of ['IHDR', 'PLTE', 'pHYs'])
        check(chunks[type] === expected[type], `the saved ${mode.name} PNG's ${type}`, `page ${chunks[type]}, viewer ${expected[type]}`);
      check(pixelsOfPng(png).rgb.equals(pixelsOfPng(nativePng).rgb), `the saved ${mode.name} PNG's pixels`);
    }
    if (pcx) check(readFileSync(pcx).equals(readFileSync(nativePcx)), `the saved ${mode.name} PCX byte for byte`);
  }

  afterLoad = requests.length;

  // Tab: every mode side by side; a click on a tile opens its mode.
  await browser.press('Tab', { code: 'Tab', keyCode: 9 });
  await shown('colours.png');
  check(await browser.evaluate('retroview.state.sheet'), 'Tab shows every mode');
  writeFileSync(join(out, 'sheet.png'), await browser.screenshot());
  await browser.press('Tab', { code: 'Tab', keyCode: 9 });
  await shown('colours.png');
  check(!(await browser.evaluate('retroview.state.sheet')), 'Tab again goes back to the mode');

  // Space held: the original in the view, the screen itself unchanged.
  const viewPixels = `(() => { const c = document.getElementById('view'); return Array.from(c.getContext('2d').getImageData(0, 0, c.width, c.height).data.filter((v, i) => i % 4 === 0 && i % 4003 === 0)).join(','); })()`;
  const before = await browser.evaluate(viewPixels);
  await browser.keyDown(' ', { code: 'Space', keyCode: 32 });
  await shown('colours.png');
  const during = await browser.evaluate(viewPixels);
  await browser.keyUp(' ', { code: 'Space', keyCode: 32 });
  await shown('colours.png');
  const after = await browser.evaluate(viewPixels);
  check(during !== before && after === before, 'Space shows the original while held, the screen again after');

  // A small page: the sheet laid out and lettered as the window lays it out
  // at that size, in the fonts the window reads from the desktop (which the
  // page carries), byte for byte with the page's core built natively.
  await open('field.ppm');
  await browser.send('Emulation.setDeviceMetricsOverride', { width: 560, height: 420, deviceScaleFactor: 1, mobile: false });
  // The new size laid out and a frame rendered after it: the page's own
  // observer of its stage has then seen the size and begun drawing for it,
  // so that waiting for the picture to be shown waits for that drawing.
  await browser.evaluate(`new Promise((resolve) => {
    const settled = () => (innerWidth === 560 && innerHeight === 420
      ? requestAnimationFrame(() => requestAnimationFrame(resolve)) : requestAnimationFrame(settled));
    settled();
  })`);
  await shown('field.ppm');
  await browser.press('Tab', { code: 'Tab', keyCode: 9 });
  await shown('field.ppm');
  const smallSheet = await canvasOfPage('view');
  writeFileSync(join(out, 'small-sheet.png'), await browser.screenshot());
  const nativeSheet = join(out, 'small-sheet.rgba');
  const drawn = run(resolve(args['native-sheet']), [join(pictures, 'field.ppm'), String(smallSheet.width),
                                                     String(smallSheet.height), nativeSheet]);
  check(drawn.status === 0, 'the native core draws the sheet', String(drawn.stderr));
  if (drawn.status === 0) {
    const rgba = Buffer.from(smallSheet.rgba, 'base64'), expected = readFileSync(nativeSheet);
    let first = -1;
    for (let i = 0; i < expected.length && first < 0; ++i) if (rgba[i] !== expected[i]) first = i;
    check(smallSheet.width < 600 && rgba.length === expected.length && first < 0,
          `the sheet of a ${smallSheet.width}x${smallSheet.height} page as the window's`,
          first < 0 ? `${rgba.length} bytes, ${expected.length} expected` :
            `first at (${(first >> 2) % smallSheet.width}, ${Math.floor((first >> 2) / smallSheet.width)})`);
  }
  await browser.press('Tab', { code: 'Tab', keyCode: 9 });
  await browser.send('Emulation.clearDeviceMetricsOverride');
  await shown('field.ppm');

  // K and the Monitor button: the screen through the monitor of its mode,
  // as the viewer's -o --crt draws it at the view's size (the same code, so
  // within a level of rounding); the afterglow of the green monochrome
  // display, from Hercules to CGA, drawn frame after frame while it fades in
  // a 960x720 view (counted by requestAnimationFrame; the rate is printed,
  // not held to a figure, which a loaded machine could not keep).
  await browser.send('Emulation.setDeviceMetricsOverride', { width: 1300, height: 1000, deviceScaleFactor: 1, mobile: false });
  await browser.evaluate(`(() => { const s = document.getElementById('stage'); s.style.flex = 'none'; s.style.width = '960px'; s.style.height = '720px'; })()`);
  await new Promise((resolve) => setTimeout(resolve, 200));
  await shown('field.ppm');
  const mode7 = modes.find((m) => m.key === '7');
  await browser.press('7', keyOf(mode7));
  await shown('field.ppm');
  await browser.evaluate(`document.getElementById('crt').click()`);
  await shown('field.ppm');
  check(await browser.evaluate(`retroview.state.crt && document.getElementById('crt').getAttribute('aria-pressed') === 'true'`),
        'the Monitor button shows the screen through its monitor');
  const tube = await canvasOfPage('view');
  const tubeFile = join(out, 'field.vga256.crt.png');
  const tubeRun = run(viewer, ['-o', tubeFile, '--crt', '--crt-size', '960x720', '-m', 'vga256', join(pictures, 'field.ppm')]);
  check(tubeRun.status === 0, 'the viewer writes the screen through its monitor', String(tubeRun.stderr));
  if (tubeRun.status === 0 && tube) {
    const expected = pixelsOfPng(tubeFile), rgba = Buffer.from(tube.rgba, 'base64');
    let off = 0, worst = 0;
    for (let i = 0; i < expected.width * expected.height; ++i)
      for (let c = 0; c < 3; ++c) {
        const d = Math.abs(rgba[4 * i + c] - expected.rgb[3 * i + c]);
        if (d > 1) ++off;
        worst = Math.max(worst, d);
      }
    check(tube.width === 960 && tube.height === 720 && expected.width === 960 && off === 0,
          'the page through the monitor as the viewer\'s -o --crt', `${tube.width}x${tube.height}, ${off} channels off by more than 1 (at most ${worst})`);
  }
  await browser.press('m', { code: 'KeyM', keyCode: 77, text: 'm' });
  await browser.press('m', { code: 'KeyM', keyCode: 77, text: 'm' });
  await browser.press('1', keyOf(modes.find((m) => m.key === '1')));
  await shown('field.ppm');
  await new Promise((resolve) => setTimeout(resolve, 1500));  // the afterglow of mode 7's screen gone
  await browser.evaluate('retroview.state.tubeFrameTimes.length = 0');
  await browser.press('2', keyOf(modes.find((m) => m.key === '2')));
  await new Promise((resolve) => setTimeout(resolve, 1200));
  const times = await browser.evaluate('retroview.state.tubeFrameTimes');
  const fps = times.length > 1 ? (1000 * (times.length - 1)) / (times[times.length - 1] - times[0]) : 0;
  console.log(`the afterglow at 960x720: ${times.length} frames, ${fps.toFixed(1)} a second`);
  check(times.length >= 5, 'the afterglow fades over frame after frame at 960x720',
        `${times.length} frames, ${fps.toFixed(1)} a second`);
  await browser.press('k', { code: 'KeyK', keyCode: 75, text: 'k' });
  await shown('field.ppm');
  check(await browser.evaluate('!retroview.state.crt'), 'K shows the screen\'s own pixels again');
  await browser.press('m', { code: 'KeyM', keyCode: 77, text: 'm' });
  await shown('field.ppm');
  await browser.evaluate(`document.getElementById('stage').style.cssText = ''`);
  await browser.send('Emulation.clearDeviceMetricsOverride');
  await shown('field.ppm');

  // Z: the loupe on VGA's 640x480 in a 960x720 view, by the window's rule:
  // at 2:1 every screen pixel a block of 2x2, the screen's middle at the
  // view's, so from (-160, -120); Right moves it a quarter of the view and
  // holds it at the right edge (-320); a drag of 40 right and 30 down moves
  // the screen with the pointer (-280, -90); Esc shows the whole screen.
  // Each view pixel is checked against the screen the page keeps (the one
  // compared with the viewer's own above).
  await browser.send('Emulation.setDeviceMetricsOverride', { width: 1300, height: 1000, deviceScaleFactor: 1, mobile: false });
  await browser.evaluate(`(() => { const s = document.getElementById('stage'); s.style.flex = 'none'; s.style.width = '960px'; s.style.height = '720px'; })()`);
  await new Promise((resolve) => setTimeout(resolve, 200));
  await shown('field.ppm');
  await browser.press('5', keyOf(modes.find((m) => m.key === '5')));
  await shown('field.ppm');
  await browser.evaluate('retroview.state.pointer = null');
  const loupeMismatch = (rx, ry, block) => browser.evaluate(`(() => {
    const v = document.getElementById('view'), s = document.getElementById('screen');
    const vd = v.getContext('2d').getImageData(0, 0, v.width, v.height).data;
    const sd = s.getContext('2d').getImageData(0, 0, s.width, s.height).data;
    let wrong = 0, first = '';
    for (let y = 0; y < v.height; ++y)
      for (let x = 0; x < v.width; ++x) {
        const sx = Math.floor((x - ${rx}) / ${block}), sy = Math.floor((y - ${ry}) / ${block});
        const inside = sx >= 0 && sy >= 0 && sx < s.width && sy < s.height;
        for (let c = 0; c < 3; ++c) {
          const want = inside ? sd[4 * (sy * s.width + sx) + c] : 0;
          if (vd[4 * (y * v.width + x) + c] !== want) {
            if (wrong++ === 0) first = ' first at ' + x + ',' + y;
            break;
          }
        }
      }
    return v.width + 'x' + v.height + ' of ' + s.width + 'x' + s.height + ', ' + wrong + ' wrong' + first;
  })()`);
  const expectLoupe = async (what, rx, ry, block) => {
    await shown('field.ppm');
    const found = await loupeMismatch(rx, ry, block);
    check(found === '960x720 of 640x480, 0 wrong', what, found);
  };
  const pressZ = () => browser.press('z', { code: 'KeyZ', keyCode: 90, text: 'z' });
  await pressZ();
  await expectLoupe('Z: the loupe at 1:1, the screen centred', 160, 120, 1);
  await pressZ();
  await expectLoupe('Z again: 2:1 in blocks of 2x2 about the middle', -160, -120, 2);
  check((await browser.evaluate(`document.getElementById('status').textContent`)).includes('loupe 2:1'),
        'the page says the loupe\'s level');
  const pictureBefore = await browser.evaluate('retroview.state.current');
  await browser.press('ArrowRight', { code: 'ArrowRight', keyCode: 39 });
  await expectLoupe('Right moves the loupe, held at the right edge', -320, -120, 2);
  check(await browser.evaluate('retroview.state.current') === pictureBefore, 'Right keeps the picture under the loupe');
  const box = await browser.evaluate(`(() => { const r = document.getElementById('view').getBoundingClientRect(); return { x: r.left, y: r.top }; })()`);
  const mouse = (type, x, y, extra = {}) => browser.send('Input.dispatchMouseEvent', { type, x: box.x + x, y: box.y + y, ...extra });
  await mouse('mouseMoved', 500, 400);
  await mouse('mousePressed', 500, 400, { button: 'left', buttons: 1, clickCount: 1 });
  await mouse('mouseMoved', 520, 415, { button: 'left', buttons: 1 });
  await mouse('mouseMoved', 540, 430, { button: 'left', buttons: 1 });
  await mouse('mouseReleased', 540, 430, { button: 'left', buttons: 0, clickCount: 1 });
  await expectLoupe('a drag moves the screen with the pointer', -280, -90, 2);
  await browser.press('Escape', { code: 'Escape', keyCode: 27 });
  await shown('field.ppm');
  check(await browser.evaluate(`retroview.state.loupe === 0 && !document.getElementById('status').textContent.includes('loupe')`),
        'Esc takes the loupe away');
  await browser.evaluate(`document.getElementById('stage').style.cssText = ''`);
  await browser.send('Emulation.clearDeviceMetricsOverride');
  await shown('field.ppm');

  for (const [name, expected] of Object.entries(bad)) {
    await open(name);
    const message = await browser.evaluate(`document.getElementById('message').textContent`);
    check(expected(message), `${name} is named on the page with its reason`, `the page says: ${message}`);
  }

  await open('baseline.jpg');
  writeFileSync(join(out, 'page.png'), await browser.screenshot());

  const fetched = requests.slice(afterLoad).filter((u) => /^https?:/.test(u));
  check(fetched.length === 0, 'nothing is fetched once the page has loaded', fetched.join(', '));
  check(failures.length === 0, 'no script error in the page', JSON.stringify(failures[0]));
} finally {
  await browser.close();
  server.kill();
}

console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
