// The page's server against requests any web page could send it: each is
// answered (400 for a path that does not decode, 404 outside the folder),
// and the server still serves the page after all of them.
//   node serve_test.mjs
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { connect } from 'node:net';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const folder = mkdtempSync(join(tmpdir(), 'serve-test-'));
writeFileSync(join(folder, 'index.html'), 'the page\n');

let passed = 0, failed = 0;
function check(ok, what, detail = '') {
  if (ok) ++passed;
  else {
    ++failed;
    console.log(`FAILED: ${what}${detail ? `\n  ${detail}` : ''}`);
  }
}

// The status line of the answer to `request`, sent as raw bytes; '' for a
// connection closed without one (or none within 10 s).
function ask(port, request) {
  return new Promise((resolve) => {
    const socket = connect(port, '127.0.0.1');
    let got = '';
    const timer = setTimeout(() => socket.destroy(), 10000);
    socket.on('data', (chunk) => { got += chunk; });
    socket.on('error', () => {});
    socket.on('close', () => {
      clearTimeout(timer);
      resolve(got.split('\r\n')[0]);
    });
    socket.write(request);
  });
}

const server = spawn(process.execPath, [join(here, '..', 'serve.mjs'), folder, '0'], { stdio: ['ignore', 'pipe', 'pipe'] });
let ended = null;
server.on('exit', (code, signal) => { ended = signal || code; });
let errors = '';
server.stderr.on('data', (chunk) => { errors += chunk; });
try {
  const url = await new Promise((resolve, reject) => {
    server.stdout.once('data', (chunk) => resolve(String(chunk).trim()));
    server.once('exit', () => reject(new Error('the server did not start')));
  });
  const port = Number(new URL(url).port);
  const cases = [
    ['a lone percent sign', 'GET /% HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n', 'HTTP/1.1 400 Bad Request'],
    ['a percent sign before no hex', 'GET /%zz/index.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n', 'HTTP/1.1 400 Bad Request'],
    ['an escape that is no UTF-8', 'GET /%c3%28 HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n', 'HTTP/1.1 400 Bad Request'],
    ['a way out of the folder', 'GET /%2e%2e/%2e%2e/etc/passwd HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n', 'HTTP/1.1 404 Not Found'],
    ['another method', 'DELETE /index.html HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n', 'HTTP/1.1 404 Not Found'],
    ['a file not there', 'GET /none.js HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n', 'HTTP/1.1 404 Not Found'],
    ['a request line that is no HTTP', 'GET\r\n\r\n', 'HTTP/1.1 400 Bad Request'],
  ];
  for (const [what, request, expected] of cases) {
    const status = await ask(port, request);
    check(status === expected, `${what}: answered ${expected}`, `got '${status}'`);
    check(ended === null, `${what}: the server goes on`, `it ended (${ended}): ${errors}`);
  }
  const page = await fetch(url);
  check(page.status === 200 && (await page.text()) === 'the page\n', 'the page is still served after all of them');
} finally {
  server.kill();
  rmSync(folder, { recursive: true, force: true });
}
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
