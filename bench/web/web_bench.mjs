// The page's figures: the WebAssembly core beside the same core built
// natively (same bytes, same mode, medians of alternated runs), a mode key
// on a 12-megapixel photo once its screens are cached, and the page's size
// gzipped. Markdown tables on standard output.
//   node web_bench.mjs --page DIR --native CORE_TIMING --work DIR [--rounds N]
import { spawnSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';

import { Browser } from '../../web/test/browser.mjs';

const args = Object.fromEntries(
  process.argv.slice(2).reduce((pairs, arg, i, all) => (i % 2 === 0 ? [...pairs, [arg.replace(/^--/, ''), all[i + 1]]] : pairs), []));
const page = resolve(args.page), native = resolve(args.native), work = resolve(args.work);
const rounds = Number(args.rounds || 5);
const here = dirname(fileURLToPath(import.meta.url));
mkdirSync(work, { recursive: true });

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
};

// A photo-like picture: smooth ramps, fine detail, saturated spots.
function picture(width, height) {
  const rgb = Buffer.alloc(width * height * 3);
  for (let y = 0, i = 0; y < height; ++y)
    for (let x = 0; x < width; ++x, i += 3) {
      rgb[i] = (255 * x) / width;
      rgb[i + 1] = (255 * y) / height;
      rgb[i + 2] = (x * 7 + y * 3 + ((x * y) >> 9)) & 255;
    }
  return Buffer.concat([Buffer.from(`P6\n${width} ${height}\n255\n`), rgb]);
}

const sizes = [[640, 480], [4000, 3000]];
const modes = [[0, 'hercules'], [4, 'vga'], [6, 'vga256'], [15, 'svga']];
console.log('| picture | mode | native core (ms) | WebAssembly core (ms) | ratio |');
console.log('|---|---|---:|---:|---:|');
for (const [width, height] of sizes) {
  const file = join(work, `bench${width}x${height}.ppm`);
  writeFileSync(file, picture(width, height));
  for (const [mode, name] of modes) {
    const times = { native: [], wasm: [] };
    // Alternated: one process of each in turn, the first round of each
    // process left out (the module's compilation, cold caches).
    for (let round = 0; round < rounds; ++round) {
      const n = spawnSync(native, [file, String(mode), '3'], { encoding: 'utf8' });
      const w = spawnSync(process.execPath, [join(here, 'core_timing.mjs'), page, file, String(mode), '3'], { encoding: 'utf8' });
      if (n.status !== 0 || w.status !== 0) throw new Error(`timing failed: ${n.stderr}${w.stderr}`);
      times.native.push(...n.stdout.trim().split('\n').slice(1).map(Number));
      times.wasm.push(...w.stdout.trim().split('\n').slice(1).map(Number));
    }
    const a = median(times.native), b = median(times.wasm);
    console.log(`| ${width}x${height} | ${name} | ${a.toFixed(1)} | ${b.toFixed(1)} | ${(b / a).toFixed(2)} |`);
  }
}

// The page's files as a browser fetches them, each gzipped.
let total = 0;
console.log('\n| page file | bytes | gzipped |\n|---|---:|---:|');
for (const name of readdirSync(page).sort()) {
  const bytes = readFileSync(join(page, name));
  const gzipped = gzipSync(bytes, { level: 9 }).length;
  total += gzipped;
  console.log(`| ${name} | ${bytes.length} | ${gzipped} |`);
}
console.log(`| all | | ${total} (${(total / 1024).toFixed(0)} KiB) |`);

// A mode key on a 12-megapixel photo, its screens cached: from the key's
// handling to the new screen drawn.
const photo = join(work, 'photo12mp.jpg');
const convert = spawnSync('convert', [join(work, 'bench4000x3000.ppm'), '-quality', '90', photo]);
const opened = convert.status === 0 ? photo : join(work, 'bench4000x3000.ppm');
const { spawn } = await import('node:child_process');
const server = spawn(process.execPath, [join(here, '../../web/serve.mjs'), page, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
const url = await new Promise((resolve) => server.stdout.once('data', (chunk) => resolve(String(chunk).trim())));
const browser = await Browser.launch({ width: 1280, height: 960 });
try {
  await browser.navigate(url);
  await browser.evaluate('retroview.started');
  const name = opened.split('/').pop();
  const started = Date.now();
  await browser.setFiles('#file', [opened]);
  await browser.evaluate(`retroview.whenShown(${JSON.stringify(name)})`);
  const firstScreen = Date.now() - started;
  const keys = ['1', '2', '3', '4', '5', '6', '7', '8', '9', '0'];
  const press = async (key) => {
    await browser.press(key, { code: `Digit${key}`, keyCode: key.charCodeAt(0), text: key });
    await browser.evaluate(`retroview.whenShown(${JSON.stringify(name)})`);
    return browser.evaluate('retroview.state.lastSwitchMs');
  };
  for (const key of keys) await press(key);  // every screen drawn once, and cached
  const switches = [];
  for (let round = 0; round < rounds; ++round) for (const key of keys) switches.push(await press(key));
  console.log(`\n| 12 MP photo (${name}) in the page | ms |\n|---|---:|`);
  console.log(`| opened until its first screen shows | ${firstScreen} |`);
  console.log(`| a mode key, screens cached (median of ${switches.length}) | ${median(switches).toFixed(1)} |`);
  console.log(`| the slowest of them | ${Math.max(...switches).toFixed(1)} |`);
} finally {
  await browser.close();
  server.kill();
}
