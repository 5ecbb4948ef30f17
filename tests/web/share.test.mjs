// Sharing from the browser: the share picture is offered as a download and the share
// page opens in a new tab.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync } from 'node:fs';
import * as h from './lib/harness.mjs';

const dir = h.tempDir('share');
const server = await new h.Server(`${dir}/server.db`).start();
const browser = await h.launch(`${dir}/profile`);
after(async () => {
  await browser.close();
  await server.stop();
  h.cleanup(dir);
});

test('TWEET offers the share picture as a download and opens the share page', async () => {
  const page = await h.openGame(browser, server.url, { mode: 'Classic' });
  const downloads = `${dir}/downloads`;
  mkdirSync(downloads);
  const cdp = await page.createCDPSession();
  await cdp.send('Browser.setDownloadBehavior', { behavior: 'allow', downloadPath: downloads });
  await h.clickButton(page, 'Close Calendar Button');
  const opened = new Promise((resolve) => browser.once('targetcreated', (target) => resolve(target.url())));
  await h.clickButton(page, 'Twitter Button');
  assert.match(await opened, /^https:\/\/twitter\.com\/intent\/tweet\?text=/);
  const until = Date.now() + 15000;
  let files = [];
  while (Date.now() < until && !(files = readdirSync(downloads, { withFileTypes: true }).map((f) => f.name)).some((n) => n.endsWith('.png')))
    await new Promise((r) => setTimeout(r, 200));
  assert.ok(files.some((name) => /^SnapOpen 2 .*\.png$/.test(name)), `downloads: ${files}`);
});
