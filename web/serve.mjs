#!/usr/bin/env node
// Serves the page's folder on this machine alone (127.0.0.1): a browser
// loads the WebAssembly module only over http, not from a file:// page.
//   node serve.mjs [FOLDER] [PORT]     (defaults: the folder this file is in, 8080; port 0 picks a free one)
//   node serve.mjs PORT                (a number alone is the port)
import { createServer } from 'node:http';
import { statSync } from 'node:fs';
import { readFile } from 'node:fs/promises';
import { dirname, extname, join, normalize, resolve, sep } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));

function refuse(message) {
  console.error(`serve.mjs: ${message}`);
  console.error('usage: node serve.mjs [FOLDER] [PORT]   or   node serve.mjs PORT');
  process.exit(2);
}

const given = process.argv.slice(2);
if (given.length > 2) refuse('too many arguments');
const portOnly = given.length === 1 && /^[0-9]+$/.test(given[0]);
const root = resolve(portOnly ? here : given[0] || here);
const portText = portOnly ? given[0] : given[1] ?? '8080';
if (!/^[0-9]+$/.test(portText) || Number(portText) > 65535) refuse(`not a port (0 to 65535): ${portText}`);
const port = Number(portText);
try {
  if (!statSync(root).isDirectory()) refuse(`not a folder: ${root}`);
} catch (error) {
  refuse(`no such folder: ${root} (${error.code || error.message})`);
}
const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm', '.png': 'image/png',
};

const server = createServer(async (request, response) => {
  const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
  const file = normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
  if ((request.method !== 'GET' && request.method !== 'HEAD') || (file !== root && !file.startsWith(root + sep))) {
    response.writeHead(404).end();
    return;
  }
  try {
    const body = await readFile(file);
    response.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream',
                              'Cache-Control': 'no-cache' });
    response.end(request.method === 'HEAD' ? undefined : body);
  } catch {
    response.writeHead(404).end();
  }
});
server.listen(port, '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});
