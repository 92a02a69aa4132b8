// The page: one canvas, the screens the worker draws, the keys of the
// studio window. The WebAssembly module is compiled and the worker's script
// fetched once, at load; after that nothing leaves the page.
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const view = $('view'), stage = $('stage'), screenCanvas = $('screen');
  // The longest side of the enlarged screen before the last, smoothing step.
  const kMaxTexture = 16384;

  const state = {
    modes: [],
    mode: -1,          // index into modes
    sheet: false,      // all modes side by side
    original: false,   // Space held
    files: [],         // the pictures opened, Left and Right step through them
    current: -1,
    opened: false,     // the current picture is in the worker
    name: '',
    failure: '',       // why the picture cannot be read at all
    screens: new Map(),   // mode -> { width, height, image, bitmap } or { failure }
    originals: new Map(),
    sheetItem: null,
    plans: new Map(),
    generation: 0,
    lastSwitchMs: NaN,    // from a key to its frame drawn
    colors: 0,            // 0 picked for the picture, 1 the dialogue's
    dither: 0,            // 0 ordered, 1 diffusion, 2 none
    tint: 0,              // the two-colour modes' lit colour: 0 white, 1 amber, 2 green
    brightness: 100,      // percent, in the studio's steps; the picture is fitted anew with them
    contrast: 100,
    crt: false,           // the screens through their monitors (K)
    tubeFrameTimes: [],   // requestAnimationFrame's times of the frames drawn while an afterglow fades
    loupe: 0,             // the loupe's level (Z): 1, 2, 4, 0 off
    loupeCentre: { x: 0.5, y: 0.5 },  // the screen's point it keeps at the view's centre
    pointer: null,        // where the pointer is on the view, in its pixels, once it has moved there
    dragging: null,       // where a drag with the loupe was last, while the button is held
    help: false,          // the keys over the picture
    keyHelp: '',          // their lines, as text
  };
  const kTints = ['white', 'amber', 'green'];
  // The studio's steps of brightness and contrast: 10 % a press, five
  // either way of 100.
  const kLookStep = 10, kLookSteps = 5;

  const loaded = (async () => {
    const [glue, workerText, module] = await Promise.all([
      fetch('retroview-core.js').then((r) => r.text()),
      fetch('worker.js').then((r) => r.text()),
      fetch('retroview-core.wasm').then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b)),
    ]);
    const url = URL.createObjectURL(new Blob([glue, '\n', workerText], { type: 'text/javascript' }));
    return { url, module };
  })();

  let worker = null;
  let workerFresh = false;  // started, and no picture given to it yet
  let nextId = 1;
  const pending = new Map();

  function call(type, args = {}, transfer = []) {
    const id = nextId++;
    return new Promise((resolve, reject) => {
      pending.set(id, { resolve, reject });
      worker.postMessage({ type, id, ...args }, transfer);
    });
  }

  // A new picture gets a new worker: the old one's memory goes with it.
  async function startWorker() {
    const { url, module } = await loaded;
    if (workerFresh) {
      workerFresh = false;
      return null;
    }
    if (worker) worker.terminate();
    for (const { reject } of pending.values()) reject(new Error('superseded'));
    pending.clear();
    worker = new Worker(url);
    worker.onmessage = ({ data }) => {
      const waiting = pending.get(data.id);
      if (!waiting) return;
      pending.delete(data.id);
      waiting.resolve(data);
    };
    const { modes, keys } = await call('start', { module });
    state.keyHelp = keys;
    return modes;
  }

  function forget() {
    for (const cache of [state.screens, state.originals])
      for (const item of cache.values()) if (item.bitmap) item.bitmap.close();
    state.screens.clear();
    state.originals.clear();
    if (state.sheetItem && state.sheetItem.bitmap) state.sheetItem.bitmap.close();
    state.sheetItem = null;
  }

  async function itemOf(reply) {
    if (reply.failure !== undefined) return { failure: reply.failure };
    const image = new ImageData(new Uint8ClampedArray(reply.rgba), reply.width, reply.height);
    const bitmap = await createImageBitmap(image);
    return { width: reply.width, height: reply.height, image, bitmap };
  }

  async function cached(cache, key, fetchReply) {
    if (!cache.has(key)) {
      const generation = state.generation;
      const item = await itemOf(await fetchReply());
      if (generation !== state.generation) throw new Error('superseded');
      cache.set(key, item);
    }
    return cache.get(key);
  }

  async function planFor(width, height, areaWidth, areaHeight) {
    const key = [width, height, areaWidth, areaHeight].join('x');
    if (!state.plans.has(key))
      state.plans.set(key, await call('plan', { width, height, areaWidth, areaHeight, maxTexture: kMaxTexture }));
    return state.plans.get(key);
  }

  // A screen as cached: its mode, look and tint.
  function screenKey() { return `${state.mode} ${state.colors} ${state.dither} ${state.tint}`; }

  function modeLabel(mode) {
    return `${mode.key} ${mode.name}: ${mode.adapter} ${mode.width}x${mode.height}, ${mode.looks}`;
  }

  // "brightness 110 %, contrast 90 %" where they are not 100.
  function adjustmentsShown() {
    const shown = [];
    if (state.brightness !== 100) shown.push(`brightness ${state.brightness} %`);
    if (state.contrast !== 100) shown.push(`contrast ${state.contrast} %`);
    return shown.length ? ` \u2014 ${shown.join(', ')}` : '';
  }

  function say(status, message = '') {
    $('status').textContent = status;
    $('message').textContent = message;
  }

  function pressButtons() {
    for (const [i, button] of [...$('modes').children].entries())
      button.setAttribute('aria-pressed', String(!state.sheet && i === state.mode));
    $('sheet').setAttribute('aria-pressed', String(state.sheet));
    $('original').setAttribute('aria-pressed', String(state.original));
    const none = state.current < 0;
    for (const id of ['sheet', 'original', 'save-png', 'save-pcx']) $(id).disabled = none;
    $('keys').setAttribute('aria-pressed', String(state.help));
    $('crt').setAttribute('aria-pressed', String(state.crt));
    $('crt').disabled = none;
  }

  const prescaled = document.createElement('canvas');

  // The view's size in device pixels, so that one canvas pixel is one
  // pixel of the screen the page is shown on.
  function viewSize() {
    const ratio = window.devicePixelRatio || 1;
    return {
      width: Math.max(1, Math.round(stage.clientWidth * ratio)),
      height: Math.max(1, Math.round(stage.clientHeight * ratio)),
    };
  }

  function sizeView({ width, height }) {
    if (view.width !== width || view.height !== height) {
      view.width = width;
      view.height = height;
    }
  }

  // The sheet is made at the view's size and shown as it is.
  function drawWhole(item) {
    sizeView(item);
    view.getContext('2d').drawImage(item.bitmap, 0, 0);
  }

  // The loupe shows on a mode's screen (or the original held over it).
  function loupeShows() { return state.loupe > 0 && !state.sheet && state.opened && !state.openFailure; }

  // The loupe for the mode's screen in the view, by the studio's rule,
  // moved by dx, dy view pixels as a drag moves it.
  function placeLoupe(size, dx = 0, dy = 0) {
    const mode = state.modes[state.mode];
    return call('loupe', { width: mode.width, height: mode.height, areaWidth: size.width, areaHeight: size.height,
                           level: state.loupe, centre: state.loupeCentre, dx, dy });
  }

  // The screen's pixels in the loupe's whole blocks, on black.
  async function drawLoupe(item, width, height) {
    const placed = await placeLoupe({ width, height });
    sizeView({ width, height });
    const context = view.getContext('2d');
    context.fillStyle = '#000';
    context.fillRect(0, 0, width, height);
    context.imageSmoothingEnabled = false;
    context.drawImage(item.bitmap, placed.rect.x, placed.rect.y, placed.rect.width, placed.rect.height);
  }

  // The window's sharp scaling: whole-number blocks first (every screen
  // pixel the same size, so no dither pattern beats), then at most a light
  // linear step to the 4:3 rectangle.
  async function drawItem(item) {
    const { width, height } = viewSize();
    if (loupeShows()) return drawLoupe(item, width, height);
    const plan = await planFor(item.width, item.height, width, height);
    sizeView({ width, height });
    const context = view.getContext('2d');
    context.fillStyle = '#000';
    context.fillRect(0, 0, width, height);
    prescaled.width = item.width * plan.factorX;
    prescaled.height = item.height * plan.factorY;
    const enlarge = prescaled.getContext('2d');
    enlarge.imageSmoothingEnabled = false;
    enlarge.drawImage(item.bitmap, 0, 0, prescaled.width, prescaled.height);
    context.imageSmoothingEnabled = plan.smooth;
    context.imageSmoothingQuality = 'low';
    context.drawImage(prescaled, plan.rect.x, plan.rect.y, plan.rect.width, plan.rect.height);
  }

  // The screen through its monitor, made by the core at the size of the
  // 4:3 rectangle the view holds and put there pixel for pixel; while the
  // phosphor's afterglow of the screen before still shows, drawn again at
  // every frame the browser paints.
  let tubeFrame = 0;
  async function drawTube(mode) {
    const { width, height } = viewSize();
    const plan = await planFor(mode.width, mode.height, width, height);
    const { rect } = plan;
    await call('look', { colors: state.colors, dither: state.dither, tint: state.tint });
    const reply = await call('crt', { mode: state.mode, width: rect.width, height: rect.height, now: performance.now() });
    if (reply.failure !== undefined) return;
    sizeView({ width, height });
    const context = view.getContext('2d');
    context.fillStyle = '#000';
    context.fillRect(0, 0, width, height);
    context.putImageData(new ImageData(new Uint8ClampedArray(reply.rgba), reply.width, reply.height), rect.x, rect.y);
    if (reply.fading && !tubeFrame) {
      tubeFrame = requestAnimationFrame((time) => {
        tubeFrame = 0;
        if (!state.crt || state.sheet || state.original || state.help || !state.opened) return;
        state.tubeFrameTimes.push(time);
        drawTube(state.modes[state.mode]).catch(() => {});
      });
    }
  }

  function clearView() {
    view.getContext('2d').clearRect(0, 0, view.width, view.height);
  }

  // The screen shown, at its own size, in the page's hidden canvas: what
  // the screen is, pixel for pixel, whatever the scaling makes of it.
  function keepScreen(item) {
    screenCanvas.width = item.width;
    screenCanvas.height = item.height;
    screenCanvas.getContext('2d').putImageData(item.image, 0, 0);
  }

  // Work under way, for whenShown.
  let busy = 0;
  let idle = [];
  async function tracked(work) {
    ++busy;
    try {
      return await work();
    } finally {
      if (--busy === 0) for (const resolve of idle.splice(0)) resolve();
    }
  }

  // Resolves once the picture of that name is shown and nothing is left to do.
  async function whenShown(name) {
    for (;;) {
      if (busy === 0 && state.name === name) return;
      await new Promise((resolve) => (busy === 0 ? setTimeout(resolve, 10) : idle.push(resolve)));
    }
  }

  function render() { return tracked(renderNow); }

  async function renderNow() {
    if (!state.opened) return;
    $('hint').hidden = true;
    view.removeAttribute('aria-label');
    pressButtons();
    const mode = state.modes[state.mode];
    const picture = state.files.length > 1 ? ` (${state.current + 1}/${state.files.length})` : '';
    const title = `${state.name}${picture}`;
    const look = () => call('look', { colors: state.colors, dither: state.dither, tint: state.tint });
    try {
      let item;
      if (state.help) {
        // The keys over what the view shows, made at the view's size as
        // the window makes them.
        const size = viewSize();
        const generation = state.generation;
        await look();
        const help = await itemOf(await call('keyHelp', { ...size, mode: state.sheet ? -1 : state.mode }));
        if (generation !== state.generation) return;
        if (help.failure === undefined) {
          if (!state.sheet && !state.openFailure) {
            const screen = await cached(state.screens, screenKey(), async () => {
              await look();
              return call('screen', { mode: state.mode });
            });
            if (screen.failure === undefined) keepScreen(screen);
          }
          say(`${title} \u2014 the keys (F1 or Esc closes them)`);
          view.setAttribute('aria-label', state.keyHelp);
          drawWhole(help);
          help.bitmap.close();
          return;
        }
      }
      if (state.sheet) {
        const size = viewSize();
        const looks = `${state.colors} ${state.dither} ${state.tint}`;
        if (!state.sheetItem || state.sheetItem.width !== size.width || state.sheetItem.height !== size.height ||
            state.sheetItem.looks !== looks) {
          say(`${title}: drawing every mode`);
          const generation = state.generation;
          await look();
          const sheet = await itemOf(await call('sheet', size));
          if (generation !== state.generation) return;
          if (state.sheetItem) state.sheetItem.bitmap.close();
          state.sheetItem = { ...sheet, looks };
        }
        item = state.sheetItem;
        say(`${title} \u2014 all modes (a click opens one)`);
      } else {
        item = state.openFailure ? { failure: state.openFailure } : await cached(state.screens, screenKey(), async () => {
          await look();
          return call('screen', { mode: state.mode });
        });
        if (item.failure !== undefined) {
          clearView();
          screenCanvas.width = 0;
          say(`${title} \u2014 ${modeLabel(mode)}`, `${state.name}: ${item.failure}`);
          return;
        }
        keepScreen(item);
        if (state.original) {
          const original = await cached(state.originals, state.mode, () => call('original', { mode: state.mode }));
          if (original.failure === undefined) item = original;
        }
        const loupe = loupeShows() ? ` \u2014 loupe ${state.loupe}:1` : '';
        say(`${title} \u2014 ${modeLabel(mode)}${adjustmentsShown()}${loupe}${state.original ? ' (original)' : ''}`);
      }
      document.title = `retroview \u2014 ${title}`;
      if (state.sheet) drawWhole(item);
      else if (state.crt && !state.original && !loupeShows()) await drawTube(mode);
      else await drawItem(item);
    } catch (error) {
      if (error.message !== 'superseded') say(title, String(error.message || error));
    }
  }

  function openPicture(index) { return tracked(() => openPictureNow(index)); }

  async function openPictureNow(index) {
    const file = state.files[index];
    state.current = index;
    state.opened = false;  // nothing is drawn until the new picture is in the worker
    state.openFailure = '';
    state.generation++;
    forget();
    state.name = file.name;
    say(`${file.name}: reading`);
    try {
      await started;
      await startWorker();
      const bytes = await file.arrayBuffer();
      const opened = await call('open', { fileName: file.name, bytes, brightness: state.brightness,
                                          contrast: state.contrast }, [bytes]);
      state.opened = true;
      if (opened.failure) {
        state.screens.clear();
        state.openFailure = opened.failure;
      }
      await renderNow();
    } catch (error) {
      if (error.message !== 'superseded') say(file.name, String(error.message || error));
    }
  }

  // Pictures opened or dropped are added to those there are; the first of
  // them is shown.
  function openFiles(files) {
    if (files.length === 0) return;
    const first = state.files.length;
    state.files.push(...files);
    openPicture(first);
  }

  function setModes({ first, modes }) {
    state.modes = modes;
    if (state.mode < 0) state.mode = first;
    const nav = $('modes');
    nav.replaceChildren();
    modes.forEach((mode, i) => {
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = `${mode.key} ${mode.name}`;
      button.title = modeLabel(mode);
      button.addEventListener('click', () => chooseMode(i));
      nav.append(button);
    });
    pressButtons();
  }

  async function timed(work) {
    const start = performance.now();
    await work();
    state.lastSwitchMs = performance.now() - start;
  }

  function chooseMode(index) {
    state.mode = index;
    state.sheet = false;
    return timed(render);
  }

  function toggleSheet() {
    state.sheet = !state.sheet;
    return timed(render);
  }

  function setOriginal(on) {
    if (state.original === on) return;
    state.original = on;
    render();
  }

  function save(format) { return tracked(() => saveNow(format)); }

  async function saveNow(format) {
    if (state.current < 0) return;
    await call('look', { colors: state.colors, dither: state.dither, tint: state.tint });
    const reply = await call('save', { mode: state.mode, format });
    if (reply.failure) {
      say($('status').textContent, `${state.name}: ${reply.failure}`);
      return;
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([reply.bytes], { type: format === 'pcx' ? 'image/x-pcx' : 'image/png' }));
    link.download = reply.fileName;
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    say($('status').textContent, '');
    $('status').textContent += ` \u2014 saved ${reply.fileName}`;
  }

  function step(by) {
    if (state.files.length < 2) return;
    openPicture((state.current + by + state.files.length) % state.files.length);
  }

  function setHelp(on) {
    if (state.help === on) return;
    state.help = on;
    render();
  }

  function setTint(tint) {
    state.tint = tint;
    $('tint').value = String(tint);
    return timed(render);
  }

  // Brightness or contrast a step up or down, as the studio's keys: the
  // picture is fitted anew with them, as the command line fits it.
  function stepAdjustment(which, up) {
    const next = Math.min(100 + kLookStep * kLookSteps,
                          Math.max(100 - kLookStep * kLookSteps, state[which] + (up ? kLookStep : -kLookStep)));
    if (next === state[which]) return;
    state[which] = next;
    if (state.current >= 0) openPicture(state.current);
  }

  function toggleCrt() {
    state.crt = !state.crt;
    if (!state.crt && worker) call('crtClear');
    return timed(render);
  }

  // Z: 1:1, 2:1, 4:1 and off, about the pointer where it is on the view.
  function stepLoupe() { return tracked(stepLoupeNow); }

  async function stepLoupeNow() {
    if (state.sheet || !state.opened || state.openFailure) return;
    const mode = state.modes[state.mode];
    const size = viewSize();
    const shown = state.loupe > 0 ? (await placeLoupe(size)).rect
      : (await planFor(mode.width, mode.height, size.width, size.height)).rect;
    const at = state.pointer || { x: -1, y: -1 };
    const zoom = await call('loupeZoom', { level: state.loupe, centre: state.loupeCentre, shown, x: at.x, y: at.y,
                                           width: mode.width, height: mode.height, areaWidth: size.width,
                                           areaHeight: size.height });
    state.loupe = zoom.level;
    state.loupeCentre = zoom.centre;
    await renderNow();
  }

  // The screen under the loupe moved by dx, dy view pixels (a drag, or the
  // arrows a quarter of the view the other way); held at its edges.
  let loupeMoves = Promise.resolve();
  function moveLoupe(dx, dy) {
    loupeMoves = loupeMoves.then(async () => {
      if (!loupeShows()) return;
      state.loupeCentre = (await placeLoupe(viewSize(), dx, dy)).centre;
      await renderNow();
    }).catch(() => {});
    // Counted as work from now, so that what waits for the page to be shown
    // waits for the moves still queued.
    const moved = loupeMoves;
    return tracked(() => moved);
  }

  const kLoupeArrows = { ArrowLeft: [1, 0], ArrowRight: [-1, 0], ArrowUp: [0, 1], ArrowDown: [0, -1] };
  function moveLoupeByArrow(key) {
    const [x, y] = kLoupeArrows[key];
    const { width, height } = viewSize();
    return moveLoupe(x * Math.max(1, Math.floor(width / 4)), y * Math.max(1, Math.floor(height / 4)));
  }

  function toggleFullscreen() {
    if (document.fullscreenElement) document.exitFullscreen().catch(() => {});
    else document.documentElement.requestFullscreen().catch(() => {});
  }

  // The studio's keys that come with Ctrl or Alt: Ctrl+O opens a picture,
  // Alt+Enter is fullscreen as F11 is.
  function chordPressed(event) {
    if (event.ctrlKey && !event.altKey && (event.key === 'o' || event.key === 'O')) {
      event.preventDefault();
      $('file').click();
    } else if (event.altKey && !event.ctrlKey && event.key === 'Enter') {
      event.preventDefault();
      toggleFullscreen();
    }
  }

  window.addEventListener('keydown', (event) => {
    if (event.ctrlKey || event.altKey || event.metaKey) return chordPressed(event);
    if (state.originalLatched) {
      state.originalLatched = false;
      state.original = false;
      if (event.key !== ' ') render();
    }
    const mode = state.modes.findIndex((m) => m.key === event.key);
    if (mode >= 0) {
      event.preventDefault();
      chooseMode(mode);
    } else if (event.key === 'Tab') {
      event.preventDefault();
      toggleSheet();
    } else if (event.key === ' ') {
      event.preventDefault();
      if (!state.sheet) setOriginal(true);
    } else if (event.key === 'F1' || event.key === '?') {
      event.preventDefault();
      setHelp(!state.help);
    } else if (event.key === 'Escape' && state.help) {
      setHelp(false);
    } else if (event.key === 'Escape' && loupeShows()) {
      state.loupe = 0;
      render();
    } else if (event.key === 'z' || event.key === 'Z') {
      stepLoupe();
    } else if (event.key in kLoupeArrows && loupeShows()) {
      event.preventDefault();
      moveLoupeByArrow(event.key);
    } else if (event.key === 'Escape' && state.sheet) {
      toggleSheet();
    } else if (event.key === 'n' || event.key === 'N') {
      if (state.modes.length > 0) chooseMode((state.mode + 1) % state.modes.length);
    } else if (event.key === 'm' || event.key === 'M') {
      setTint((state.tint + 1) % kTints.length);
    } else if (event.key === 'k' || event.key === 'K') {
      toggleCrt();
    } else if (event.key === 'F11') {
      event.preventDefault();
      toggleFullscreen();
    } else if (event.key === 'c' || event.key === 'C') {
      setLook((state.colors + 1) % 2, state.dither);
    } else if (event.key === 'd' || event.key === 'D') {
      setLook(state.colors, (state.dither + 1) % 3);
    } else if (event.key === '-' || event.key === '=' || event.key === '+') {
      stepAdjustment('brightness', event.key !== '-');
    } else if (event.key === '[' || event.key === ']') {
      stepAdjustment('contrast', event.key === ']');
    } else if (event.key === 's' || event.key === 'S') {
      save('png');
    } else if (event.key === 'p' || event.key === 'P') {
      save('pcx');
    } else if (event.key === 'ArrowRight' || event.key === 'PageDown') {
      step(1);
    } else if (event.key === 'ArrowLeft' || event.key === 'PageUp') {
      step(-1);
    }
  });
  window.addEventListener('keyup', (event) => { if (event.key === ' ') setOriginal(false); });
  window.addEventListener('blur', () => setOriginal(false));

  $('file').addEventListener('change', (event) => {
    openFiles([...event.target.files]);
    // So that the same file chosen again is a change too.
    event.target.value = '';
  });
  $('sheet').addEventListener('click', toggleSheet);
  $('original').addEventListener('pointerdown', () => setOriginal(true));
  for (const ending of ['pointerup', 'pointerleave']) $('original').addEventListener(ending, () => setOriginal(false));
  $('save-png').addEventListener('click', () => save('png'));
  function setLook(colors, dither) {
    state.colors = colors;
    state.dither = dither;
    $('colors').value = String(colors);
    $('dither').value = String(dither);
    return timed(render);
  }
  $('colors').addEventListener('change', () => setLook(Number($('colors').value), state.dither));
  $('tint').addEventListener('change', () => setTint(Number($('tint').value)));
  $('keys').addEventListener('click', () => setHelp(!state.help));
  $('crt').addEventListener('click', toggleCrt);
  $('dither').addEventListener('change', () => setLook(state.colors, Number($('dither').value)));
  $('save-pcx').addEventListener('click', () => save('pcx'));

  stage.addEventListener('dragover', (event) => {
    event.preventDefault();
    stage.classList.add('dropping');
  });
  stage.addEventListener('dragleave', () => stage.classList.remove('dropping'));
  stage.addEventListener('drop', (event) => {
    event.preventDefault();
    stage.classList.remove('dropping');
    openFiles(event.dataTransfer.files);
  });

  // The pointer on the view, in its pixels; a drag with the left button
  // moves the loupe's screen with it.
  const pointerAt = (event) => {
    const ratio = window.devicePixelRatio || 1;
    return { x: Math.floor(event.offsetX * ratio), y: Math.floor(event.offsetY * ratio) };
  };
  view.addEventListener('pointermove', (event) => {
    state.pointer = pointerAt(event);
    if (!state.dragging) return;
    const { x, y } = state.pointer;
    const dx = x - state.dragging.x, dy = y - state.dragging.y;
    state.dragging = { x, y };
    if (dx !== 0 || dy !== 0) moveLoupe(dx, dy);
  });
  view.addEventListener('pointerdown', (event) => {
    state.pointer = pointerAt(event);
    if (event.button !== 0 || !loupeShows()) return;
    state.dragging = state.pointer;
    view.setPointerCapture(event.pointerId);
  });
  for (const ending of ['pointerup', 'pointercancel']) view.addEventListener(ending, () => { state.dragging = null; });
  // A pointer gone from the view is not zoomed about: Z then keeps the centre.
  view.addEventListener('pointerleave', () => { if (!state.dragging) state.pointer = null; });

  view.addEventListener('click', async (event) => {
    if (!state.sheet || !state.sheetItem) return;
    const ratio = window.devicePixelRatio || 1;
    const { width, height } = state.sheetItem;
    const x = Math.floor(event.offsetX * ratio), y = Math.floor(event.offsetY * ratio);
    const { tile } = await call('sheetTileAt', { width, height, x, y });
    if (tile >= 0 && tile < state.modes.length) {
      chooseMode(tile);
    } else if (tile === state.modes.length) {
      // The original's tile: the original, until a key.
      state.sheet = false;
      state.original = true;
      state.originalLatched = true;
      render();
    }
  });

  new ResizeObserver(() => render()).observe(stage);

  const started = startWorker().then((modes) => {
    setModes(modes);
    workerFresh = true;
  });

  // For the page's own tests and benchmarks.
  window.retroview = { state, started, whenShown, chooseMode, toggleSheet, setLook, setTint, stepAdjustment, toggleCrt,
                       stepLoupe };
  pressButtons();
})();
