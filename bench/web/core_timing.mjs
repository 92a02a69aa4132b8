// The page's core in WebAssembly, timed under node as core_timing.cpp times
// it natively: the same calls on the same bytes.
//   node core_timing.mjs PAGE_DIR FILE MODE_INDEX ROUNDS
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join } from 'node:path';

const [page, file, modeText, roundsText] = process.argv.slice(2);
const createCore = createRequire(import.meta.url)(join(page, 'retroview-core.js'));
// node's fetch takes no file path: the module's bytes are handed in.
const core = await createCore({ wasmBinary: readFileSync(join(page, 'retroview-core.wasm')) });
const bytes = readFileSync(file);
const name = new TextEncoder().encode('picture\0');
for (let round = 0; round < Number(roundsText); ++round) {
  const session = core._rv_session_new();
  const at = core._rv_alloc(name.length);
  core.HEAPU8.set(name, at);
  core._rv_set_name(session, at);
  core._rv_free(at);
  const size = core._rv_alloc(8);
  const start = performance.now();
  const file = core._rv_alloc(bytes.length);
  core.HEAPU8.set(bytes, file);
  core._rv_set_file(session, file, bytes.length);
  core._rv_free(file);
  if (!core._rv_screen(session, Number(modeText), size)) process.exit(1);
  console.log((performance.now() - start).toFixed(3));
  core._rv_free(size);
  core._rv_session_delete(session);
}
