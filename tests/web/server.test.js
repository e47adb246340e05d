// zephran serve as a program, asked by a plain HTTP client: what it says on
// start, --listen, a clean end on Ctrl-C, and the requests a page of another
// site could make.
'use strict';

const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const http = require('node:http');
const { startServer, stopServer } = require('./support.js');

let home;

before(() => {
  home = fs.mkdtempSync(path.join(os.tmpdir(), 'zepserve-'));
  fs.mkdirSync(path.join(home, 'TEXT'));
  fs.writeFileSync(path.join(home, 'TEXT', 'small.txt'), 'X 1:1\ta b c\nX 1:2\tc a\n');
});

after(() => fs.rmSync(home, { recursive: true, force: true }));

function request(url, { method = 'GET', headers = {}, body } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request(url, { method, headers }, (res) => {
      let data = '';
      res.setEncoding('utf8');
      res.on('data', (d) => { data += d; });
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: data }));
    });
    req.on('error', reject);
    if (body !== undefined) req.write(body);
    req.end();
  });
}

test('it says its address and texts, and Ctrl-C ends it cleanly', async () => {
  const server = await startServer(home);
  assert.match(server.url, /^http:\/\/127\.0\.0\.1:\d+\/$/);
  const r = await request(server.url + 'api/texts');
  assert.equal(r.status, 200);
  // The home's one file (and the Bibles zephran text makes, where it can).
  assert.deepEqual(JSON.parse(r.body).texts.filter((t) => !t.made).map((t) => t.name), ['small.txt']);
  const end = await stopServer(server);
  assert.deepEqual(end, { code: 0, signal: null });
  assert.match(server.output(), /texts of .*TEXT\n/);
  assert.match(server.output(), /zephran serve: ended\n$/);
});

test('--listen says that others may reach it, and answers to that address', async () => {
  const server = await startServer(home, ['--listen', '127.0.0.2']);
  try {
    assert.match(server.url, /^http:\/\/127\.0\.0\.2:\d+\/$/);
    assert.match(server.output(), /listening on 127\.0\.0\.2: other machines that reach it can use the server/);
    assert.equal((await request(server.url + 'api/methods')).status, 200);
  } finally {
    await stopServer(server);
  }
});

test('--open starts the browser on the page, without a shell', async () => {
  // A stand-in xdg-open first on the PATH notes what it was given.
  const bin = fs.mkdtempSync(path.join(os.tmpdir(), 'zepopen-'));
  const noted = path.join(bin, 'opened');
  fs.writeFileSync(path.join(bin, 'xdg-open'), `#!/bin/sh\nprintf '%s\\n' "$@" > ${noted}\n`, { mode: 0o755 });
  const saved = process.env.PATH;
  process.env.PATH = bin + ':' + saved;
  let server;
  try {
    server = await startServer(home, ['--open']);
  } finally {
    process.env.PATH = saved;
  }
  try {
    for (let i = 0; i < 200 && !fs.existsSync(noted); ++i) await new Promise((r) => setTimeout(r, 10));
    assert.equal(fs.readFileSync(noted, 'utf8'), server.url + '\n');
  } finally {
    await stopServer(server);
    fs.rmSync(bin, { recursive: true, force: true });
  }
});

test('a page of another site gets nothing and changes nothing', async () => {
  const server = await startServer(home);
  try {
    const port = new URL(server.url).port;
    const api = server.url + 'api/';
    // DNS rebinding: the attacker's name resolves here, the Host is theirs.
    const rebound = await request(api + 'text?name=small.txt', { headers: { Host: 'attacker.example:' + port } });
    assert.equal(rebound.status, 421);
    assert.doesNotMatch(rebound.body, /a b c/);
    // A form or fetch from another site.
    const job = JSON.stringify({ name: 'small.txt', method: 'english-ordinal', value: '3', copies: 5 });
    const posted = await request(api + 'significance', {
      method: 'POST', body: job,
      headers: { 'Content-Type': 'application/json', Origin: 'http://attacker.example' },
    });
    assert.equal(posted.status, 403);
    assert.match(JSON.parse(posted.body).error, /another site/);
    const plain = await request(api + 'significance', { method: 'POST', body: job, headers: { 'Content-Type': 'text/plain' } });
    assert.equal(plain.status, 415);
    // No answer may be read by another site's script.
    const methods = await request(api + 'methods', { headers: { Origin: 'http://attacker.example' } });
    assert.equal(methods.headers['access-control-allow-origin'], undefined);
    // Traversal and oversized requests, answered in words; it goes on serving.
    for (const [p, status] of [['text?name=' + encodeURIComponent('../../etc/passwd'), 404],
                               ['text?name=' + encodeURIComponent('/etc/passwd'), 404],
                               ['value?methods=all&text=' + 'a'.repeat(5000), 413]]) {
      const r = await request(api + p);
      assert.equal(r.status, status, p);
      assert.ok(JSON.parse(r.body).error.length > 0);
      assert.doesNotMatch(r.body, /root:/);
    }
    const big = await request(api + 'significance', { method: 'POST', body: ' '.repeat(100000), headers: { 'Content-Type': 'application/json', 'Content-Length': '100000' } });
    assert.equal(big.status, 413);
    assert.equal((await request(api + 'methods')).status, 200);
  } finally {
    await stopServer(server);
  }
});
