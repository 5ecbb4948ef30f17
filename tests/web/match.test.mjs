// One quick match with a browser player and two native headless players against one
// server. Each loss follows the sight of the one before, so the order is the script's
// however fast each process runs: the silent player never taps and is out at its first
// goal; the browser player, once it sees that, clicks one goal and then off it; the
// native autoplayer taps wrong once two players are out on its screen. All three
// screens must see the same players go out at the same placings.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { openSync, readFileSync, writeFileSync } from 'node:fs';
import * as h from './lib/harness.mjs';

const dir = h.tempDir('match');
const server = await new h.Server(`${dir}/server.db`).start();
const browser = await h.launch(`${dir}/profile`);
const natives = [];
after(async () => {
  for (const native of natives) if (native.process.exitCode === null) native.process.kill('SIGTERM');
  await browser.close();
  await server.stop();
  h.cleanup(dir);
});

function launchNative(role, extra) {
  const log = `${dir}/${role}.log`;
  const out = openSync(log, 'w');
  const process = spawn(h.gameBinary, ['--headless', '--size', '108x192', '--backend', server.url,
    '--data-dir', `${dir}/${role}`, '--mode', 'Classic', '--quick-match', '3', ...extra],
  { stdio: ['ignore', out, out] });
  return natives[natives.push({ role, process, output: () => readFileSync(log, 'utf8') }) - 1];
}

// "actor placing" for each player out, in the order this screen saw them go.
const outs = (text) => [...text.matchAll(/eliminated actor (\d+) placing (\d+)/g)].map((m) => `${m[1]} ${m[2]}`);
const actor = (text) => text.match(/match start: .* actor (\d+)/)?.[1];
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function until(what, done, logs, timeout = 60000) {
  const end = Date.now() + timeout;
  while (!done() && Date.now() < end) await sleep(100);
  assert.ok(done(), `${what} did not happen:\n${Object.entries(logs()).map(([k, v]) => `--- ${k}\n${v}`).join('\n')}`);
}

test('a browser player and two native players see the same placings', async () => {
  const page = await h.openGame(browser, server.url, { mode: 'Classic', 'quick-match': '3' });
  // A new player's first game opens under the day's calendar: closed first.
  await h.clickButton(page, 'Close Calendar Button');
  const lastScript = `${dir}/last.txt`;
  writeFileSync(lastScript, '0 wait 2 Player Placing\n0.1 key Space\n0.15 key Space\n0.2 key Space\n');
  const last = launchNative('last', ['--autoplay', '--seed', '1', '--input', lastScript]);
  await sleep(800);
  const silent = launchNative('silent', ['--seed', '2']);
  const browserLog = () => page.log.join('\n');
  const logs = () => ({ browser: browserLog(), last: last.output(), silent: silent.output() });

  await until('the silent player out on the browser', () => outs(browserLog()).length >= 1, logs);
  assert.equal(outs(browserLog())[0].split(' ')[0], actor(silent.output()));
  await h.tapOnGoal(page, 20000);
  // Then a click with the needle off the goal: out at once.
  await page.evaluate(() => new Promise((resolve) => {
    const look = () => {
      const s = Module.gameState;
      if (s.playing && !s.overGoal && s.lockOnTop) {
        const box = Module.canvas.getBoundingClientRect();
        const at = { clientX: box.left + s.lockAt[0], clientY: box.top + s.lockAt[1], bubbles: true, button: 0 };
        Module.canvas.dispatchEvent(new MouseEvent('mousedown', at));
        Module.canvas.dispatchEvent(new MouseEvent('mouseup', at));
        resolve();
      } else requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  }));

  await until('three players out on every screen', () => Object.values(logs()).every((t) => outs(t).length >= 3), logs);
  const expected = [`${actor(silent.output())} 10`, `${actor(browserLog())} 9`, `${actor(last.output())} 8`];
  for (const [role, text] of Object.entries(logs())) assert.deepEqual(outs(text).slice(0, 3), expected, role);
  assert.match(browserLog(), /match lost, placing 9/);
  assert.match(last.output(), /match lost, placing 8/);
  assert.match(silent.output(), /match lost, placing 10/);
});
