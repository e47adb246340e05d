// The page of zephran serve: four views over the server's JSON API.
'use strict';

const $ = (id) => document.getElementById(id);
const state = { methods: [], texts: [], reader: null, search: null, job: null };

// ------------------------------------------------------------ helpers

function problem(text) {
  const p = $('problem');
  p.textContent = text || '';
  p.hidden = !text;
}

async function api(path, options) {
  let res;
  try {
    res = await fetch(path, options);
  } catch (e) {
    if (e.name === 'AbortError') throw e;
    throw new Error('The server cannot be reached: is zephran serve still running?');
  }
  let body = null;
  try {
    body = await res.json();
  } catch (e) {
    throw new Error('The server answered ' + res.status + ' without a readable reply.');
  }
  if (!res.ok) throw new Error(body && body.error ? body.error : 'The server answered ' + res.status + '.');
  return body;
}

function el(tag, props, ...children) {
  const e = document.createElement(tag);
  if (props) for (const [k, v] of Object.entries(props)) {
    if (k === 'class') e.className = v;
    else if (k === 'text') e.textContent = v;
    else if (k.startsWith('on')) e.addEventListener(k.slice(2), v);
    else e.setAttribute(k, v);
  }
  for (const c of children) e.append(c);
  return e;
}

function fillSelect(select, items, value, label) {
  select.replaceChildren(...items.map((it) => el('option', { value: it.name, text: label(it) })));
  if (value && items.some((it) => it.name === value)) select.value = value;
}

function parseHash() {
  const h = location.hash.slice(1);
  const q = h.indexOf('?');
  const view = (q < 0 ? h : h.slice(0, q)) || 'calc';
  const params = new URLSearchParams(q < 0 ? '' : h.slice(q + 1));
  return { view, params };
}

function valueParams(text) {
  const t = text.trim();
  if (/^\d+$/.test(t)) return { value: t };
  const m = /^(\d+)\s*-\s*(\d+)$/.exec(t);
  if (m) return { range: m[1] + '-' + m[2] };
  return null;
}

function methodTitle(name) {
  const m = state.methods.find((x) => x.name === name);
  return m ? m.title : name;
}

function scriptOf(name) {
  const m = state.methods.find((x) => x.name === name);
  return m ? m.script : 'latin';
}

// ------------------------------------------------------------ views

const views = ['calc', 'reader', 'search', 'significance'];

function show() {
  const { view, params } = parseHash();
  const v = views.includes(view) ? view : 'calc';
  for (const name of views) {
    $(name).hidden = name !== v;
    $('nav-' + name).setAttribute('aria-current', name === v ? 'page' : 'false');
  }
  problem('');
  if (v === 'reader') openReader(params);
}

// ------------------------------------------------------------ calculator

const keyboards = {
  hebrew: ['אבגדהוזחטי', 'כךלמםנןסעפ', 'ףצץקרשת', ' ־'],
  greek: ['αβγδεζηθικ', 'λμνξοπρσςτ', 'υφχψω', ' '],
};

let calcTimer = 0;
let calcAbort = null;
let calcChosen = '';

function drawKeyboard(kind) {
  const k = $('keyboard');
  k.replaceChildren();
  k.hidden = !kind;
  if (!kind) return;
  k.setAttribute('dir', kind === 'hebrew' ? 'rtl' : 'ltr');
  for (const row of keyboards[kind]) {
    const r = el('div', { class: 'keys' });
    for (const ch of row) {
      const label = ch === ' ' ? 'space' : ch;
      r.append(el('button', { type: 'button', class: 'key', 'aria-label': label, text: ch === ' ' ? '␣' : ch,
        onclick: () => typeKey(ch) }));
    }
    if (row === keyboards[kind][keyboards[kind].length - 1]) {
      r.append(el('button', { type: 'button', class: 'key wide', text: '⌫', 'aria-label': 'backspace', onclick: () => typeKey('\b') }));
    }
    k.append(r);
  }
}

function typeKey(ch) {
  const t = $('calc-text');
  const start = t.selectionStart ?? t.value.length, end = t.selectionEnd ?? t.value.length;
  if (ch === '\b') {
    const from = start === end ? Math.max(0, start - 1) : start;
    t.value = t.value.slice(0, from) + t.value.slice(end);
    t.setSelectionRange(from, from);
  } else {
    t.value = t.value.slice(0, start) + ch + t.value.slice(end);
    t.setSelectionRange(start + ch.length, start + ch.length);
  }
  calcChanged();
}

function calcChanged() {
  clearTimeout(calcTimer);
  calcTimer = setTimeout(calculate, 60);
}

async function calculate() {
  const text = $('calc-text').value;
  if (calcAbort) calcAbort.abort();
  calcAbort = new AbortController();
  try {
    const r = await api('/api/value?methods=all&text=' + encodeURIComponent(text), { signal: calcAbort.signal });
    problem('');
    drawCalc(r);
  } catch (e) {
    if (e.name !== 'AbortError') problem(e.message);
  }
}

function drawCalc(r) {
  const body = $('calc-table').tBodies[0];
  body.replaceChildren();
  for (const res of r.results) {
    const button = el('button', { type: 'button', class: 'link', text: res.title, 'aria-expanded': String(res.method === calcChosen),
      onclick: () => { calcChosen = res.method; drawCalc(r); } });
    const tr = el('tr', { 'data-method': res.method }, el('th', { scope: 'row' }, button), el('td', { class: 'num', text: String(res.total) }));
    if (res.method === calcChosen) tr.className = 'chosen';
    body.append(tr);
  }
  const chosen = r.results.find((x) => x.method === calcChosen);
  const b = $('breakdown');
  b.replaceChildren();
  if (!chosen) return;
  b.append(el('h3', { text: chosen.title + ': ' + chosen.total }));
  if (chosen.words.length === 0) b.append(el('p', { text: 'No letter of this text has a value under this method.' }));
  for (const w of chosen.words) {
    const list = el('ol', { class: 'letters', dir: 'auto' });
    for (const l of w.letters) list.append(el('li', {}, el('span', { class: 'letter', text: l.letter }), el('span', { class: 'num', text: String(l.value) })));
    b.append(el('div', { class: 'word' }, el('p', { dir: 'auto' }, el('strong', { text: w.word }), ' = ' + w.value), list));
  }
}

// ------------------------------------------------------------ reader

let readerLoad = 0;

function readerTexts() {
  fillSelect($('reader-text'), state.texts, $('reader-text').value, (t) => t.name + (t.labelled ? ' (verses)' : ''));
}

async function openReader(params) {
  const name = params.get('name') || $('reader-text').value || (state.texts[0] && state.texts[0].name);
  const method = params.get('method') || $('reader-method').value || (state.methods[0] && state.methods[0].name);
  if (!name) {
    $('reader-status').textContent = 'There are no texts: put text files in the TEXT folder of the Zephran home, or start the server with --texts DIR.';
    return;
  }
  $('reader-text').value = name;
  $('reader-method').value = method;
  const mark = params.has('first') ? { first: +params.get('first'), words: +params.get('words') || 1 } : null;
  const line = params.has('line') ? +params.get('line') : 0;
  const cur = state.reader;
  if (cur && cur.name === name && cur.method === method) {
    applyMark(mark, line);
    return;
  }
  const load = ++readerLoad;
  $('reader-status').textContent = 'Opening ' + name + '…';
  try {
    const r = await api('/api/text?name=' + encodeURIComponent(name) + '&method=' + encodeURIComponent(method));
    if (load !== readerLoad) return;
    drawReader(r);
    applyMark(mark, line);
  } catch (e) {
    if (load === readerLoad) {
      $('reader-status').textContent = '';
      problem(e.message);
    }
  }
}

function drawReader(r) {
  const body = $('reader-body');
  const rtl = r.script === 'hebrew';
  body.setAttribute('dir', rtl ? 'rtl' : 'auto');
  body.lang = r.script === 'hebrew' ? 'he' : r.script === 'greek' ? 'el' : '';
  const frag = document.createDocumentFragment();
  const tokens = [];      // [span, value, first word, words]
  const verseOf = [];     // verse element of each line
  for (const v of r.verses) {
    const p = document.createElement('p');
    p.className = 'verse';
    p.id = 'line-' + v.line;
    // Each verse takes its direction from its own letters (the reference,
    // marked left to right, does not count), whatever the method.
    p.dir = 'auto';
    const ref = document.createElement('span');
    ref.className = 'ref';
    ref.dir = 'ltr';
    ref.textContent = v.ref || String(v.line);
    p.append(ref, ' ');
    for (const t of v.tokens) {
      const s = document.createElement('span');
      s.className = t[3] > 0 ? 'w' : 'w none';
      s.textContent = t[0];
      if (t[3] > 0) s.dataset.v = t[1];
      s.dataset.t = tokens.length;
      tokens.push(t);
      p.append(s, ' ');
    }
    verseOf[v.line] = p;
    frag.append(p);
  }
  body.replaceChildren(frag);
  state.reader = { name: r.name, method: r.method, tokens, spans: body.getElementsByClassName('w'), verseOf, anchor: -1, focus: -1 };
  const shown = r.verses.length < r.lines ? ' (lines ' + (r.from + 1) + '–' + (r.from + r.verses.length) + ' shown)' : '';
  $('reader-status').textContent = r.name + ': ' + r.lines + ' lines' + shown + ', ' + r.words + ' valued words under ' + methodTitle(r.method) + '.';
}

// Marks tokens [a, b] and says their total.
function markTokens(a, b, say) {
  const rd = state.reader;
  if (!rd) return;
  for (const s of document.querySelectorAll('#reader-body .marked')) s.classList.remove('marked');
  if (a < 0) return;
  if (a > b) [a, b] = [b, a];
  let total = 0, words = 0;
  for (let i = a; i <= b; ++i) {
    rd.spans[i].classList.add('marked');
    total += rd.tokens[i][1];
    words += rd.tokens[i][3];
  }
  if (say !== false) $('reader-status').textContent = 'Marked: ' + words + ' valued word' + (words === 1 ? '' : 's') + ', total ' + total + ' under ' + methodTitle(rd.method) + '.';
}

function applyMark(mark, line) {
  const rd = state.reader;
  if (!rd) return;
  if (mark) {
    let a = -1, b = -1;
    for (let i = 0; i < rd.tokens.length; ++i) {
      const t = rd.tokens[i];
      if (t[3] === 0) continue;
      if (t[2] + t[3] > mark.first && t[2] < mark.first + mark.words) {
        if (a < 0) a = i;
        b = i;
      }
    }
    if (a >= 0) {
      rd.anchor = a;
      rd.focus = b;
      markTokens(a, b);
      rd.spans[a].scrollIntoView({ block: 'center' });
      return;
    }
  }
  if (line && rd.verseOf[line]) rd.verseOf[line].scrollIntoView({ block: 'center' });
}

function readerClick(e) {
  const rd = state.reader;
  const s = e.target.closest('.w');
  if (!rd || !s) return;
  const i = +s.dataset.t;
  if (e.shiftKey && rd.anchor >= 0) rd.focus = i;
  else rd.anchor = rd.focus = i;
  markTokens(rd.anchor, rd.focus);
}

function readerKey(e) {
  const rd = state.reader;
  if (!rd || !rd.tokens.length) return;
  const rtl = $('reader-body').getAttribute('dir') === 'rtl';
  let step = 0;
  if (e.key === 'ArrowRight') step = rtl ? -1 : 1;
  else if (e.key === 'ArrowLeft') step = rtl ? 1 : -1;
  else if (e.key === 'Escape') { rd.anchor = rd.focus = -1; markTokens(-1); return; }
  else return;
  e.preventDefault();
  let i = rd.focus < 0 ? 0 : Math.min(rd.tokens.length - 1, Math.max(0, rd.focus + step));
  rd.focus = i;
  if (!e.shiftKey || rd.anchor < 0) rd.anchor = i;
  markTokens(rd.anchor, rd.focus);
  rd.spans[i].scrollIntoView({ block: 'nearest' });
}

function readerSelection() {
  const rd = state.reader;
  const sel = document.getSelection();
  if (!rd || !sel || sel.isCollapsed || $('reader').hidden) return;
  const body = $('reader-body');
  if (!body.contains(sel.anchorNode) || !body.contains(sel.focusNode)) return;
  // Only the verses the selection runs through are looked at.
  const range = sel.getRangeAt(0);
  const verseAt = (node) => (node.nodeType === 1 ? node : node.parentElement).closest('.verse');
  const from = verseAt(range.startContainer), to = verseAt(range.endContainer);
  if (!from || !to) return;
  let total = 0, words = 0, n = 0;
  for (let v = from; v; v = v.nextElementSibling) {
    for (const s of v.getElementsByClassName('w')) {
      if (!range.intersectsNode(s)) continue;
      const t = rd.tokens[+s.dataset.t];
      total += t[1];
      words += t[3];
      ++n;
    }
    if (v === to) break;
  }
  if (n) $('reader-status').textContent = 'Selected: ' + words + ' valued word' + (words === 1 ? '' : 's') + ', total ' + total + ' under ' + methodTitle(rd.method) + '.';
}

// ------------------------------------------------------------ search

function searchQuery(page, size) {
  const methods = [...document.querySelectorAll('#search-methods input:checked')].map((i) => i.value);
  const v = valueParams($('search-value').value);
  if (!methods.length) throw new Error('Choose at least one method to search under.');
  if (!v) throw new Error('Give a value (2701) or a range (100-200) of whole numbers.');
  const q = new URLSearchParams({ name: $('search-text').value, methods: methods.join(','), scope: $('search-scope').value, page: String(page), size: String(size) });
  for (const [k, x] of Object.entries(v)) q.set(k, x);
  return q;
}

async function runSearch(page) {
  let q;
  try {
    q = searchQuery(page, 50);
  } catch (e) {
    problem(e.message);
    return;
  }
  $('search-status').textContent = 'Searching…';
  try {
    const r = await api('/api/search?' + q);
    problem('');
    state.search = { query: q, result: r };
    drawSearch(r);
  } catch (e) {
    $('search-status').textContent = '';
    problem(e.message);
  }
}

function readerLink(h) {
  return '#reader?' + new URLSearchParams({ name: h.file, method: h.method, line: String(h.line), first: String(h.first), words: String(h.words) });
}

function drawSearch(r) {
  const body = $('search-table').tBodies[0];
  body.replaceChildren();
  for (const h of r.hits) {
    const ref = h.ref === h.end_ref ? h.ref : h.ref + ' – ' + h.end_ref;
    body.append(el('tr', {},
      el('td', {}, el('a', { href: readerLink(h), text: ref })),
      el('td', { text: methodTitle(h.method) }),
      el('td', { class: 'num', text: String(h.value) }),
      el('td', { class: 'num', text: String(h.words) }),
      el('td', { class: 'phrase', dir: 'auto', text: h.phrase })));
  }
  $('search-table').hidden = r.hits.length === 0;
  $('search-pager').hidden = r.total === 0;
  const shown = r.hits.length ? (r.page * r.size + 1) + '–' + (r.page * r.size + r.hits.length) : 'none';
  $('search-status').textContent = r.total + ' hit' + (r.total === 1 ? '' : 's') + ' in ' + r.name + (r.total ? ', showing ' + shown : '') + '.';
  $('search-page').textContent = 'Page ' + (r.page + 1) + ' of ' + Math.max(1, r.pages);
  $('search-prev').disabled = r.page === 0;
  $('search-next').disabled = r.page + 1 >= r.pages;
}

async function exportHits(kind) {
  if (!state.search) return;
  const q = new URLSearchParams(state.search.query);
  const all = [];
  const most = 20;  // pages of 500: at most 10000 hits
  try {
    for (let page = 0; page < most; ++page) {
      q.set('page', String(page));
      q.set('size', '500');
      const r = await api('/api/search?' + q);
      all.push(...r.hits);
      if (page + 1 >= r.pages) break;
    }
  } catch (e) {
    problem(e.message);
    return;
  }
  const fields = ['file', 'line', 'word', 'words', 'value', 'method', 'ref', 'end_ref', 'phrase'];
  let data, type;
  if (kind === 'csv') {
    const field = (x) => { const s = String(x); return /[",\n\r]/.test(s) ? '"' + s.replace(/"/g, '""') + '"' : s; };
    data = fields.join(',') + '\n' + all.map((h) => fields.map((f) => field(h[f])).join(',')).join('\n') + '\n';
    type = 'text/csv';
  } else {
    data = JSON.stringify(all.map((h) => Object.fromEntries(fields.map((f) => [f, h[f]]))), null, 1) + '\n';
    type = 'application/json';
  }
  const a = el('a', { href: URL.createObjectURL(new Blob([data], { type })), download: 'hits.' + kind });
  document.body.append(a);
  a.click();
  a.remove();
}

// ------------------------------------------------------------ significance

async function startSignificance(e) {
  e.preventDefault();
  const v = valueParams($('sig-value').value);
  if (!v) {
    problem('Give a value (2701) or a range (100-200) of whole numbers.');
    return;
  }
  const copies = $('sig-copies').value.trim(), seed = $('sig-seed').value.trim();
  if (!/^\d+$/.test(copies) || !/^\d+$/.test(seed)) {
    problem('The copies and the seed are whole numbers.');
    return;
  }
  const body = { name: $('sig-text').value, method: $('sig-method').value, scope: $('sig-scope').value, model: $('sig-model').value, copies: +copies, seed: +seed, ...v };
  try {
    const r = await api('/api/significance', { method: 'POST', headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body) });
    problem('');
    state.job = r.id;
    state.jobCopies = body.copies;
    $('sig-cancel').disabled = false;
    $('sig-start').disabled = true;
    $('sig-plot').replaceChildren();
    $('sig-table').hidden = true;
    pollJob(r.id);
  } catch (err) {
    problem(err.message);
  }
}

async function pollJob(id) {
  if (state.job !== id) return;
  let r;
  try {
    r = await api('/api/jobs/' + id);
  } catch (e) {
    problem(e.message);
    endJob();
    return;
  }
  const p = r.progress;
  $('sig-progress').max = Math.max(1, p.total);
  $('sig-progress').value = p.done;
  const share = p.total ? Math.floor((100 * p.done) / p.total) : 0;
  $('sig-status').textContent = r.state === 'running' ? share + '% of ' + state.jobCopies + ' copies' : r.state === 'done' ? 'Done: ' + state.jobCopies + ' copies.' : r.state === 'cancelled' ? 'Cancelled.' : 'Failed.';
  if (r.state === 'running') {
    setTimeout(() => pollJob(id), 250);
    return;
  }
  if (r.state === 'failed') problem(r.error);
  if (r.state === 'done') drawSignificance(r.result);
  endJob();
}

function endJob() {
  state.job = null;
  $('sig-cancel').disabled = true;
  $('sig-start').disabled = false;
}

async function cancelJob() {
  const id = state.job;
  if (!id) return;
  try {
    await api('/api/jobs/' + id, { method: 'DELETE' });
  } catch (e) {
    problem(e.message);
  }
}

const SVG = 'http://www.w3.org/2000/svg';
function svg(tag, attrs, text) {
  const e = document.createElementNS(SVG, tag);
  for (const [k, v] of Object.entries(attrs)) e.setAttribute(k, v);
  if (text !== undefined) e.textContent = text;
  return e;
}

// A histogram of the copies' hits, the text's own count marked.
function drawSignificance(res) {
  const W = 600, H = 260, L = 40, B = 40, T = 20, R = 10;
  const counts = res.copies;
  const lo = Math.min(res.observed, ...counts), hi = Math.max(res.observed, ...counts);
  const bins = Math.min(40, hi - lo + 1);
  const width = (hi - lo + 1) / bins;
  const h = new Array(bins).fill(0);
  for (const c of counts) h[Math.min(bins - 1, Math.floor((c - lo) / width))]++;
  const top = Math.max(1, ...h);
  const x = (v) => L + ((v - lo) / (hi - lo + 1)) * (W - L - R);
  const y = (n) => H - B - (n / top) * (H - B - T);
  const plot = svg('svg', { viewBox: `0 0 ${W} ${H}`, role: 'img', 'aria-labelledby': 'sig-plot-title', class: 'plot' });
  plot.append(svg('title', { id: 'sig-plot-title' }, `Hits in ${counts.length} shuffled copies; the text has ${res.observed} (p = ${res.p.toFixed(4)})`));
  plot.append(svg('desc', {}, 'A histogram of the hits in each shuffled copy, a red line at the text\'s own count.'));
  plot.append(svg('line', { x1: L, y1: H - B, x2: W - R, y2: H - B, class: 'axis' }));
  plot.append(svg('line', { x1: L, y1: T, x2: L, y2: H - B, class: 'axis' }));
  for (let i = 0; i < bins; ++i) {
    const x0 = x(lo + i * width), x1 = x(lo + (i + 1) * width);
    plot.append(svg('rect', { x: x0 + 0.5, y: y(h[i]), width: Math.max(1, x1 - x0 - 1), height: H - B - y(h[i]), class: 'bar' }));
  }
  const ox = x(res.observed + 0.5);
  plot.append(svg('line', { x1: ox, y1: T - 10, x2: ox, y2: H - B, class: 'observed' }));
  plot.append(svg('text', { x: Math.min(ox + 4, W - 120), y: T, class: 'label' }, `text: ${res.observed}`));
  plot.append(svg('text', { x: L, y: H - B + 16, class: 'label' }, String(lo)));
  plot.append(svg('text', { x: W - R, y: H - B + 16, class: 'label', 'text-anchor': 'end' }, String(hi)));
  plot.append(svg('text', { x: (L + W) / 2, y: H - 6, class: 'label', 'text-anchor': 'middle' }, 'hits in a copy'));
  plot.append(svg('text', { x: 4, y: T + 10, class: 'label' }, String(top)));
  $('sig-plot').replaceChildren(plot, el('p', { text: `The text has ${res.observed} hit${res.observed === 1 ? '' : 's'}; p = ${res.p.toFixed(4)} over ${counts.length} copies.` }));
  const body = $('sig-table').tBodies[0];
  body.replaceChildren(...res.rows.map((r) => el('tr', {},
    el('td', { class: 'num', text: String(r.value) }), el('td', { class: 'num', text: String(r.hits) }),
    el('td', { class: 'num', text: r.mean.toFixed(2) }), el('td', { class: 'num', text: r.sd.toFixed(2) }),
    el('td', { class: 'num', text: r.p.toFixed(4) }),
    el('td', { class: 'num', text: r.fit === 'few-copies' || r.fit === 'no-variance' ? '–' : r.p_fit.toPrecision(3) + ' (' + r.fit + ')' }),
    el('td', { class: 'num', text: r.p_adjusted.toPrecision(3) + (r.passes ? ' *' : '') }))));
  $('sig-table').hidden = false;
}

// ------------------------------------------------------------ start

async function start() {
  $('calc-text').addEventListener('input', calcChanged);
  for (const r of document.querySelectorAll('input[name=kbd]')) r.addEventListener('change', () => drawKeyboard(r.value));
  $('reader-body').addEventListener('click', readerClick);
  $('reader-body').addEventListener('keydown', readerKey);
  document.addEventListener('selectionchange', readerSelection);
  $('reader-under').addEventListener('change', (e) => $('reader-body').classList.toggle('under', e.target.checked));
  $('reader-text').addEventListener('change', () => { location.hash = '#reader?' + new URLSearchParams({ name: $('reader-text').value, method: $('reader-method').value }); });
  $('reader-method').addEventListener('change', () => { location.hash = '#reader?' + new URLSearchParams({ name: $('reader-text').value, method: $('reader-method').value }); });
  $('search-form').addEventListener('submit', (e) => { e.preventDefault(); runSearch(0); });
  $('search-prev').addEventListener('click', () => state.search && runSearch(state.search.result.page - 1));
  $('search-next').addEventListener('click', () => state.search && runSearch(state.search.result.page + 1));
  $('export-csv').addEventListener('click', () => exportHits('csv'));
  $('export-json').addEventListener('click', () => exportHits('json'));
  $('sig-form').addEventListener('submit', startSignificance);
  $('sig-cancel').addEventListener('click', cancelJob);
  window.addEventListener('hashchange', show);
  try {
    const [m, t] = await Promise.all([api('/api/methods'), api('/api/texts')]);
    state.methods = m.methods;
    state.texts = t.texts.filter((x) => !x.error);
  } catch (e) {
    problem(e.message);
  }
  readerTexts();
  fillSelect($('reader-method'), state.methods, '', (x) => x.title);
  fillSelect($('search-text'), state.texts, '', (x) => x.name);
  fillSelect($('sig-text'), state.texts, '', (x) => x.name);
  fillSelect($('sig-method'), state.methods, '', (x) => x.title);
  $('search-methods').replaceChildren(...state.methods.map((x, i) =>
    el('label', {}, Object.assign(el('input', { type: 'checkbox', value: x.name }), { checked: i === 0 }), ' ' + x.title)));
  document.body.dataset.ready = '1';
  show();
  calculate();
}

document.addEventListener('DOMContentLoaded', start);
