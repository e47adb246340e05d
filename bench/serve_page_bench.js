// The server's page in Debian's chromium: the reader opening Genesis (1,533
// verses, pointed Hebrew) from the moment it is asked for to the moment its
// last verse is drawn and painted. Each run asks under another method, so
// the page never reuses what it drew; the server has valued Genesis under
// each once before (a first opening also values it). Prints tab-separated
// rows for bench/run.sh: name, figure (the median), unit.
//   node bench/serve_page_bench.js TEXTS_DIR
'use strict';

const { startServer, stopServer, launchBrowser } = require('../tests/web/support.js');

const methods = ['hebrew-standard', 'hebrew-great', 'hebrew-ordinal', 'hebrew-reduced', 'atbash'];

async function main() {
  const dir = process.argv[2];
  const server = await startServer('/nonexistent', ['--texts', dir]);
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage({ viewport: { width: 1200, height: 900 } });
    await page.goto(server.url + '#calc');
    await page.waitForSelector('body[data-ready="1"]');
    const open = (method) => page.evaluate(async (m) => {
      const t = performance.now();
      location.hash = '#reader?' + new URLSearchParams({ name: 'genesis.txt', method: m });
      await new Promise((resolve) => {
        const look = () => (document.getElementById('line-1533')
          ? requestAnimationFrame(() => setTimeout(resolve, 0)) : setTimeout(look, 1));
        look();
      });
      const ms = performance.now() - t;
      document.getElementById('reader-body').replaceChildren();
      return ms;
    }, method);
    const cold = [], warm = [];
    for (const m of methods) cold.push(await open(m));
    for (let round = 0; round < 3; ++round) {
      for (const m of methods) {
        await page.evaluate(() => { location.hash = '#calc'; });
        warm.push(await open(m));
      }
    }
    const median = (a) => [...a].sort((x, y) => x - y)[Math.floor(a.length / 2)];
    console.log('serve_page/reader_genesis_first\t' + median(cold).toFixed(1) + '\tms');
    console.log('serve_page/reader_genesis\t' + median(warm).toFixed(1) + '\tms');
    console.log('#note\tthe reader opened Genesis in ' + Math.min(...warm).toFixed(1) + ' ms at best (target 300 ms), ' +
      Math.min(...cold).toFixed(1) + ' ms at best when the server valued it first');
  } finally {
    await browser.close();
    await stopServer(server);
  }
}

main().catch((e) => { console.error(e.message); process.exit(1); });
