'use strict';
// The preview page: frames before and after the module under one divider,
// and the module's five panel values. Every change is sent to stripehost,
// which answers it into the module's own options panel and draws the frame
// through the module; the page only shows what comes back.
(() => {
  const token = new URLSearchParams(location.search).get('token') || '';
  const address = (path, params) => path + '?' + new URLSearchParams({ token, ...params });
  const byId = (id) => document.getElementById(id);

  // Every answer of the API as {picture} or {answer}; a server that is gone,
  // or one that answers in another form, as an answer with a plain error.
  const gone = 'stripehost preview does not answer: it has ended. Start it again and open the address it prints.';
  // marks, when given, gets the times of the answer's steps (performance.now()).
  async function ask(path, params, init, marks = {}) {
    let response;
    marks.sent = performance.now();
    try {
      response = await fetch(address(path, params), init);
    } catch (failure) {
      return { answer: { error: gone } };
    }
    marks.headers = performance.now();
    try {
      if (response.headers.get('Content-Type') === 'application/octet-stream')
        return { picture: await readPicture(response, marks) };
      const answer = await response.json();
      return { answer: typeof answer === 'object' && answer ? answer : { error: 'stripehost answered ' + response.status } };
    } catch (failure) {
      return { answer: { error: `stripehost answered ${response.status} in a form this page does not read` } };
    }
  }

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
    before: null,  // the frame's pixels: {canvas, left, top}, whole
    after: null,   // the filtered pixels the "after" side shows, and a margin, and their values
    width: 0,
    height: 0,
    zoom: 'fit',
    panX: 0,
    panY: 0,
    dividerAt: 0.5,  // of the view's width
    draws: 0,
    requests: 0,
  };

  // Pictures arrive as: 4 bytes little-endian JSON length, the JSON, RGBA;
  // the JSON says where the picture's top-left pixel sits in the frame.
  // The rows are drawn into the picture's canvas as they arrive, so making
  // the picture overlaps its transfer.
  async function readPicture(response, marks) {
    // The server's own steps, as it names them: "panel;dur=1.2, filter;dur=8.0".
    marks.server = {};
    for (const step of (response.headers.get('Server-Timing') || '').split(',')) {
      const [name, duration] = step.trim().split(';dur=');
      if (name && duration) marks.server[name] = Number(duration);
    }
    const reader = response.body.getReader();
    let head = new Uint8Array(0);  // the length and the JSON, until they are whole
    let info = null, image = null, context = null, canvas = null;
    let filled = 0, rowsDrawn = 0, rowBytes = 0;
    marks.bytes = 0;
    const drawRows = (upTo) => {
      if (upTo > rowsDrawn) context.putImageData(image, 0, 0, 0, rowsDrawn, info.width, upTo - rowsDrawn);
      rowsDrawn = upTo;
    };
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      marks.bytes += value.length;
      let chunk = value;
      if (!info) {
        const joined = new Uint8Array(head.length + chunk.length);
        joined.set(head);
        joined.set(chunk, head.length);
        const length = joined.length >= 4 ? new DataView(joined.buffer).getUint32(0, true) : Infinity;
        if (joined.length < 4 + length) {
          head = joined;
          continue;
        }
        info = JSON.parse(new TextDecoder().decode(joined.subarray(4, 4 + length)));
        image = new ImageData(info.width, info.height);
        canvas = document.createElement('canvas');
        canvas.width = info.width;
        canvas.height = info.height;
        context = canvas.getContext('2d');
        rowBytes = info.width * 4;
        chunk = joined.subarray(4 + length);
      }
      if (filled + chunk.length > image.data.length) throw new Error('more pixels than the picture holds');
      image.data.set(chunk, filled);
      filled += chunk.length;
      // In strips of an eighth of the picture or more: each put has its cost.
      const rows = Math.floor(filled / rowBytes);
      if (rows - rowsDrawn >= Math.max(1, info.height / 8)) drawRows(rows);
    }
    marks.body = performance.now();
    if (!info || filled !== image.data.length) throw new Error('the picture ended early');
    drawRows(info.height);
    marks.decoded = performance.now();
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
  // Fit takes the largest whole-number zoom that fits, so every frame row
  // is shown by the same number of view rows and bands keep their spacing;
  // a frame larger than the view is shrunk with smoothing, and the page says so.
  function scale() {
    if (page.zoom !== 'fit') return Number(page.zoom);
    if (!page.width) return 1;
    const fits = Math.min(view.width / page.width, view.height / page.height);
    return fits >= 1 ? Math.floor(fits) : fits;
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

  const tagBefore = byId('tag-before');
  const tagAfter = byId('tag-after');
  const zoomNote = byId('zoom-note');
  // The "before" side as the view shows it, kept while the frame, zoom,
  // pan and view size stay: a change of values then draws only the "after"
  // side, and of it only the frame pixels that fall there (scaling a 4K
  // frame with smoothing costs more than the rest of a change).
  const beforeLayer = { canvas: document.createElement('canvas'), key: '' };
  // The frame pixels view columns from..to show, as [left, top, right, bottom].
  function shownPixels(from, to, x, y, s) {
    const span = (low, high, offset, size) =>
      [Math.max(0, Math.floor((low - offset) / s)), Math.min(size, Math.ceil((high - offset) / s))];
    const [left, right] = span(from, to, x, page.width);
    const [top, bottom] = span(0, view.height, y, page.height);
    return [left, top, right, bottom];
  }
  function drawScaled(context, source, from, to, x, y, s) {
    const [shownLeft, shownTop, shownRight, shownBottom] = shownPixels(from, to, x, y, s);
    const left = Math.max(shownLeft, source.left), right = Math.min(shownRight, source.left + source.canvas.width);
    const top = Math.max(shownTop, source.top), bottom = Math.min(shownBottom, source.top + source.canvas.height);
    if (right <= left || bottom <= top) return;
    context.save();
    context.beginPath();
    context.rect(from, 0, to - from, view.height);
    context.clip();
    context.imageSmoothingEnabled = s < 1;
    context.imageSmoothingQuality = 'high';
    context.drawImage(source.canvas, left - source.left, top - source.top, right - left, bottom - top,
      x + left * s, y + top * s, (right - left) * s, (bottom - top) * s);
    context.restore();
  }
  // Whether picture holds every frame pixel view columns from..to show.
  function covers(picture, from, to, x, y, s) {
    const [left, top, right, bottom] = shownPixels(from, to, x, y, s);
    return right <= left || bottom <= top || (picture.left <= left && picture.top <= top &&
      picture.left + picture.canvas.width >= right && picture.top + picture.canvas.height >= bottom);
  }
  // What the "after" side is asked for: the frame pixels it shows, and a
  // margin of an eighth of the view along a side larger than the view, so a
  // small pan needs no new picture.
  function afterRegion() {
    const s = scale();
    const [x, y] = origin(s);
    const cut = Math.min(view.width - 1, Math.round(page.dividerAt * view.width));
    const [left, top, right, bottom] = shownPixels(cut, view.width, x, y, s);
    const marginX = page.width * s > view.width ? Math.ceil(view.width / 8 / s) : 0;
    const marginY = page.height * s > view.height ? Math.ceil(view.height / 8 / s) : 0;
    return { left: Math.max(0, left - marginX), top: Math.max(0, top - marginY),
      right: Math.max(left + 1, Math.min(page.width, right + marginX)),
      bottom: Math.max(top + 1, Math.min(page.height, bottom + marginY)) };
  }
  function beforeAsShown(x, y, s) {
    const layer = beforeLayer.canvas;
    const key = [page.before && page.frame, view.width, view.height, x, y, s].join(' ');
    if (beforeLayer.key !== key || !page.before) {
      layer.width = view.width;
      layer.height = view.height;
      const context = layer.getContext('2d');
      context.fillStyle = '#0b0b0b';
      context.fillRect(0, 0, layer.width, layer.height);
      if (page.before) drawScaled(context, page.before, 0, view.width, x, y, s);
      beforeLayer.key = page.before ? key : '';
    }
    return layer;
  }

  function draw() {
    const context = view.getContext('2d');
    const s = scale();
    const smoothed = s < 1;
    const [x, y] = origin(s);
    const cut = Math.round(page.dividerAt * view.width);
    if (cut > 0) {
      context.imageSmoothingEnabled = false;
      context.drawImage(beforeAsShown(x, y, s), 0, 0, cut, view.height, 0, 0, cut, view.height);
    }
    if (cut < view.width) {
      context.fillStyle = '#0b0b0b';
      context.fillRect(cut, 0, view.width - cut, view.height);
      // Until the filtered pixels of a part newly in view arrive, it shows
      // the frame as it was; they are asked for at once.
      const whole = page.after && covers(page.after, cut, view.width, x, y, s);
      if (!whole && page.before) drawScaled(context, page.before, cut, view.width, x, y, s);
      if (page.after) drawScaled(context, page.after, cut, view.width, x, y, s);
      if (page.after && !whole && !inFlight && !waiting) requestRender(page.after.values);
    }
    Object.assign(view.dataset, { originX: x, originY: y, scale: s, dividerX: cut, zoom: page.zoom,
      smoothed: smoothed ? '1' : '0' });
    // Short, so the header never changes height under the picture.
    zoomNote.textContent = page.zoom !== 'fit' || !page.width ? '' : smoothed
      ? `${Math.round(s * 100)} %, smoothed` : `${s}:1`;
    zoomNote.title = smoothed ? 'shrunk with smoothing to fit: bands show truly at 1:1 and above' : '';
    tagBefore.hidden = cut <= 0;
    tagAfter.hidden = cut >= view.width;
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

  const zoomButtons = [...document.querySelectorAll('#zoom button')];
  function setZoom(zoom) {
    page.zoom = zoom;
    for (const button of zoomButtons) button.setAttribute('aria-pressed', String(button.dataset.zoom === zoom));
  }
  for (const button of zoomButtons) {
    button.addEventListener('click', () => {
      setZoom(button.dataset.zoom);
      page.panX = page.panY = 0;
      draw();
    });
  }

  // Panned by (dx, dy) canvas pixels, kept where the frame still covers the view.
  function panBy(dx, dy) {
    const s = scale();
    const limit = (room, size) => Math.max(0, (size - room) / 2);
    const clamp = (value, room, size) => Math.max(-limit(room, size), Math.min(limit(room, size), value));
    page.panX = clamp(page.panX + dx, view.width, page.width * s);
    page.panY = clamp(page.panY + dy, view.height, page.height * s);
    draw();
  }

  // The wheel steps through the zoom levels, keeping the frame pixel under
  // the pointer where it is.
  view.addEventListener('wheel', (event) => {
    if (!page.width || event.deltaY === 0) return;
    event.preventDefault();
    const levels = ['fit', '1', '2', '4'];
    const at = levels.indexOf(page.zoom);
    const next = levels[Math.max(0, Math.min(levels.length - 1, at + (event.deltaY < 0 ? 1 : -1)))];
    if (next === page.zoom) return;
    const ratio = window.devicePixelRatio || 1;
    const box = view.getBoundingClientRect();
    const px = (event.clientX - box.left) * ratio, py = (event.clientY - box.top) * ratio;
    const before = scale();
    const [x0, y0] = origin(before);
    const fx = (px - x0) / before, fy = (py - y0) / before;
    setZoom(next);
    const after = scale();
    // origin() centres the frame, then adds the pan.
    page.panX = px - fx * after - (view.width - page.width * after) / 2;
    page.panY = py - fy * after - (view.height - page.height * after) / 2;
    panBy(0, 0);
  }, { passive: false });

  // The arrow keys pan the picture when it is larger than the view.
  view.addEventListener('keydown', (event) => {
    const step = Math.round(Math.min(view.width, view.height) / 10);
    const move = { ArrowLeft: [step, 0], ArrowRight: [-step, 0], ArrowUp: [0, step], ArrowDown: [0, -step] }[event.key];
    if (!move || !view.classList.contains('pannable')) return;
    event.preventDefault();
    panBy(...move);
  });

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
    panBy(dx * ratio, dy * ratio);
  });
  // Left and Right move the divider, Home and End take it to its ends.
  divider.addEventListener('keydown', (event) => {
    const to = { ArrowLeft: page.dividerAt - 0.02, ArrowRight: page.dividerAt + 0.02, Home: 0, End: 1 }[event.key];
    if (to === undefined) return;
    page.dividerAt = Math.min(1, Math.max(0, to));
    draw();
    event.preventDefault();
  });

  // ---- rendering through the module ----------------------------------------
  // One render at a time; changes made meanwhile are kept as one, the
  // latest, and only a render that nothing newer waits behind is drawn.
  let inFlight = false;
  let waiting = null;  // {values, frame, changedAt}
  // This page's renders in the order sent: one given up on may reach the
  // server after a later one, and must not replace it there.
  const pageName = Array.from(crypto.getRandomValues(new Uint8Array(12)), (b) => b.toString(16).padStart(2, '0')).join('');
  let renderSequence = 0;
  let cancelInFlight = null;  // ends the request under way: its picture would not be drawn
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

  // What the page shows, as it is sent: a field the person edited sends its
  // text, any other the module's exact value (the field shows it rounded).
  function currentValues() {
    const values = {};
    for (const control of page.controls)
      values[control.key] = control.edited ? control.field.value.trim() : control.exact;
    return values;
  }
  // Kept for this tab only, so a reload shows its own values again.
  const remembered = 'stripehost-preview-values-' + token;
  function remember() {
    const kept = {};
    for (const control of page.controls)
      kept[control.key] = { exact: control.exact, text: control.field.value, edited: control.edited };
    try { sessionStorage.setItem(remembered, JSON.stringify(kept)); } catch (failure) { /* storage off: not kept */ }
  }

  // values: those of the picture shown, when only more of it is needed.
  function requestRender(values = currentValues()) {
    waiting = { values, frame: page.frame, changedAt: performance.now() };
    if (inFlight) cancelInFlight.abort();
    else sendRender();
    markStatus();
  }

  async function sendRender() {
    const job = waiting;
    waiting = null;
    inFlight = true;
    page.requests += 1;
    markStatus('drawing');
    job.marks = {};
    cancelInFlight = new AbortController();
    renderSequence += 1;
    const outcome = await ask('/api/render', { frame: job.frame, ...afterRegion(), page: pageName, seq: renderSequence }, {
      method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: new URLSearchParams(job.values),
      signal: cancelInFlight.signal,
    }, job.marks);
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
        page.after = { canvas: picture.canvas, left: picture.info.left, top: picture.info.top, values: job.values };
        draw();
      }
      page.draws += 1;
      const drawnAt = performance.now();
      const latency = drawnAt - job.changedAt;
      status.dataset.latency = latency.toFixed(1);
      // Where the latency went, step by step, in ms.
      const { sent, headers, body, decoded, server, bytes } = job.marks;
      const steps = { waiting: sent - job.changedAt, answered: headers - sent, ...server, transfer: body - headers,
        decoded: decoded - body, drawn: drawnAt - decoded, megabytes: bytes / 1e6 };
      status.dataset.steps = JSON.stringify(Object.fromEntries(
        Object.entries(steps).map(([name, ms]) => [name, Number(ms.toFixed(1))])));
      showControls(picture.info.controls);
      remember();
      const notes = picture.info.noBands
        ? [{ kind: 'note', text: 'these settings draw no bands: ' + picture.info.noBands }] : [];
      showMessages([...moduleMessages(picture.info.messages), ...notes]);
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

  // The values the module's panel shows. The text of the field being typed
  // in is never rewritten under the cursor: it takes the module's value when
  // the person leaves it.
  let lastShown = [];
  function showControls(shown) {
    lastShown = shown;
    for (const value of shown) {
      const control = page.controls.find((c) => c.key === value.key);
      if (!control) continue;
      if (control.field === document.activeElement && control.field.tagName === 'INPUT') {
        if (!control.edited) control.exact = value.value;  // its text follows when the field is left
        continue;
      }
      control.exact = value.value;
      control.edited = false;
      control.field.value = value.shown;
    }
  }
  function leave(control) {
    if (inFlight || waiting || control.field.getAttribute('aria-invalid') === 'true') return;
    const value = lastShown.find((v) => v.key === control.key);
    if (!value) return;
    control.exact = value.value;
    control.edited = false;
    control.field.value = value.shown;
    remember();
  }

  function buildControls(shown, kept) {
    controlsForm.replaceChildren();
    page.controls = shown.map((value) => {
      const control = { key: value.key, label: value.label, kind: value.kind, exact: value.value, edited: false };
      const row = document.createElement('div');
      row.className = 'control';
      const label = document.createElement('label');
      label.htmlFor = 'control-' + value.key;
      label.textContent = value.label;
      let field;
      if (value.kind === 'choice') {
        field = document.createElement('select');
        value.choices.forEach((choice, position) => field.add(new Option(choice, String(position))));
        field.addEventListener('change', () => {
          control.exact = field.value;
          requestRender();
        });
      } else {
        field = document.createElement('input');
        field.type = 'text';
        field.inputMode = value.kind === 'whole' ? 'numeric' : 'decimal';
        field.spellcheck = false;
        field.addEventListener('input', () => {
          control.edited = true;
          requestRender();
        });
        field.addEventListener('blur', () => leave(control));
        field.addEventListener('keydown', (event) => {
          const direction = { ArrowUp: 1, ArrowDown: -1 }[event.key];
          if (direction === undefined || field.value.trim() === '' || !Number.isFinite(Number(field.value))) return;
          // Rounded to the field's own decimals: 0.1 + 1 shows 1.1.
          field.value = String(Number((Number(field.value) + direction * (event.shiftKey ? 10 : 1)).toFixed(4)));
          control.edited = true;
          event.preventDefault();
          requestRender();
        });
      }
      field.id = 'control-' + value.key;
      field.name = value.key;
      field.value = value.shown;
      const mine = kept && kept[value.key];
      if (mine && typeof mine.exact === 'string' && typeof mine.text === 'string') {
        control.exact = mine.exact;
        control.edited = Boolean(mine.edited);
        field.value = mine.text;
      }
      control.field = field;
      row.append(label, field);
      controlsForm.append(row);
      return control;
    });
  }
  controlsForm.addEventListener('submit', (event) => event.preventDefault());

  // ---- frames ---------------------------------------------------------
  async function showFrame(index) {
    page.frame = index;
    byId('export-file').textContent = page.frames[index].export;
    const { picture, answer } = await ask('/api/before', { frame: index });
    if (!picture) {
      showMessages([{ kind: 'error', text: answer.error || 'no frame' }]);
      return;
    }
    const { info, canvas } = picture;
    page.before = { canvas, left: 0, top: 0 };
    beforeLayer.key = '';
    page.after = null;
    page.width = info.width;
    page.height = info.height;
    draw();
    requestRender();
  }
  framePicker.addEventListener('change', () => showFrame(Number(framePicker.value)));

  // ---- keeping the result ----------------------------------------------
  // Writes what this page shows: its values go with the request.
  async function write(path, params) {
    await idle();  // the module has answered the latest change first
    const { answer } = await ask(path, params, {
      method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: new URLSearchParams(currentValues()),
    });
    if (answer.refused !== undefined)
      return showMessages([{ kind: 'refused', text: 'not written: ' + answer.refused }]);
    showMessages([{ kind: answer.written ? 'note' : 'error', text: answer.message || answer.error || 'no answer' }]);
  }
  byId('save').addEventListener('click', () => write('/api/save', {}));
  byId('export').addEventListener('click', () => write('/api/export', { frame: page.frame }));

  async function start() {
    const { answer: state } = await ask('/api/state', {});
    if (!state.frames) {
      showMessages([{ kind: 'error', text: state.error || 'no state' }]);
      return markStatus('failed');
    }
    page.frames = state.frames;
    byId('settings-file').textContent = state.settings;
    state.frames.forEach((frame, index) => framePicker.add(new Option(frame.name, String(index))));
    byId('frame-picker').hidden = state.frames.length < 2;
    let kept = null;
    try { kept = JSON.parse(sessionStorage.getItem(remembered) || 'null'); } catch (failure) { kept = null; }
    buildControls(state.controls, kept);
    fitCanvas();
    await showFrame(0);
  }
  start();
})();
