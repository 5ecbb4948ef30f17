// A first launch in the browser against a real server: the title, the tutorial by a
// click, the day's calendar prize and a Classic level won by clicks; the server holds
// the stars the screen shows, and a reload keeps the progress and the account.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import * as h from './lib/harness.mjs';

const dir = h.tempDir('first-launch');
const server = await new h.Server(`${dir}/server.db`).start();
const browser = await h.launch(`${dir}/profile`);
after(async () => {
  await browser.close();
  await server.stop();
  h.cleanup(dir);
});

test('first launch, a Classic level won by clicks, stars on the server, a reload', async (t) => {
  let page = await h.openGame(browser, server.url);

  await t.test('the title, then the tutorial started and won by clicks', async () => {
    await h.waitFor(page, '(s) => s.frame > 0', 'the first frame');
    await h.tapToStart(page);
    await h.tapOnGoal(page);
    // Won: the first Classic game comes up under the day's calendar.
    await h.waitFor(page, '(s) => s.buttons["Collect Day 1"]', 'the calendar after the tutorial');
  });

  await t.test('the calendar pays the first day, and a Classic level is won', async () => {
    await h.clickButton(page, 'Collect Day 1');
    await h.waitFor(page, '(s) => s.stars > 0', 'the calendar stars shown');
    await h.tapToStart(page);
    await h.tapOnGoal(page);
    await h.waitFor(page, '(s) => !s.playing', 'the level over');
    assert.ok(page.log.some((line) => line.includes('Classic level 1 won')), page.log.join('\n'));
  });

  const [account] = h.playerIds(server);
  await t.test('the server holds the stars the screen shows', async () => {
    const state = await h.waitFor(page, '(s) => s.starsOwed === 0 && Number(s.starText) === s.stars',
      'the stars reported and counted up on screen');
    assert.deepEqual(h.playerIds(server), [account]);
    assert.equal(await h.waitForStarsOnServer(server, account, state.stars), state.stars);
  });

  await t.test('a reload keeps the progress and the account', async () => {
    const before = await page.evaluate(() => Module.gameState);
    await page.evaluate(() => new Promise((resolve) => (Module.saveSync === 'idle' || !Module.saveSync ? resolve() : (Module.onSaved = resolve))));
    page.log = [];
    await page.reload();
    const state = await h.waitFor(page, `(s) => s.stars === ${before.stars}`, 'the stars back after the reload');
    assert.equal(Number(state.starText), before.stars);
    await h.tapToStart(page);
    await h.waitFor(page, '(s) => s.playing', 'the lock playing');
    assert.ok(page.log.some((line) => line.includes('Classic mode, level 2')), page.log.join('\n'));
    assert.deepEqual(h.playerIds(server), [account]);
  });
});
