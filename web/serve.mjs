#!/usr/bin/env node
// Serves the page's folder on this machine alone (127.0.0.1): a browser
// loads the WebAssembly module only over http, not from a file:// page.
//   node serve.mjs [FOLDER] [PORT]     (defaults: the folder this file is in, 8080; port 0 picks a free one)
//   node serve.mjs PORT                (a number alone is the port)
// Any web page the user has open can send requests here, so no request may
// end the server: a path that does not decode is answered 400, and whatever
// else goes wrong with one request ends that request alone.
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

// The file a request's path names, or null where the path does not decode
// (a lone '%', bytes that are no UTF-8).
function requestedFile(url) {
  let path;
  try {
    path = decodeURIComponent(new URL(url, 'http://localhost').pathname);
  } catch {
    return null;
  }
  return normalize(join(root, path.endsWith('/') ? path + 'index.html' : path));
}

async function answer(request, response) {
  const file = requestedFile(request.url);
  if (file === null) {
    response.writeHead(400).end();
    return;
  }
  if ((request.method !== 'GET' && request.method !== 'HEAD') || (file !== root && !file.startsWith(root + sep))) {
    response.writeHead(404).end();
    return;
  }
  let body;
  try {
    body = await readFile(file);
  } catch {
    response.writeHead(404).end();
    return;
  }
  response.writeHead(200, { 'Content-Type': types[extname(file)] || 'application/octet-stream',
                            'Cache-Control': 'no-cache' });
  response.end(request.method === 'HEAD' ? undefined : body);
}

const server = createServer((request, response) => {
  answer(request, response).catch(() => {
    if (!response.headersSent) response.writeHead(500);
    response.end();
  });
});
server.on('clientError', (error, socket) => {
  if (socket.writable) socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
  else socket.destroy();
});
server.listen(port, '127.0.0.1', () => {
  console.log(`http://127.0.0.1:${server.address().port}/`);
});
