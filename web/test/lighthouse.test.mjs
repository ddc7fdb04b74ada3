// Lighthouse, as pinned in the lockfile, against the page served as
// `make web-serve` serves it: accessibility, best practices and SEO at
// 100 with the desktop and the mobile presets; performance is reported.
import assert from 'node:assert/strict';
import { describe, it, before, after } from 'node:test';
import lighthouse from 'lighthouse';
import desktopConfig from 'lighthouse/core/config/desktop-config.js';
import { BROWSERS, launch, startServer } from './harness.mjs';

const CATEGORIES = ['accessibility', 'best-practices', 'seo', 'performance'];

// Lighthouse drives Chromium alone: where it is not among the browsers
// under test (ESKERWYN_BROWSERS), these tests are not defined.
if (BROWSERS.includes('chromium')) {
  describe('Lighthouse', () => {
    let browser;
    let close;
    let server;
    let url;
    before(async () => {
      ({ browser, close } = await launch('chromium'));
      ({ server, url } = await startServer());
    });
    after(async () => {
      await close?.();
      server?.close();
    });

    for (const [preset, config] of [['desktop', desktopConfig],
      ['mobile', undefined]]) {
      it(`scores 100 with the ${preset} preset`, async (t) => {
        const page = await browser.newPage();
        const result = await lighthouse(url, {
          output: 'json', logLevel: 'error', onlyCategories: CATEGORIES,
        }, config, page);
        await page.close();
        const scores = Object.fromEntries(CATEGORIES.map((name) =>
          [name, Math.round(result.lhr.categories[name].score * 100)]));
        t.diagnostic(`${preset}: ${JSON.stringify(scores)}`);
        const failing = Object.values(result.lhr.audits)
          .filter((a) => a.score !== null && a.score < 1 &&
            a.scoreDisplayMode !== 'informative' &&
            a.scoreDisplayMode !== 'manual')
          .map((a) => `${a.id} (${a.score})`);
        for (const name of ['accessibility', 'best-practices', 'seo']) {
          assert.equal(scores[name], 100, `${name}: ${failing.join(', ')}`);
        }
      });
    }
  });
}
