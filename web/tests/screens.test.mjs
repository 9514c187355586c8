// The page shows what the headless host shows for the same seed and keys, pixel for pixel.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { canvasPixels, compareFrames, headlessScreenshot, openBrowser, scriptQuery,
         waitForScriptDone } from './browser.mjs';

// Screens that stand still once the script is used up, from the title to an episode.
const ScriptTable = [
  { seed: 5, keys: '' },                                  // the title
  { seed: 5, keys: '<space>' },                           // the instructions
  { seed: 5, keys: '<space*2>' },                         // the briefing
  { seed: 9, keys: '<space*5>' },                         // the ship's view
  { seed: 5, keys: '<space*5> 2' },                       // the save prompt
  { seed: 7, keys: '<space*3> <space> <right*12> <down*3> <esc>' },
  { seed: 11, keys: 'x <wait 30> y <space> <left*40> 3' }, // sound off, typed in any keys
];

let b;
before(async () => { b = await openBrowser(); });
after(async () => { await b.close(); });

for (const { seed, keys } of ScriptTable) {
  test(`seed ${seed}, keys '${keys}'`, async () => {
    const page = await b.browser.newPage();
    try {
      await page.goto(b.url(scriptQuery(seed, keys)));
      await waitForScriptDone(page);
      const result = compareFrames(await canvasPixels(page), headlessScreenshot(seed, keys));
      assert.equal(result.differing, 0, JSON.stringify(result.first));
    } finally {
      await page.close();
    }
  });
}
