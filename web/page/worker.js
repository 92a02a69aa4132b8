// The page's worker: one picture, its screens drawn by the core and kept per
// mode. The page ends the worker for the next picture, which gives all of its
// memory back at once. The core's glue (createCore) is put before this text
// by the page, so that starting a worker fetches nothing.
'use strict';

let core = null;
let session = 0;
let name = '';
const ready = new Promise((resolve) => { self.startCore = resolve; });
let queue = ready;  // the messages after start, each handled once the one before is done

// PNG, JPEG, GIF, WebP and AVIF are decoded by the browser (the core has no
// decoder of its own for them here); RGB files, PPM/PGM, BMP and PCX by the
// core, as on the command line. The core's own rule tells them apart.
function decodedByBrowser(bytes) {
  const first = copyIn(bytes.subarray(0, 128));
  try {
    return core.UTF8ToString(core._rv_kind(first, Math.min(bytes.length, 128), bytes.length)) || null;
  } finally {
    core._rv_free(first);
  }
}

function copyIn(bytes) {
  const at = core._rv_alloc(Math.max(bytes.length, 1));
  core.HEAPU8.set(bytes, at);
  return at;
}

function takeOut() {
  const at = core._rv_out(session), size = core._rv_out_size(session);
  const copy = core.HEAPU8.slice(at, at + size);
  core._rv_out_release(session);
  return copy.buffer;
}

function withSize(call) {
  const size = core._rv_alloc(8);
  try {
    const done = call(size);
    const view = new Int32Array(core.HEAPU8.buffer, size, 2);
    return done ? { width: view[0], height: view[1] } : null;
  } finally {
    core._rv_free(size);
  }
}

// The browser's decoding, without its colour management (a screen compared
// with the command line's must see the file's own values), alpha kept apart
// and Exif's turn applied as the command line applies it.
async function decodeInBrowser(bytes, type) {
  const bitmap = await createImageBitmap(new Blob([bytes], { type }), {
    colorSpaceConversion: 'none', premultiplyAlpha: 'none', imageOrientation: 'from-image',
  });
  const { width, height } = bitmap;
  const canvas = new OffscreenCanvas(width, height);
  const context = canvas.getContext('2d', { willReadFrequently: true });
  context.drawImage(bitmap, 0, 0);
  bitmap.close();
  core._rv_begin_rgba(session, width, height);
  // A band of rows at a time: the whole RGBA of a large photo need not be
  // held twice.
  const band = Math.max(1, Math.floor((4 << 20) / (4 * width)));
  const staging = core._rv_alloc(4 * width * band);
  try {
    for (let y = 0; y < height; y += band) {
      const rows = Math.min(band, height - y);
      const pixels = context.getImageData(0, y, width, rows).data;
      core.HEAPU8.set(pixels, staging);
      core._rv_add_rgba(session, staging, width * rows);
    }
  } finally {
    core._rv_free(staging);
  }
}

const handlers = {
  async open({ fileName, bytes, brightness = 100, contrast = 100 }) {
    name = fileName;
    core._rv_set_adjustments(session, brightness, contrast);
    const nameBytes = new TextEncoder().encode(fileName + '\0');
    const at = copyIn(nameBytes);
    core._rv_set_name(session, at);
    core._rv_free(at);
    const view = new Uint8Array(bytes);
    const type = decodedByBrowser(view);
    if (type) {
      try {
        await decodeInBrowser(view, type);
        // Its headers: what comes before the pixels is enough.
        const head = view.subarray(0, Math.min(view.length, 1 << 20));
        const file = copyIn(head);
        core._rv_set_stored_facts(session, file, head.length);
        core._rv_free(file);
      } catch (error) {
        return { failure: `not a readable ${type.slice(6).toUpperCase().replace('WEBP', 'WebP')}` };
      }
    } else {
      const file = copyIn(view);
      core._rv_set_file(session, file, view.length);
      core._rv_free(file);
    }
    return {};
  },

  look({ colors, dither, tint }) {
    core._rv_set_look(session, colors, dither, tint);
    return {};
  },

  screen({ mode }) {
    const size = withSize((at) => core._rv_screen(session, mode, at));
    if (!size) return { failure: core.UTF8ToString(core._rv_text(session)) };
    const rgba = takeOut();
    return { ...size, rgba, transfer: [rgba] };
  },

  original({ mode }) {
    const size = withSize((at) => core._rv_original(session, mode, at));
    if (!size) return { failure: 'cannot be shown' };
    const rgba = takeOut();
    return { ...size, rgba, transfer: [rgba] };
  },

  sheet({ width, height }) {
    core._rv_sheet(session, width, height);
    const rgba = takeOut();
    return { width, height, rgba, transfer: [rgba] };
  },

  keyHelp({ width, height, mode }) {
    if (!core._rv_key_help(session, width, height, mode)) return { failure: 'no such mode' };
    const rgba = takeOut();
    return { width, height, rgba, transfer: [rgba] };
  },

  sheetTileAt({ width, height, x, y }) {
    return { tile: core._rv_sheet_tile_at(session, width, height, x, y) };
  },

  save({ mode, format }) {
    if (!core._rv_export(session, mode, format === 'pcx' ? 1 : 0))
      return { failure: core.UTF8ToString(core._rv_text(session)) };
    const fileName = core.UTF8ToString(core._rv_text(session));
    const bytes = takeOut();
    return { bytes, fileName, transfer: [bytes] };
  },

  // The screen through its monitor at the page's time `now`; `fading` while
  // the last screen's afterglow still shows.
  crt({ mode, width, height, now }) {
    const drawn = core._rv_crt(session, mode, width, height, now);
    if (!drawn) return { failure: core.UTF8ToString(core._rv_text(session)) };
    const rgba = takeOut();
    return { width, height, rgba, fading: drawn === 2, transfer: [rgba] };
  },

  crtClear() {
    core._rv_crt_clear(session);
    return {};
  },

  // The loupe placed (and moved by dx, dy) by the studio's own rule.
  loupe({ width, height, areaWidth, areaHeight, level, centre, dx = 0, dy = 0 }) {
    const at = core._rv_alloc(8 * 8);
    core._rv_loupe(width, height, areaWidth, areaHeight, level, centre.x, centre.y, dx, dy, at);
    const [blockX, blockY, x, y, w, h, centreX, centreY] = new Float64Array(core.HEAPU8.buffer, at, 8);
    core._rv_free(at);
    return { block: { x: blockX, y: blockY }, rect: { x, y, width: w, height: h }, centre: { x: centreX, y: centreY } };
  },

  // Z: the next level, and its centre (about the pointer at x, y where x >= 0).
  loupeZoom({ level, centre, shown, x, y, width, height, areaWidth, areaHeight }) {
    const at = core._rv_alloc(2 * 8);
    const next = core._rv_loupe_zoom(level, centre.x, centre.y, shown.x, shown.y, shown.width, shown.height, x, y,
                                     width, height, areaWidth, areaHeight, at);
    const [centreX, centreY] = new Float64Array(core.HEAPU8.buffer, at, 2);
    core._rv_free(at);
    return { level: next, centre: { x: centreX, y: centreY } };
  },

  plan({ width, height, areaWidth, areaHeight, maxTexture }) {
    const at = core._rv_alloc(7 * 4);
    core._rv_plan(width, height, areaWidth, areaHeight, maxTexture, at);
    const [x, y, w, h, factorX, factorY, smooth] = new Int32Array(core.HEAPU8.buffer, at, 7);
    core._rv_free(at);
    return { rect: { x, y, width: w, height: h }, factorX, factorY, smooth: smooth !== 0 };
  },
};

self.onmessage = async ({ data }) => {
  if (data.type === 'start') {
    core = await createCore({
      // The page compiled the module once; a worker only instantiates it.
      instantiateWasm(imports, done) {
        WebAssembly.instantiate(data.module, imports).then((instance) => done(instance));
        return {};
      },
      print: () => {},
      printErr: () => {},
    });
    session = core._rv_session_new();
    self.startCore();
    self.postMessage({
      id: data.id,
      modes: JSON.parse(core.UTF8ToString(core._rv_modes_json())),
      keys: core.UTF8ToString(core._rv_key_help_text()),
    });
    return;
  }
  // One message at a time, in order: a screen asked for while the picture
  // is still being decoded waits for it.
  queue = queue.then(() => handle(data));
};


async function handle(data) {
  let reply;
  try {
    reply = await handlers[data.type](data);
  } catch (error) {
    reply = { failure: String(error && error.message || error) };
  }
  const transfer = reply.transfer || [];
  delete reply.transfer;
  self.postMessage({ id: data.id, ...reply }, transfer);
}
