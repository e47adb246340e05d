// What the browser tests and the page benchmark share: a Zephran home with
// real texts, zephran serve started on a free port, and Debian's chromium
// driven by playwright-core (no browser of its own is ever downloaded).
'use strict';

const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');

const binaryDir = process.env.ZEPHRAN_BINARY_DIR || path.join(__dirname, '..', '..', 'build');
const zephran = process.env.ZEPHRAN || path.join(binaryDir, 'bin', 'zephran');
const makeBibleText = process.env.MAKE_BIBLE_TEXT || path.join(binaryDir, 'bin', 'make_bible_text');

function which(name) {
  for (const dir of (process.env.PATH || '').split(':')) {
    const p = path.join(dir, name);
    try {
      fs.accessSync(p, fs.constants.X_OK);
      return p;
    } catch (e) { /* not here */ }
  }
  return null;
}

function chromiumPath() {
  return process.env.CHROMIUM || which('chromium');
}

// Books of the Bible as labelled texts ("Gen 1:1<TAB>...") in home/TEXT.
function makeHome(books) {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'zepweb-'));
  fs.mkdirSync(path.join(home, 'TEXT'));
  for (const [file, names] of Object.entries(books)) {
    let text = '';
    for (const book of names) {
      const lines = execFileSync(makeBibleText, ['-r', book], { encoding: 'utf8', maxBuffer: 64 << 20 });
      text += lines.replace(/^(\S+ \d+:\d+) /gm, '$1\t');
    }
    fs.writeFileSync(path.join(home, 'TEXT', file), text);
  }
  return home;
}

// Starts zephran serve; resolves to { url, child } once it has said its address.
function startServer(home, extra = []) {
  return new Promise((resolve, reject) => {
    const child = spawn(zephran, ['serve', '--home', home, '--port', '0', ...extra], { stdio: ['ignore', 'pipe', 'pipe'] });
    let out = '', err = '';
    const timer = setTimeout(() => reject(new Error('zephran serve said no address: ' + out + err)), 10000);
    child.stdout.on('data', (d) => {
      out += d;
      const m = /zephran serve: (http:\/\/[^\s]+\/)/.exec(out);
      if (m) {
        clearTimeout(timer);
        resolve({ url: m[1], child, output: () => out });
      }
    });
    child.stderr.on('data', (d) => { err += d; });
    child.on('exit', (code) => {
      clearTimeout(timer);
      reject(new Error('zephran serve ended with ' + code + ': ' + err));
    });
  });
}

async function stopServer(server) {
  if (!server || server.child.exitCode !== null) return null;
  const ended = new Promise((resolve) => server.child.on('exit', (code, signal) => resolve({ code, signal })));
  server.child.kill('SIGINT');
  return ended;
}

async function launchBrowser() {
  const { chromium } = require('playwright-core');
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args: ['--no-sandbox', '--disable-gpu'] });
}

module.exports = { makeHome, startServer, stopServer, launchBrowser, chromiumPath, makeBibleText, zephran };
