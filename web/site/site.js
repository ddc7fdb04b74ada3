// What the page fetches of its site besides its scripts: the manifest,
// for installing it as an app, the worker that keeps the site for
// offline play, and the game's wasm, which the module is handed.  Opened
// from disk a browser fetches none of them (and says so in its console):
// the manifest and the worker are left out, and the wasm comes in a
// script of its own, which only a page opened from disk loads.
'use strict';

(function (root) {
  const named = (name) =>
    document.querySelector(`meta[name="${name}"]`).content;
  const served = /^https?:$/.test(location.protocol);
  let wasm = null;

  function linkManifest() {
    if (served) {
      const link = document.createElement('link');
      link.rel = 'manifest';
      link.href = named('eskerwyn-manifest');
      document.head.append(link);
    }
  }

  async function fetched(file) {
    const response = await fetch(file);
    if (!response.ok) {
      throw new Error(`${file}: ${response.status} ${response.statusText}`);
    }
    return response.arrayBuffer();
  }

  function fromScript(file) {
    return new Promise((resolve, reject) => {
      const script = document.createElement('script');
      script.src = file;
      script.onload = () => {
        const text = atob(root.eskerwynWasm);
        const bytes = new Uint8Array(text.length);
        for (let i = 0; i < text.length; i += 1) {
          bytes[i] = text.charCodeAt(i);
        }
        resolve(bytes.buffer);
      };
      script.onerror = () => reject(new Error(`${file} did not load`));
      document.head.append(script);
    });
  }

  // Offline play after one visit, where a site can have a service worker.
  function keepOffline() {
    if (served && 'serviceWorker' in navigator) {
      navigator.serviceWorker.register('sw.js').catch((error) => {
        console.warn('eskerwyn: no offline play:', error);
      });
    }
  }

  // The game's wasm, fetched once for every game the page plays; tried
  // again at the next game if it failed.
  function gameWasm() {
    if (!wasm) {
      wasm = served ? fetched(named('eskerwyn-wasm'))
        : fromScript(named('eskerwyn-wasm-script'));
      wasm.catch(() => { wasm = null; });
    }
    return wasm;
  }

  root.eskerwynSite = Object.freeze({ linkManifest, keepOffline, gameWasm });
})(this);
