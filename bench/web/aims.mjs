// The browser build's aims, measured in headless Chromium against a real
// snapopen-server on loopback: the download size, the first frame with a warm cache,
// the frame rate while a lock plays, and how many frames a click takes to start the dial.
// Run: node bench/web/aims.mjs (after scripts/build-web and a release build; tests/web
// holds the browser driver: npm ci there first).
import { gzipSync } from 'node:zlib';
import { readFileSync, existsSync } from 'node:fs';
import path from 'node:path';
import * as h from '../../tests/web/lib/harness.mjs';

const rounds = Number(process.env.ROUNDS ?? 5);
const gzipped = (name) => {
  const file = path.join(h.webRoot, name);
  return existsSync(`${file}.gz`) ? readFileSync(`${file}.gz`).length : gzipSync(readFileSync(file)).length;
};
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const download = gzipped('snapopen.wasm') + gzipped('snapopen.data');
console.log(`download: .wasm + .data ${(download / 1e6).toFixed(2)} MB gzipped (aim <= 2.5 MB); with .js ${((download + gzipped('snapopen.js')) / 1e6).toFixed(2)} MB`);

const dir = h.tempDir('bench');
const server = await new h.Server(`${dir}/server.db`).start();
const browser = await h.launch(`${dir}/profile`);
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 540, height: 960 });
  // The first frame is the first time the game tells the page its state.
  await page.evaluateOnNewDocument(() => {
    const look = () => {
      if (window.Module?.gameState) window.firstFrameAt = performance.now();
      else requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
  const url = `${server.url}/?page-probe=Collect+Day+1`;
  const firstFrames = [];
  for (let i = 0; i <= rounds; ++i) {
    await page.goto(url);
    await page.waitForFunction('window.firstFrameAt', { timeout: 30000 });
    if (i > 0) firstFrames.push(await page.evaluate(() => window.firstFrameAt));  // the first load fills the cache
  }
  console.log(`first frame after navigation, warm cache: median ${median(firstFrames).toFixed(0)} ms of ${rounds} (aim <= 500 ms)`);

  // Frames while the tutorial lock plays, then the frames from a click to the dial running.
  await h.waitFor(page, '(s) => s.lockShown', 'the tutorial lock');
  const clickFrames = [];
  const rates = [];
  for (let i = 0; i < rounds; ++i) {
    await h.waitFor(page, '(s) => s.lockShown && !s.playing', 'the lock waiting');
    await new Promise((r) => setTimeout(r, 300));
    const result = await page.evaluate(() => new Promise((resolve) => {
      const canvas = Module.canvas;
      const box = canvas.getBoundingClientRect();
      const at = { clientX: box.left + box.width / 2, clientY: box.top + box.height * 0.55, bubbles: true, button: 0 };
      const from = Module.gameState.frame;
      canvas.dispatchEvent(new MouseEvent('mousedown', at));
      canvas.dispatchEvent(new MouseEvent('mouseup', at));
      const watch = () => {
        const s = Module.gameState;
        if (s.playing) {
          const started = { frames: s.frame - from, frame: s.frame, at: performance.now() };
          const count = () => {
            if (performance.now() - started.at < 1000) return requestAnimationFrame(count);
            resolve({ frames: started.frames, fps: (Module.gameState.frame - started.frame) * 1000 / (performance.now() - started.at) });
          };
          requestAnimationFrame(count);
        } else requestAnimationFrame(watch);
      };
      requestAnimationFrame(watch);
    }));
    clickFrames.push(result.frames);
    rates.push(result.fps);
  }
  console.log(`click to the dial running: median ${median(clickFrames)} frame(s) of ${rounds} (the click is read at the next frame; aim: within one)`);
  console.log(`frame rate while a lock plays: median ${median(rates).toFixed(1)} fps (aim 60)`);
} finally {
  await browser.close();
  await server.stop();
  h.cleanup(dir);
}
