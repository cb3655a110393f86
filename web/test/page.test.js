// Plays the built page in the machine's chromium, headless, as a player would: the Day 1 gift,
// a Practice match with a swipe that scores, and a reload that finds the coins kept. It reads
// the game's report lines from the console and checks a screenshot's colours.
//   node web/test/page.test.js build-web/page
// CHROMIUM names another browser binary (default: chromium on PATH, else /usr/bin/chromium).
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const {execFileSync} = require("child_process");
const puppeteer = require("puppeteer-core");
const {serve} = require("./serve.js");

const pageDir = path.resolve(process.argv[2] || "build-web/page");
const outDir = path.join(path.dirname(pageDir), "test");
const viewport = {width: 540, height: 960};
const maxPageBytes = 12 * 1024 * 1024;
// Long enough for a loaded two-core machine; the figures printed at the end are the measure.
const patience = 60000;

function findChromium() {
  if (process.env.CHROMIUM) return process.env.CHROMIUM;
  try {
    return execFileSync("sh", ["-c", "command -v chromium"], {encoding: "utf8"}).trim() || "/usr/bin/chromium";
  } catch (err) {
    return "/usr/bin/chromium";
  }
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

class Failure extends Error {}
function check(condition, what) {
  if (!condition) throw new Failure(what);
}

async function main() {
  const files = ["curlshot.html", "curlshot.js", "curlshot.wasm", "curlshot.data"];
  const bytes = files.reduce((sum, f) => sum + fs.statSync(path.join(pageDir, f)).size, 0);
  check(bytes <= maxPageBytes, `the page downloads ${bytes} bytes, more than ${maxPageBytes}`);
  fs.mkdirSync(outDir, {recursive: true});

  const server = await serve(pageDir, 0);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "curlshot-chromium-"));
  const args = ["--use-gl=swiftshader", "--enable-unsafe-swiftshader", "--no-first-run",
    "--disable-background-networking", "--disable-component-update", "--disable-sync",
    `--user-data-dir=${profile}`, `--window-size=${viewport.width},${viewport.height}`];
  // Chromium's sandbox refuses to start as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const lines = [];
  const faults = [];
  let browser = null, page = null;
  // The browser on the test's own profile folder: started again on it, it finds what the page
  // stored before.
  const start = async () => {
    browser = await puppeteer.launch({executablePath: findChromium(), headless: true, args, defaultViewport: viewport});
    page = await browser.newPage();
    page.on("console", (m) => {
      const text = m.text();
      lines.push(text);
      if (process.env.CURLSHOT_WEB_TEST_VERBOSE) console.log(`  [page] ${text}`);
      if (/^\[error\]/.test(text)) faults.push(text);
    });
    page.on("pageerror", (e) => faults.push(`page error: ${e.message}`));
  };
  try {
    await start();
    const url = `http://127.0.0.1:${server.address().port}/?seed=11`;

    // Waits for a console line matching `re` from index `from` on.
    const waitLine = async (re, from = 0, what = String(re)) => {
      const end = Date.now() + patience;
      for (;;) {
        for (let i = from; i < lines.length; ++i) {
          const m = re.exec(lines[i]);
          if (m) return m;
        }
        check(faults.length === 0, `the page reported: ${faults.join(" | ")}`);
        check(Date.now() < end, `no console line ${what} within ${patience / 1000} s`);
        await sleep(50);
      }
    };
    const report = async () => {
      const from = lines.length;
      await page.evaluate(() => Module._curlshot_report());
      const m = await waitLine(/^curlshot-report (.*)$/, from, "with the report");
      return JSON.parse(m[1]);
    };
    const until = async (what, test, every = 200) => {
      const end = Date.now() + patience;
      for (;;) {
        const value = await test();
        if (value) return value;
        check(faults.length === 0, `the page reported: ${faults.join(" | ")}`);
        check(Date.now() < end, `${what}: not within ${patience / 1000} s`);
        await sleep(every);
      }
    };
    // A few figures, cheap to ask for (the full report is large).
    const status = async () => JSON.parse(await page.evaluate(() => Module.ccall("curlshot_status", "string", [], [])));
    // The game's screen pixels (y up) to the page's (y down).
    const toPage = async (x, y) => {
      const screen = (await status()).screen;
      return {x: x * viewport.width / screen[0], y: (screen[1] - y) * viewport.height / screen[1]};
    };
    const locate = async (name) => {
      const text = await page.evaluate((n) => Module.ccall("curlshot_locate", "string", ["string"], [n]), name);
      if (!text) return null;
      const r = JSON.parse(text);
      return toPage(r.x + r.w / 2, r.y + r.h / 2);
    };
    const ball = async () => {
      const text = await page.evaluate(() => Module.ccall("curlshot_ball", "string", [], []));
      if (!text) return null;
      const b = JSON.parse(text);
      return toPage(b.x, b.y);
    };
    const saved = () => page.evaluate(() => !(Module.curlshotSync && (Module.curlshotSync.running || Module.curlshotSync.again)));

    // 1. The menu, and the Day 1 gift the first visit offers.
    await page.goto(url);
    const firstFrameMs = Number((await waitLine(/^curlshot-page first-menu-frame (\d+) ms$/))[1]);
    const claim = await until("the Day 1 gift's CLAIM button", () => locate("Btn_Claim"));
    await sleep(600);  // the panel's opening animation
    const shot = path.join(outDir, "menu.png");
    await page.screenshot({path: shot});
    const colours = await page.evaluate(async (data, at) => {
      const img = new Image();
      img.src = "data:image/png;base64," + data;
      await img.decode();
      const c = document.createElement("canvas");
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext("2d");
      g.drawImage(img, 0, 0);
      const mean = (x, y) => {
        const d = g.getImageData(Math.round(x) - 4, Math.round(y) - 4, 9, 9).data;
        const s = [0, 0, 0];
        for (let i = 0; i < d.length; i += 4) for (let k = 0; k < 3; ++k) s[k] += d[i + k];
        return s.map((v) => Math.round(v / (d.length / 4)));
      };
      const all = g.getImageData(0, 0, c.width, c.height).data;
      const seen = new Set();
      for (let i = 0; i < all.length; i += 4 * 97) seen.add((all[i] >> 4) << 8 | (all[i + 1] >> 4) << 4 | all[i + 2] >> 4);
      return {button: mean(at.x - 60, at.y), panel: mean(at.x - 175, at.y - 75), distinct: seen.size};
    }, fs.readFileSync(shot).toString("base64"), claim);
    const [br, bg, bb] = colours.button, [pr, pg, pb] = colours.panel;
    check(bg > br + 40 && bg > bb + 20, `the CLAIM button is not green on screen: rgb(${colours.button})`);
    check(pb > pr && pb > 30 && pr + pg + pb < 330, `the gift panel is not its dark blue: rgb(${colours.panel})`);
    check(colours.distinct > 40, `the menu shows only ${colours.distinct} colours: WebGL drew nothing?`);

    await page.mouse.click(claim.x, claim.y);
    await until("50 coins after CLAIM", async () => (await status()).coins === 50);
    // The browser lets a page's sound start only in answer to the player: at that first click.
    const audio = await page.evaluate(() => (typeof AL !== "undefined" && AL.currentCtx) ? AL.currentCtx.audioCtx.state : "none");
    check(audio === "running", `the game's sound is ${audio} after the first click`);

    // 2. Practice, and swipes until one scores.
    const practice = await until("the PRACTICE button", async () => (await locate("Btn_Claim")) ? null : locate("Btn_Practice"));
    // A touch screen's tap: a finger reaches the game as the mouse does.
    await page.touchscreen.tap(practice.x, practice.y);
    await until("the Practice match", async () => (await status()).gameType === 1);
    // Straight, then curling either way, then longer: the wall stands differently each level.
    const swipes = [[0, 330, 0], [0, 300, -60], [0, 300, 60], [-40, 360, 0], [40, 360, 0], [0, 260, -90], [0, 260, 90],
      [0, 380, -40], [0, 380, 40], [0, 340, 0]];
    let scoredOn = 0, frameMs = 0;
    for (let i = 0; i < swipes.length && !scoredOn; ++i) {
      // A ball at rest at its spot, the camera there too: the same place on two looks.
      const at = await until("a ball to kick", async () => {
        const a = await ball();
        await sleep(400);
        const b = await ball();
        return a && b && Math.hypot(a.x - b.x, a.y - b.y) < 0.5 && b.y > 0 && b.y < viewport.height ? b : null;
      }, 100);
      const before = await status();
      const [dx, up, bend] = swipes[i];
      // A finger's pace: about 0.16 s from press to release. Chromium hands a driven mouse's
      // moves to the page one per frame, and a page's timers wait for frames too, so on a slow
      // software renderer either would stretch the swipe past what the game allows. The page's
      // own mouse events, 20 ms apart within one task, reach the same handlers at the pace
      // given: the game reads each event's own time.
      const points = [];
      for (let k = 0; k <= 8; ++k) {
        const t = k / 8;
        points.push([at.x + dx * t + bend * Math.sin(Math.PI * t), at.y - up * t]);
      }
      await page.evaluate((points) => {
        const canvas = Module.canvas, box = canvas.getBoundingClientRect();
        const fire = (type, [x, y]) => canvas.dispatchEvent(new MouseEvent(type, {
          bubbles: true, cancelable: true, view: window, button: 0, buttons: type === "mouseup" ? 0 : 1,
          clientX: box.left + x, clientY: box.top + y, screenX: box.left + x, screenY: box.top + y}));
        // SDL presses where the pointer last moved to, as a real mouse is always somewhere.
        fire("mousemove", points[0]);
        fire("mousedown", points[0]);
        for (const p of points.slice(1)) {
          for (const until = performance.now() + 20; performance.now() < until;) {}
          fire("mousemove", p);
        }
        fire("mouseup", points[points.length - 1]);
      }, points);
      if (process.env.CURLSHOT_WEB_TEST_VERBOSE) console.log(`  swipe ${i + 1} from ${JSON.stringify(at)}`);
      await until("the kick", async () => {
        const now = await status();
        const refused = now.refusedSwipes || [0, 0], was = before.refusedSwipes || [0, 0];
        check(refused[0] === was[0], `the ball refused swipe ${i + 1} (reason ${refused[1]}: 1 beside the ball, 2 too slow, 3 downward)`);
        return now.kicks > before.kicks;
      });
      // The shot's outcome: a goal, or the ball at rest somewhere else, or the next ball out.
      const outcome = await until("the shot's end", async () => {
        const now = await status();
        if (now.goals > before.goals) return {goal: true, now};
        return now.lastShot && (now.lastShot.stopped || now.lastShot.finished) ? {goal: false, now} : null;
      }, 250);
      frameMs = outcome.now.meanFrameMs;
      if (outcome.goal) scoredOn = i + 1;
    }
    check(scoredOn > 0, `none of ${swipes.length} swipes scored`);

    // The page put away (another tab, a minimised browser): the game hears of it and what it
    // keeps goes to IndexedDB at once.
    await until("the saves in IndexedDB", saved);
    const syncsBefore = await page.evaluate(() => Module.curlshotSync.done);
    const visibility = (hidden) => page.evaluate((hidden) => {
      Object.defineProperty(document, "hidden", {configurable: true, get: () => hidden});
      Object.defineProperty(document, "visibilityState", {configurable: true, get: () => (hidden ? "hidden" : "visible")});
      document.dispatchEvent(new Event("visibilitychange"));
    }, hidden);
    await visibility(true);
    await until("a sync when the page is hidden", async () => (await saved()) &&
      (await page.evaluate(() => Module.curlshotSync.done)) > syncsBefore);
    await visibility(false);

    // 3. A reload finds the coins in the browser's storage. It comes with a tournament link,
    // which a page does not play: the menu, one line, no match.
    await until("the saves in IndexedDB", saved);
    const reloadFrom = lines.length;
    await page.goto(`${url}&deep_link_value=1234_abcd`);
    await waitLine(/^curlshot-page first-menu-frame (\d+) ms$/, reloadFrom, "after the reload");
    const kept = await until("the profile after the reload", async () => {
      const now = await status();
      return now.coins === null ? null : now;
    });
    check(kept.coins === 50, `after the reload the profile holds ${kept.coins} coins, not 50`);
    await sleep(2500);  // the daily gift is offered a second after the menu opens: not again today
    check(!(await locate("Btn_Claim")), "the Day 1 gift is offered again after the reload");
    const told = lines.slice(reloadFrom).filter((l) => /tournament matches are played in the desktop game only/.test(l));
    check(told.length === 1, `the tournament link was told ${told.length} times in the log, not once`);
    const after = await status();
    check(after.scene === 0 && after.gameType === null, `the tournament link started something: ${JSON.stringify(after)}`);
    check(faults.length === 0, `the page reported: ${faults.join(" | ")}`);
    // The game's own report of the visit, as a script would read it.
    const last = await report();
    check(last.scene.index === 0 && last.profile.coins === 50, `the report disagrees: ${JSON.stringify(last.profile)}`);

    // 4. And after the browser was closed and started again.
    await browser.close();
    await start();
    const restartFrom = lines.length;
    await page.goto(url);
    await waitLine(/^curlshot-page first-menu-frame (\d+) ms$/, restartFrom, "after the browser's restart");
    const restarted = await until("the profile after the browser's restart", async () => {
      const now = await status();
      return now.coins === null ? null : now;
    });
    check(restarted.coins === 50, `after the browser's restart the profile holds ${restarted.coins} coins, not 50`);

    console.log(`web test: passed (page ${Math.round(bytes / 1024)} KiB; first menu frame at ${firstFrameMs} ms; ` +
                `goal on swipe ${scoredOn}; SwiftShader frame ${frameMs.toFixed(1)} ms; screenshot ${shot})`);
  } finally {
    if (browser) await browser.close();
    server.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
}

main().catch((err) => {
  console.error(`web test: FAILED: ${err.message}`);
  if (!(err instanceof Failure)) console.error(err.stack);
  process.exitCode = 1;
});
