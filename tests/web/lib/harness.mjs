// A real snapopen-server serving the browser build, and headless Chromium playing it.
import { spawn, execFileSync } from 'node:child_process';
import { mkdtempSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import puppeteer from 'puppeteer-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
export const serverBinary = process.env.SNAPOPEN_SERVER ?? path.join(root, 'build/release/server/snapopen-server');
export const gameBinary = process.env.SNAPOPEN_GAME ?? path.join(root, 'build/release/snapopen');
export const webRoot = process.env.SNAPOPEN_WEB_ROOT ?? path.join(root, 'build/web');

// Buttons the tests press; the page is told where they are drawn.
export const buttons = ['Collect Day 1', 'Close Calendar Button', 'Menu Button', 'Retry Button', 'Collect Button',
  'Reward Close Button', 'Tutorial Next Button', 'Tutorial Bubble', 'Multiplayer Button'];

export function tempDir(name) {
  return mkdtempSync(path.join(tmpdir(), `snapopen-web-${name}-`));
}

// A server on a loopback port of its own; `db` outlives it, so it can be started again.
export class Server {
  constructor(db, port = 0) {
    this.db = db;
    this.port = port;
  }

  async start() {
    this.process = spawn(serverBinary, ['--listen', `127.0.0.1:${this.port}`, '--db', `sqlite:${this.db}`,
      '--web-root', webRoot, '--log-level', 'info'], { stdio: ['ignore', 'pipe', 'pipe'] });
    this.log = '';
    const started = new Promise((resolve, reject) => {
      const read = (chunk) => {
        this.log += chunk;
        const found = this.log.match(/"event":"started".*?"port":(\d+)/);
        if (found) resolve(Number(found[1]));
      };
      this.process.stdout.on('data', read);
      this.process.stderr.on('data', read);
      this.process.once('exit', (code) => reject(new Error(`snapopen-server exited (${code}): ${this.log}`)));
    });
    this.port = await started;
    this.url = `http://127.0.0.1:${this.port}`;
    return this;
  }

  async stop() {
    if (!this.process || this.process.exitCode !== null) return;
    const exited = new Promise((resolve) => this.process.once('exit', resolve));
    this.process.kill('SIGTERM');
    await exited;
  }

  // The store as its own admin command reads it.
  admin(...args) {
    return execFileSync(serverBinary, ['admin', ...args, '--db', `sqlite:${this.db}`], { encoding: 'utf8' });
  }
}

export function chromiumPath() {
  if (process.env.SNAPOPEN_CHROMIUM) return process.env.SNAPOPEN_CHROMIUM;
  for (const dir of (process.env.PATH ?? '').split(':')) {
    const candidate = path.join(dir, 'chromium');
    if (existsSync(candidate)) return candidate;
  }
  throw new Error('no chromium on PATH (scripts/build-web installs it; SNAPOPEN_CHROMIUM names another)');
}

// One browser profile: its IndexedDB is the player's save, kept across reloads and restarts.
export async function launch(profile, size = { width: 540, height: 960 }) {
  const args = ['--headless=new', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync',
    '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--autoplay-policy=no-user-gesture-required',
    `--window-size=${size.width},${size.height}`];
  if (process.getuid?.() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: chromiumPath(), args, userDataDir: profile });
  return browser;
}

export async function openGame(browser, url, query = {}, size = { width: 540, height: 960 }) {
  const page = await browser.newPage();
  await page.setViewport(size);
  page.log = [];
  page.on('console', (message) => page.log.push(message.text()));
  page.on('pageerror', (error) => page.log.push(`pageerror: ${error.message}`));
  const params = new URLSearchParams({ 'page-probe': buttons.join(','), ...query });
  page.openedAt = Date.now();
  await page.goto(`${url}/?${params}`);
  return page;
}

// Waits for the game's published state to satisfy `test` (a function of the state, run in the page).
export async function waitFor(page, test, what, timeout = 30000) {
  try {
    await page.waitForFunction(`(() => { const s = Module.gameState; return s && (${test})(s); })()`,
      { timeout, polling: 'raf' });
  } catch (error) {
    const state = await page.evaluate(() => JSON.stringify(window.Module?.gameState ?? null));
    const levels = page.log.filter((line) => /mode, level|level \d+ (won|lost)/.test(line));
    throw new Error(`${what} did not happen in ${timeout} ms; last state ${state}\n` +
      `levels: ${levels.join('; ')}\n${page.log.slice(-20).join('\n')}`);
  }
  return page.evaluate(() => Module.gameState);
}

export async function clickButton(page, name, timeout = 30000) {
  const state = await waitFor(page, `(s) => s.buttons[${JSON.stringify(name)}]`, `"${name}" drawn`, timeout);
  const [x, y] = state.buttons[name];
  await page.mouse.click(x, y);
}

// A click on the lock the moment its needle is over the goal. The page watches each
// frame and clicks itself: a round trip to the test would come frames late.
export async function tapOnGoal(page, timeout = 30000) {
  await waitFor(page, '(s) => s.playing', 'the lock playing', timeout);
  await page.evaluate((limit) => new Promise((resolve, reject) => {
    const canvas = Module.canvas;
    const box = canvas.getBoundingClientRect();
    const until = performance.now() + limit;
    const look = () => {
      const state = Module.gameState;
      if (state?.overGoal && state.lockOnTop) {
        // On the lock's button where it is drawn now: a match does not draw it where a level does.
        const [x, y] = state.lockAt;
        const at = { clientX: box.left + x * box.width / canvas.width, clientY: box.top + y * box.height / canvas.height,
          bubbles: true, button: 0 };
        canvas.dispatchEvent(new MouseEvent('mousedown', at));
        canvas.dispatchEvent(new MouseEvent('mouseup', at));
        resolve();
      } else if (performance.now() > until) reject(new Error('the needle never came over the goal'));
      else requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  }), timeout);
}

// Clicks on the lock until its dial runs (the title and transitions take no clicks).
// A click only goes to a lock that is waiting: one more on a running dial is a tap.
export async function tapToStart(page, timeout = 30000) {
  const box = await page.evaluate(() => { const b = Module.canvas.getBoundingClientRect(); return [b.width, b.height]; });
  const until = Date.now() + timeout;
  while (Date.now() < until) {
    const state = await waitFor(page, '(s) => s.playing || s.lockShown', 'a lock on screen', timeout);
    if (state.playing) return;
    // A prize that came up between levels is taken out of the way first.
    const prize = state.buttons['Reward Close Button'];
    const [x, y] = prize ?? (state.lockOnTop ? state.lockAt : [box[0] / 2, box[1] * 0.55]);
    await page.mouse.click(x, y);
    try {
      await waitFor(page, '(s) => s.playing', 'the dial running', 1500);
      return;
    } catch {
      // not yet ready for a tap
    }
  }
  const state = await page.evaluate(() => JSON.stringify(Module.gameState));
  throw new Error(`the lock never started; last state ${state}\n${page.log.slice(-20).join('\n')}`);
}

// A new player's way into Classic: the tutorial won, the first day's calendar stars taken.
export async function throughFirstLaunch(page) {
  await tapToStart(page);
  await tapOnGoal(page);
  await clickButton(page, 'Collect Day 1');
  await waitFor(page, '(s) => s.stars > 0', 'the calendar stars shown');
}

// Wins the Classic level that starts now: `level` clicks on the goal. A click the page
// dispatched a frame late misses, as a player's may: the level is then retried.
export async function winLevel(page, level, attempts = 3) {
  const lost = () => page.log.filter((line) => line.includes(`level ${level} lost`)).length;
  for (let attempt = 0; attempt < attempts; ++attempt) {
    const before = lost();
    await tapToStart(page);
    try {
      for (let tap = 0; tap < level; ++tap) await tapOnGoal(page, 10000);
    } catch {
      // the dial stopped: the level was lost
    }
    await waitFor(page, '(s) => !s.playing', `level ${level} over`);
    if (lost() === before) return;
    await clickButton(page, 'Retry Button');
  }
  throw new Error(`level ${level} lost ${attempts} times`);
}

// The player's SR balance in the store.
export function starsOnServer(server, playerId) {
  return Number(server.admin('player', 'show', playerId).match(/^\s*SR: (\d+)/m)?.[1] ?? 0);
}

export function playerIds(server) {
  return server.admin('player', 'list').split('\n').map((line) => line.match(/^([0-9A-F]{16})\b/)?.[1]).filter(Boolean);
}

// Waits until the store holds `stars` for the player: a report lands a moment after it is sent.
export async function waitForStarsOnServer(server, playerId, stars, timeout = 10000) {
  const until = Date.now() + timeout;
  while (starsOnServer(server, playerId) !== stars && Date.now() < until) await new Promise((r) => setTimeout(r, 100));
  return starsOnServer(server, playerId);
}

export function cleanup(...dirs) {
  for (const dir of dirs) rmSync(dir, { recursive: true, force: true });
}
