'use strict';
// The preview page: frames before and after the module under one divider,
// and the module's five panel values. Every change is sent to stripehost,
// which answers it into the module's own options panel and draws the frame
// through the module; the page only shows what comes back.
(() => {
  const token = new URLSearchParams(location.search).get('token') || '';
  const address = (path, params) => path + '?' + new URLSearchParams({ token, ...params });
  const byId = (id) => document.getElementById(id);

  const view = byId('view');
  const stage = byId('stage');
  const divider = byId('divider');
  const status = byId('status');
  const controlsForm = byId('controls');
  const messageList = byId('messages');
  const framePicker = byId('frame');

  const page = {
    frames: [],
    frame: 0,
    controls: [],  // {key, kind, field}
    before: null,  // canvases holding the frame's pixels
    after: null,
    width: 0,
    height: 0,
    zoom: 'fit',
    panX: 0,
    panY: 0,
    dividerAt: 0.5,  // of the view's width
    draws: 0,
    requests: 0,
  };

  // Pictures arrive as: 4 bytes little-endian JSON length, the JSON, RGBA.
  async function readPicture(response) {
    const buffer = await response.arrayBuffer();
    const length = new DataView(buffer).getUint32(0, true);
    const info = JSON.parse(new TextDecoder().decode(new Uint8Array(buffer, 4, length)));
    const pixels = new Uint8ClampedArray(buffer, 4 + length, info.width * info.height * 4);
    const canvas = document.createElement('canvas');
    canvas.width = info.width;
    canvas.height = info.height;
    canvas.getContext('2d').putImageData(new ImageData(pixels, info.width, info.height), 0, 0);
    return { info, canvas };
  }

  // ---- messages -------------------------------------------------------
  function showMessages(items) {
    messageList.replaceChildren(...items.map(({ kind, text }) => {
      const item = document.createElement('li');
      item.className = kind;
      item.textContent = text;
      return item;
    }));
  }
  const moduleMessages = (messages) =>
    messages.map((m) => ({ kind: m.kind, text: 'module ' + m.kind + ': ' + m.lines.join('\n') }));

  // ---- the picture ------------------------------------------------------
  function scale() {
    if (page.zoom !== 'fit') return Number(page.zoom);
    if (!page.width) return 1;
    return Math.min(view.width / page.width, view.height / page.height);
  }

  // Where the frame's top-left pixel falls in the view, in canvas pixels:
  // centred when the frame fits, otherwise panned but always covering.
  function origin(s) {
    const place = (room, size, pan) => {
      if (size <= room) return Math.round((room - size) / 2);
      return Math.round(Math.min(0, Math.max(room - size, (room - size) / 2 + pan)));
    };
    return [place(view.width, page.width * s, page.panX), place(view.height, page.height * s, page.panY)];
  }

  function draw() {
    const context = view.getContext('2d');
    context.imageSmoothingEnabled = false;
    context.fillStyle = '#0b0b0b';
    context.fillRect(0, 0, view.width, view.height);
    const s = scale();
    const [x, y] = origin(s);
    const cut = Math.round(page.dividerAt * view.width);
    const part = (source, from, to) => {
      if (!source || to <= from) return;
      context.save();
      context.beginPath();
      context.rect(from, 0, to - from, view.height);
      context.clip();
      context.drawImage(source, x, y, page.width * s, page.height * s);
      context.restore();
    };
    part(page.before, 0, cut);
    part(page.after || page.before, cut, view.width);
    Object.assign(view.dataset, { originX: x, originY: y, scale: s, dividerX: cut, zoom: page.zoom });
    view.classList.toggle('pannable', page.width * s > view.width || page.height * s > view.height);
    divider.style.left = (cut / (window.devicePixelRatio || 1)) + 'px';
    divider.setAttribute('aria-valuenow', String(Math.round(page.dividerAt * 100)));
  }

  function fitCanvas() {
    const ratio = window.devicePixelRatio || 1;
    view.width = Math.max(1, Math.round(stage.clientWidth * ratio));
    view.height = Math.max(1, Math.round(stage.clientHeight * ratio));
    draw();
  }
  new ResizeObserver(fitCanvas).observe(stage);

  for (const button of document.querySelectorAll('#zoom button')) {
    button.addEventListener('click', () => {
      page.zoom = button.dataset.zoom;
      page.panX = page.panY = 0;
      for (const other of document.querySelectorAll('#zoom button'))
        other.setAttribute('aria-pressed', String(other === button));
      draw();
    });
  }

  // Dragging the divider, or the picture when it is larger than the view.
  function dragWith(element, onMove) {
    element.addEventListener('pointerdown', (event) => {
      if (event.button !== 0) return;
      element.setPointerCapture(event.pointerId);
      let last = { x: event.clientX, y: event.clientY };
      const move = (next) => {
        onMove(next, next.clientX - last.x, next.clientY - last.y);
        last = { x: next.clientX, y: next.clientY };
      };
      const end = () => {
        element.removeEventListener('pointermove', move);
        element.removeEventListener('pointerup', end);
        element.removeEventListener('pointercancel', end);
        view.classList.remove('panning');
      };
      element.addEventListener('pointermove', move);
      element.addEventListener('pointerup', end);
      element.addEventListener('pointercancel', end);
      event.preventDefault();
    });
  }
  dragWith(divider, (event) => {
    const box = stage.getBoundingClientRect();
    page.dividerAt = Math.min(1, Math.max(0, (event.clientX - box.left) / box.width));
    draw();
  });
  dragWith(view, (event, dx, dy) => {
    if (!view.classList.contains('pannable')) return;
    view.classList.add('panning');
    const ratio = window.devicePixelRatio || 1;
    const s = scale();
    // Kept within the range where the frame still covers the view.
    const limit = (room, size) => Math.max(0, (size - room) / 2);
    page.panX = Math.max(-limit(view.width, page.width * s), Math.min(limit(view.width, page.width * s), page.panX + dx * ratio));
    page.panY = Math.max(-limit(view.height, page.height * s), Math.min(limit(view.height, page.height * s), page.panY + dy * ratio));
    draw();
  });
  divider.addEventListener('keydown', (event) => {
    const step = { ArrowLeft: -0.02, ArrowRight: 0.02 }[event.key];
    if (step === undefined) return;
    page.dividerAt = Math.min(1, Math.max(0, page.dividerAt + step));
    draw();
    event.preventDefault();
  });

  // ---- rendering through the module ----------------------------------------
  // One render at a time; changes made meanwhile are kept as one, the
  // latest, and only a render that nothing newer waits behind is drawn.
  let inFlight = false;
  let waiting = null;  // {values, frame, changedAt}
  let idleWaiters = [];

  function markStatus(text) {
    if (text !== undefined) status.textContent = text;
    Object.assign(status.dataset, {
      draws: page.draws, requests: page.requests, busy: inFlight || waiting ? '1' : '0',
    });
    if (!inFlight && !waiting) {
      idleWaiters.forEach((resolve) => resolve());
      idleWaiters = [];
    }
  }
  const idle = () => new Promise((resolve) => {
    idleWaiters.push(resolve);
    markStatus();
  });

  function currentValues() {
    const values = {};
    for (const control of page.controls) values[control.key] = control.field.value.trim();
    return values;
  }

  function requestRender() {
    waiting = { values: currentValues(), frame: page.frame, changedAt: performance.now() };
    if (!inFlight) sendRender();
    markStatus();
  }

  async function sendRender() {
    const job = waiting;
    waiting = null;
    inFlight = true;
    page.requests += 1;
    markStatus('drawing');
    let outcome = null;
    try {
      const response = await fetch(address('/api/render', { frame: job.frame }), {
        method: 'POST',
        headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
        body: new URLSearchParams(job.values),
      });
      if (response.headers.get('Content-Type') === 'application/octet-stream') {
        outcome = { picture: await readPicture(response) };
      } else {
        outcome = { answer: await response.json() };
      }
    } catch (failure) {
      outcome = { answer: { error: 'stripehost does not answer: ' + failure.message } };
    }
    inFlight = false;
    if (waiting) {
      sendRender();  // something newer is wanted: this one is not drawn
      return;
    }
    settle(job, outcome);
  }

  function settle(job, { picture, answer }) {
    for (const control of page.controls) control.field.removeAttribute('aria-invalid');
    if (picture) {
      if (job.frame === page.frame) {
        page.after = picture.canvas;
        draw();
      }
      page.draws += 1;
      const latency = performance.now() - job.changedAt;
      status.dataset.latency = latency.toFixed(1);
      showControls(picture.info.controls);
      showMessages(moduleMessages(picture.info.messages));
      markStatus('drawn ' + latency.toFixed(0) + ' ms after the change');
      return;
    }
    if (answer.superseded) return markStatus();
    if (answer.refused !== undefined) {
      const bad = page.controls.find((control) => answer.refused.startsWith(control.label));
      if (bad) bad.field.setAttribute('aria-invalid', 'true');
      showMessages([{ kind: 'refused', text: 'not sent to the module: ' + answer.refused }]);
      return markStatus('refused');
    }
    showMessages([...moduleMessages(answer.messages || []), { kind: 'error', text: answer.error || 'no answer' }]);
    markStatus('failed');
  }

  // The values the module's panel shows. A field being typed in keeps its
  // text while it means the same number (so "0." can become "0.5").
  function showControls(shown) {
    for (const value of shown) {
      const control = page.controls.find((c) => c.key === value.key);
      if (!control) continue;
      const field = control.field;
      if (field === document.activeElement && field.tagName === 'INPUT' && Number(field.value) === Number(value.value))
        continue;
      field.value = value.value;
    }
  }

  function buildControls(shown) {
    controlsForm.replaceChildren();
    page.controls = shown.map((value) => {
      const row = document.createElement('div');
      row.className = 'control';
      const label = document.createElement('label');
      label.htmlFor = 'control-' + value.key;
      label.textContent = value.label;
      let field;
      if (value.kind === 'choice') {
        field = document.createElement('select');
        value.choices.forEach((choice, position) => field.add(new Option(choice, String(position))));
        field.addEventListener('change', requestRender);
      } else {
        field = document.createElement('input');
        field.type = 'text';
        field.inputMode = value.kind === 'whole' ? 'numeric' : 'decimal';
        field.spellcheck = false;
        field.addEventListener('input', requestRender);
        field.addEventListener('keydown', (event) => {
          const direction = { ArrowUp: 1, ArrowDown: -1 }[event.key];
          if (direction === undefined || !Number.isFinite(Number(field.value))) return;
          field.value = String(Number(field.value) + direction * (event.shiftKey ? 10 : 1));
          event.preventDefault();
          requestRender();
        });
      }
      field.id = 'control-' + value.key;
      field.name = value.key;
      field.value = value.value;
      row.append(label, field);
      controlsForm.append(row);
      return { key: value.key, label: value.label, kind: value.kind, field };
    });
  }
  controlsForm.addEventListener('submit', (event) => event.preventDefault());

  // ---- frames ---------------------------------------------------------
  async function showFrame(index) {
    page.frame = index;
    byId('export-file').textContent = page.frames[index].export;
    const response = await fetch(address('/api/before', { frame: index }));
    if (response.headers.get('Content-Type') !== 'application/octet-stream') {
      const answer = await response.json();
      showMessages([{ kind: 'error', text: answer.error }]);
      return;
    }
    const { info, canvas } = await readPicture(response);
    page.before = canvas;
    page.after = null;
    page.width = info.width;
    page.height = info.height;
    draw();
    requestRender();
  }
  framePicker.addEventListener('change', () => showFrame(Number(framePicker.value)));

  // ---- keeping the result ----------------------------------------------
  async function write(path, params) {
    await idle();  // the values on the page are the module's before anything is written
    const response = await fetch(address(path, params), { method: 'POST' });
    const answer = await response.json();
    showMessages([{ kind: answer.written ? 'note' : 'error', text: answer.message }]);
  }
  byId('save').addEventListener('click', () => write('/api/save', {}));
  byId('export').addEventListener('click', () => write('/api/export', { frame: page.frame }));

  async function start() {
    const state = await (await fetch(address('/api/state', {}))).json();
    if (!state.frames) return showMessages([{ kind: 'error', text: state.error || 'no state' }]);
    page.frames = state.frames;
    byId('settings-file').textContent = state.settings;
    state.frames.forEach((frame, index) => framePicker.add(new Option(frame.name, String(index))));
    byId('frame-picker').hidden = state.frames.length < 2;
    buildControls(state.controls);
    fitCanvas();
    await showFrame(0);
  }
  start();
})();
