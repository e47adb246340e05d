// The page of zephran serve in a real browser (Debian's chromium, headless),
// over Genesis as the texts give it: the calculator, the reader, the search
// with its pages, links and export, the significance plot, the keyboard
// alone, a phone's width and errors in words.
'use strict';

const { test, before, after, beforeEach, afterEach } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { makeHome, startServer, stopServer, launchBrowser } = require('./support.js');

const GEN_1_1 = 'בְּרֵאשִׁית בָּרָא אֱלֹהִים אֵת הַשָּׁמַיִם וְאֵת הָאָרֶץ';

let home, server, browser, page;

before(async () => {
  home = makeHome({ 'genesis.txt': ['Gen'] });
  server = await startServer(home);
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  await stopServer(server);
  if (home) fs.rmSync(home, { recursive: true, force: true });
});

beforeEach(async () => {
  page = await browser.newPage({ viewport: { width: 1000, height: 800 }, acceptDownloads: true });
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(e.message));
});

afterEach(async () => {
  const errors = page.errors;
  await page.close();
  assert.deepEqual(errors, [], 'the page threw');
});

async function open(view) {
  await page.goto(server.url + '#' + view);
  await page.waitForSelector('body[data-ready="1"]');
}

const total = (method) => page.locator(`#calc-table tr[data-method="${method}"] td`);

test('typing Genesis 1:1 shows its totals, and a method its letters', async () => {
  await open('calc');
  await page.locator('#calc-text').focus();
  await page.keyboard.insertText(GEN_1_1);
  await assert.doesNotReject(total('hebrew-standard').filter({ hasText: /^2701$/ }).waitFor());
  assert.equal(await total('hebrew-great').textContent(), '4631');
  await page.getByRole('button', { name: 'Hebrew Great' }).click();
  await page.locator('#breakdown h3', { hasText: 'Hebrew Great: 4631' }).waitFor();
  // הארץ under Hebrew Great: he 5, alef 1, resh 200, final tsadi 900.
  const last = page.locator('#breakdown .word').last();
  assert.match(await last.locator('p').textContent(), /= 1106$/);
  assert.deepEqual(await last.locator('li .num').allTextContents(), ['5', '1', '200', '900']);
});

test('the on-screen keyboard is used with the keyboard alone', async () => {
  await open('calc');
  // To the Hebrew keyboard's choice, and choose it, by keys only.
  await page.locator('input[name=kbd][value=""]').focus();
  await page.keyboard.press('ArrowRight');
  await page.locator('#keyboard .key').first().waitFor();
  // Tab to alef and press it, then to bet.
  await page.locator('#keyboard .key[aria-label="א"]').focus();
  await page.keyboard.press('Enter');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Enter');
  assert.equal(await page.locator('#calc-text').inputValue(), 'אב');
  await total('hebrew-standard').filter({ hasText: /^3$/ }).waitFor();
});

test('a search for 2701 over Genesis links Gen 1:1 into the reader with its seven words marked', async () => {
  await open('search');
  await page.locator('#search-value').fill('2701');
  await page.getByRole('button', { name: 'Search' }).click();
  const link = page.locator('#search-table a', { hasText: /^Gen 1:1$/ });
  await link.waitFor();
  const row = page.locator('#search-table tbody tr').first();
  assert.equal(await row.locator('td').nth(2).textContent(), '2701');
  assert.equal(await row.locator('td').nth(3).textContent(), '7');
  await link.click();
  await page.locator('#reader').waitFor({ state: 'visible' });
  await page.locator('#reader-body .w.marked').nth(6).waitFor();
  assert.equal(await page.locator('#reader-body .w.marked').count(), 7);
  const marked = await page.locator('#reader-body .w.marked').allTextContents();
  assert.deepEqual(await page.locator('#line-1 .w').allTextContents(), marked);
  assert.match(await page.locator('#reader-status').textContent(), /7 valued words, total 2701/);
});

test('a search and its hit are reached with the keys alone', async () => {
  await open('search');
  await page.locator('#search-value').focus();
  await page.keyboard.type('2701');
  await page.keyboard.press('Enter');
  const link = page.locator('#search-table a').first();
  await link.waitFor();
  // Tab from the last control before the table to the first hit's link.
  await page.locator('#export-json').focus();
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.textContent), 'Gen 1:1');
  await page.keyboard.press('Enter');
  await page.locator('#reader-body .w.marked').nth(6).waitFor();
  // The reader takes the keys: Escape lets the marked words go.
  await page.locator('#reader-body').focus();
  await page.keyboard.press('Escape');
  assert.equal(await page.locator('#reader-body .w.marked').count(), 0);
});

test('the reader draws a Hebrew verse right to left, with its reference and values', async () => {
  await open('reader?name=genesis.txt&method=hebrew-standard');
  const first = page.locator('#line-1 .w').nth(0), second = page.locator('#line-1 .w').nth(1);
  await first.waitFor();
  assert.equal(await page.locator('#reader-body').evaluate((e) => getComputedStyle(e).direction), 'rtl');
  const a = await first.boundingBox(), b = await second.boundingBox();
  assert.ok(a.x > b.x, 'the first word stands right of the second');
  const ref = await page.locator('#line-1 .ref').boundingBox();
  assert.ok(ref.x > a.x, 'the reference stands at the verse\'s start, on the right');
  assert.equal(await page.locator('#line-1 .ref').textContent(), 'Gen 1:1');
  assert.equal(await first.getAttribute('data-v'), '913');
  // A run of words: the first, shift-click on the third: 913 + 203 + 86.
  await first.click();
  await page.locator('#line-1 .w').nth(2).click({ modifiers: ['Shift'] });
  assert.match(await page.locator('#reader-status').textContent(), /3 valued words, total 1202/);
  // The same with the keys: from the first word, Shift and the arrow
  // towards the next word (left in a right-to-left text).
  await first.click();
  await page.keyboard.press('Shift+ArrowLeft');
  assert.match(await page.locator('#reader-status').textContent(), /2 valued words, total 1116/);
});

test('a range search comes a page at a time', async () => {
  await open('search');
  await page.locator('#search-value').fill('100-110');
  await page.locator('#search-scope').selectOption('verse');
  await page.getByRole('button', { name: 'Search' }).click();
  await page.locator('#search-page', { hasText: /^Page 1 of \d+$/ }).waitFor();
  const pages = +(/of (\d+)/.exec(await page.locator('#search-page').textContent())[1]);
  assert.ok(pages > 2, 'more than two pages');
  assert.equal(await page.locator('#search-table tbody tr').count(), 50);
  assert.ok(await page.locator('#search-prev').isDisabled());
  const firstRow = await page.locator('#search-table tbody tr').first().textContent();
  await page.locator('#search-next').click();
  await page.locator('#search-page', { hasText: `Page 2 of ${pages}` }).waitFor();
  assert.notEqual(await page.locator('#search-table tbody tr').first().textContent(), firstRow);
  const values = (await page.locator('#search-table tbody tr td:nth-child(3)').allTextContents()).map(Number);
  assert.ok(values.every((v) => v >= 100 && v <= 110));
  assert.deepEqual(values, [...values].sort((x, y) => x - y), 'by value');
  await page.locator('#search-prev').click();
  await page.locator('#search-page', { hasText: `Page 1 of ${pages}` }).waitFor();
});

test('the hits export as CSV and JSON', async () => {
  await open('search');
  await page.locator('#search-value').fill('2701');
  await page.getByRole('button', { name: 'Search' }).click();
  await page.locator('#search-status', { hasText: /hits? in genesis.txt/ }).waitFor();
  const count = +(/^(\d+) hit/.exec(await page.locator('#search-status').textContent())[1]);
  for (const kind of ['csv', 'json']) {
    const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#export-' + kind).click()]);
    const text = fs.readFileSync(await download.path(), 'utf8');
    if (kind === 'csv') {
      const lines = text.trimEnd().split('\n');
      assert.equal(lines[0], 'file,line,word,words,value,method,ref,end_ref,phrase');
      assert.equal(lines.length, count + 1);
      assert.match(lines[1], /^genesis.txt,1,1,7,2701,hebrew-standard,Gen 1:1,Gen 1:1,/);
    } else {
      const hits = JSON.parse(text);
      assert.equal(hits.length, count);
      assert.equal(hits[0].ref, 'Gen 1:1');
      assert.equal(hits[0].phrase, 'בראשית ברא אלהים את השמים ואת הארץ');
    }
  }
});

test('the significance check shows its progress, its plot and its p-values', async () => {
  await open('significance');
  await page.locator('#sig-value').fill('2701');
  await page.locator('#sig-copies').fill('20');
  await page.getByRole('button', { name: 'Start' }).click();
  await page.locator('#sig-status', { hasText: 'Done: 20 copies.' }).waitFor({ timeout: 60000 });
  assert.equal(await page.locator('#sig-progress').evaluate((e) => e.value === e.max), true);
  const plot = page.locator('#sig-plot svg.plot');
  await plot.waitFor();
  assert.ok(await plot.locator('rect.bar').count() > 0);
  assert.equal(await plot.locator('line.observed').count(), 1);
  assert.match(await plot.locator('title').textContent(), /Hits in 20 shuffled copies; the text has 75/);
  const row = page.locator('#sig-table tbody tr');
  assert.equal(await row.count(), 1);
  assert.equal(await row.locator('td').nth(1).textContent(), '75');
});

test('errors are said in words', async () => {
  await open('search');
  await page.locator('#search-value').fill('12-x');
  await page.getByRole('button', { name: 'Search' }).click();
  assert.match(await page.locator('#problem').textContent(), /Give a value \(2701\) or a range/);
  await open('reader?name=no-such.txt');
  await page.locator('#problem', { hasText: 'there is no text named "no-such.txt"' }).waitFor();
  await open('search');
  await page.locator('#search-value').fill('1-200000');
  await page.getByRole('button', { name: 'Search' }).click();
  await page.locator('#problem', { hasText: 'a range holds at most 100000 values' }).waitFor();
});

test('at 360 pixels wide nothing runs off the page', async () => {
  await page.setViewportSize({ width: 360, height: 740 });
  for (const view of ['calc', 'reader?name=genesis.txt', 'search', 'significance']) {
    await open(view);
    if (view === 'search') {
      await page.locator('#search-value').fill('2701');
      await page.getByRole('button', { name: 'Search' }).click();
      await page.locator('#search-table a').first().waitFor();
    }
    if (view.startsWith('reader')) await page.locator('#line-1').waitFor();
    if (view === 'calc') {
      await page.locator('input[name=kbd][value=hebrew]').check();
      await page.locator('#calc-text').fill(GEN_1_1);
      await total('hebrew-standard').filter({ hasText: /^2701$/ }).waitFor();
    }
    const width = await page.evaluate(() => document.documentElement.scrollWidth);
    assert.ok(width <= 360, `${view} is ${width} pixels wide`);
  }
});
