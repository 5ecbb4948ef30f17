// Offline play in the browser: with the server stopped the game plays on and keeps the
// stars it owes the server; when the server is back they land there, once.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import * as h from './lib/harness.mjs';

const dir = h.tempDir('offline');
let server = await new h.Server(`${dir}/server.db`).start();
const browser = await h.launch(`${dir}/profile`);
after(async () => {
  await browser.close();
  await server.stop();
  h.cleanup(dir);
});

test('stars won with the server stopped land when it returns', async () => {
  const page = await h.openGame(browser, server.url);
  await h.throughFirstLaunch(page);
  await h.winLevel(page, 1);
  const online = await h.waitFor(page, '(s) => s.starsOwed === 0 && Number(s.starText) === s.stars', 'the first stars reported');
  const [account] = h.playerIds(server);
  assert.equal(await h.waitForStarsOnServer(server, account, online.stars), online.stars);

  await server.stop();
  // A level pays stars only for the stars on its goals, which not every level has.
  let level = 2;
  for (; level < 7; ++level) {
    await h.winLevel(page, level);
    const state = await page.evaluate(() => Module.gameState);
    if (state.stars > online.stars) break;
  }
  const offline = await h.waitFor(page, `(s) => s.stars > ${online.stars} && s.starsOwed > 0`, 'stars owed while offline');
  assert.equal(h.starsOnServer(server, account), online.stars);

  server = await new h.Server(`${dir}/server.db`, server.port).start();
  await h.winLevel(page, level + 1);
  const back = await h.waitFor(page, '(s) => s.starsOwed === 0 && Number(s.starText) === s.stars', 'the owed stars landed');
  assert.ok(back.stars >= offline.stars);
  assert.equal(await h.waitForStarsOnServer(server, account, back.stars), back.stars);
  assert.deepEqual(h.playerIds(server), [account]);
});
