// `make web-serve` serves as a static host does: gzip when asked (not at
// q=0), Cache-Control, ETag and Last-Modified with 304, GET and HEAD only,
// 400 for a malformed path without going down, slow clients dropped,
// memory bounded, 127.0.0.1 only, and one line naming WEB_PORT for a port
// in use.
import assert from 'node:assert/strict';
import { describe, it, before, after } from 'node:test';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { serve } from '../serve.mjs';
import { scratchFolder } from './harness.mjs';

// The folder of this file (import.meta.dirname needs Node 20.11).
const here = path.dirname(fileURLToPath(import.meta.url));

// A raw request, so that paths no URL parser would send still go out.
function request(port, line, headers = '') {
  return new Promise((resolve, reject) => {
    const socket = net.connect(port, '127.0.0.1');
    const chunks = [];
    socket.on('data', (chunk) => chunks.push(chunk));
    socket.on('end', () => {
      const all = Buffer.concat(chunks);
      const split = all.indexOf('\r\n\r\n');
      const head = all.subarray(0, split).toString('latin1');
      resolve({
        status: Number(head.split(' ')[1]),
        headers: Object.fromEntries(head.split('\r\n').slice(1).map((h) => {
          const at = h.indexOf(':');
          return [h.slice(0, at).toLowerCase(), h.slice(at + 1).trim()];
        })),
        body: all.subarray(split + 4),
      });
    });
    socket.on('error', reject);
    socket.write(`${line} HTTP/1.1\r\nHost: 127.0.0.1\r\n${headers}` +
      'Connection: close\r\n\r\n');
  });
}

describe('the local server', () => {
  let site;
  let server;
  let port;
  const page = '<!DOCTYPE html><title>t</title>' + 'x'.repeat(2000);
  before(async () => {
    site = scratchFolder('eskerwyn-site-');
    fs.writeFileSync(path.join(site, 'index.html'), page);
    fs.writeFileSync(path.join(site, 'page.01234567.js'), 'let a = 1;\n');
    server = await serve(site, 0);
    port = server.address().port;
  });
  after(() => {
    server.close();
    fs.rmSync(site, { recursive: true, force: true });
  });

  it('answers GET, and gzip when the browser asks for it', async () => {
    const plain = await request(port, 'GET /');
    assert.equal(plain.status, 200);
    assert.equal(plain.body.toString(), page);
    assert.equal(plain.headers['content-type'], 'text/html; charset=utf-8');
    const packed = await new Promise((resolve) => {
      http.get({ port, host: '127.0.0.1', path: '/',
        headers: { 'Accept-Encoding': 'gzip' } }, (response) => {
        const chunks = [];
        response.on('data', (chunk) => chunks.push(chunk));
        response.on('end', () => resolve({ headers: response.headers,
          body: Buffer.concat(chunks) }));
      });
    });
    assert.equal(packed.headers['content-encoding'], 'gzip');
    assert.equal(zlib.gunzipSync(packed.body).toString(), page);
  });

  for (const [accept, gzip] of [['gzip', true], ['gzip;q=0', false],
    ['gzip; q=0.5', true], ['identity', false], ['*', true], ['*;q=0', false],
    ['br, gzip;q=0', false]]) {
    it(`Accept-Encoding ${accept}: ${gzip ? 'gzip' : 'not compressed'}`,
      async () => {
        const answer = await request(port, 'GET /',
          `Accept-Encoding: ${accept}\r\n`);
        assert.equal(answer.headers['content-encoding'],
          gzip ? 'gzip' : undefined);
        assert.equal((gzip ? zlib.gunzipSync(answer.body) : answer.body)
          .toString(), page);
      });
  }

  it('answers a copy still good with 304, and a changed file anew', async () => {
    const first = await request(port, 'GET /');
    assert.match(first.headers.etag, /^"[^"]+"$/);
    assert.ok(first.headers['last-modified']);
    for (const header of [`If-None-Match: ${first.headers.etag}`,
      `If-Modified-Since: ${first.headers['last-modified']}`]) {
      const again = await request(port, 'GET /', `${header}\r\n`);
      assert.equal(again.status, 304, header);
      assert.equal(again.body.length, 0, header);
    }
    const packed = await request(port, 'GET /', 'Accept-Encoding: gzip\r\n');
    assert.notEqual(packed.headers.etag, first.headers.etag);
    const file = path.join(site, 'index.html');
    fs.writeFileSync(file, page + 'y');
    const later = new Date(Date.now() + 5000);
    fs.utimesSync(file, later, later);
    const changed = await request(port, 'GET /',
      `If-None-Match: ${first.headers.etag}\r\n`);
    assert.equal(changed.status, 200);
    assert.equal(changed.body.toString(), page + 'y');
    assert.notEqual(changed.headers.etag, first.headers.etag);
    fs.writeFileSync(file, page);
  });

  it('drops a client that has not sent its headers, and stays up', async () => {
    const quick = await serve(site, 0, { headersTimeout: 500 });
    try {
      const quickPort = quick.address().port;
      const started = Date.now();
      const closed = await new Promise((resolve) => {
        const socket = net.connect(quickPort, '127.0.0.1', () => {
          socket.write('GET / HTTP/1.1\r\nHost: 127.0.0.1\r\n');
        });
        socket.on('data', () => {});
        socket.on('close', () => resolve(Date.now() - started));
        socket.on('error', () => {});
        setTimeout(() => { socket.destroy(); resolve(null); }, 5000);
      });
      assert.ok(closed !== null && closed < 4000, `closed after ${closed} ms`);
      assert.equal((await request(quickPort, 'GET /')).status, 200);
    } finally {
      quick.close();
    }
  });

  // A socket that sends `bytes`, one byte every `gapMs`, until the
  // server closes it: what it was answered, and after how long.
  const trickle = (toPort, bytes, gapMs) => new Promise((resolve) => {
    const started = Date.now();
    const socket = net.connect(toPort, '127.0.0.1');
    let answer = '';
    let at = 0;
    const timer = setInterval(() => {
      if (at < bytes.length) {
        socket.write(bytes[at]);
        at += 1;
      }
    }, gapMs);
    socket.on('data', (chunk) => { answer += chunk; });
    socket.on('close', () => {
      clearInterval(timer);
      resolve({ answer, ms: Date.now() - started });
    });
    socket.on('error', () => {});
  });

  it('drops a client that trickles its headers while others are served',
    async () => {
      const quick = await serve(site, 0, { headersTimeout: 1000 });
      const quickPort = quick.address().port;
      let served = 0;
      let busy = true;
      const others = (async () => {
        while (busy) {
          served += (await request(quickPort, 'GET /')).status === 200;
          await new Promise((resolve) => setTimeout(resolve, 50));
        }
      })();
      try {
        const slow = await trickle(quickPort,
          'GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Slow: ' + 'z'.repeat(200),
          100);
        assert.match(slow.answer, /^HTTP\/1\.1 408 /);
        assert.ok(slow.ms < 15000, `dropped after ${slow.ms} ms`);
        assert.ok(served > 0);
      } finally {
        busy = false;
        await others;
        quick.close();
      }
    });

  it('frees the descriptor of each client it gives up on', async () => {
    const quick = await serve(site, 0, { headersTimeout: 500 });
    try {
      const quickPort = quick.address().port;
      // Silent clients that never close: the server must close them.
      const sockets = await Promise.all(Array.from({ length: 50 }, () =>
        new Promise((resolve) => {
          const socket = net.connect(quickPort, '127.0.0.1',
            () => resolve(socket));
          socket.on('error', () => {});
        })));
      const open = () => new Promise((resolve) =>
        quick.getConnections((error, count) => resolve(count)));
      const until = Date.now() + 15000;
      while (await open() > 0 && Date.now() < until) {
        await new Promise((resolve) => setTimeout(resolve, 100));
      }
      assert.equal(await open(), 0);
      sockets.forEach((socket) => socket.destroy());
    } finally {
      quick.close();
    }
  });

  it('answers a normal request at a low descriptor limit after silent clients',
    async () => {
      const script = path.resolve(here, '../serve.mjs');
      const { spawn } = await import('node:child_process');
      const child = spawn('sh', ['-c', 'ulimit -n 64 && exec "$0" "$@"',
        process.execPath, script, site, '0'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
      const silent = [];
      try {
        const childPort = await new Promise((resolve) => {
          child.stdout.once('data', (data) =>
            resolve(Number(/:(\d+)\//.exec(String(data))[1])));
        });
        for (let i = 0; i < 100; i += 1) {
          const socket = net.connect(childPort, '127.0.0.1');
          socket.on('error', () => {});
          silent.push(socket);
        }
        // Once the silent ones have had their five seconds, a request
        // gets a descriptor again.
        let answer = null;
        const until = Date.now() + 30000;
        while (Date.now() < until) {
          answer = await request(childPort, 'GET /').catch(() => null);
          if (answer?.status === 200) {
            break;
          }
          await new Promise((resolve) => setTimeout(resolve, 500));
        }
        assert.equal(answer?.status, 200);
      } finally {
        silent.forEach((socket) => socket.destroy());
        child.kill();
      }
    });

  it('answers 431 to headers too large, and stays up', async () => {
    const answer = await request(port, 'GET /',
      `X-Large: ${'a'.repeat(20000)}\r\n`);
    assert.equal(answer.status, 431);
    assert.equal((await request(port, 'GET /')).status, 200);
  });

  it('follows no symbolic link out of the site', async () => {
    const outside = scratchFolder('eskerwyn-out-');
    try {
      fs.writeFileSync(path.join(outside, 'secret.txt'), 'secret');
      fs.symlinkSync(path.join(outside, 'secret.txt'),
        path.join(site, 'link.txt'));
      fs.symlinkSync(outside, path.join(site, 'folder'));
      for (const line of ['GET /link.txt', 'GET /folder/secret.txt']) {
        const answer = await request(port, line);
        assert.equal(answer.status, 404, line);
        assert.doesNotMatch(answer.body.toString(), /secret/);
      }
    } finally {
      fs.rmSync(path.join(site, 'link.txt'), { force: true });
      fs.rmSync(path.join(site, 'folder'), { force: true });
      fs.rmSync(outside, { recursive: true, force: true });
    }
  });

  for (const [name, header, status] of [
    ['a date in the future', new Date(Date.now() + 86400000).toUTCString(),
      200],
    ['no date at all', 'yesterday', 200],
    ['a date of another form than HTTP\'s', '2026-12-30T00:00:00Z', 200],
    ['the file\'s own date, in the obsolete asctime form', null, 304],
  ]) {
    it(`If-Modified-Since, ${name}: ${status}`, async () => {
      const first = await request(port, 'GET /');
      const value = header ?? new Date(first.headers['last-modified'])
        .toUTCString().replace(/^(\w+), (\d+) (\w+) (\d+) (.*) GMT$/,
          (all, day, date, month, year, time) =>
            `${day} ${month} ${date.replace(/^0/, ' ')} ${time} ${year}`);
      const answer = await request(port, 'GET /',
        `If-Modified-Since: ${value}\r\n`);
      assert.equal(answer.status, status, value);
    });
  }

  it('keeps its memory bounded under 800 requests at once', async (t) => {
    // A file worth compressing, asked for by all at once, with gzip.
    fs.writeFileSync(path.join(site, 'text.01234567.js'),
      'let text = "' + 'the King flees '.repeat(20000) + '";\n');
    const script = path.resolve(here, '../serve.mjs');
    const { spawn } = await import('node:child_process');
    const child = spawn(process.execPath, [script, site, '0'],
      { stdio: ['ignore', 'pipe', 'inherit'] });
    try {
      const childPort = await new Promise((resolve) => {
        child.stdout.once('data', (data) =>
          resolve(Number(/:(\d+)\//.exec(String(data))[1])));
      });
      const answers = await Promise.all(Array.from({ length: 800 }, () =>
        request(childPort, 'GET /text.01234567.js',
          'Accept-Encoding: gzip\r\n')));
      assert.ok(answers.every((a) => a.status === 200));
      const status = fs.readFileSync(`/proc/${child.pid}/status`, 'utf8');
      const peak = Number(/VmHWM:\s+(\d+) kB/.exec(status)[1]);
      t.diagnostic(`peak memory of the server: ${Math.round(peak / 1024)} MB`);
      assert.ok(peak < 200 * 1024, `${peak} kB`);
    } finally {
      child.kill();
    }
  });

  it('keeps hashed names for a year and asks anew for the page', async () => {
    assert.equal((await request(port, 'GET /')).headers['cache-control'],
      'no-cache');
    assert.match((await request(port, 'GET /page.01234567.js'))
      .headers['cache-control'], /max-age=31536000, immutable/);
  });

  for (const [name, line, status] of [
    ['HEAD has no body', 'HEAD /index.html', 200],
    ['POST is refused', 'POST /', 405],
    ['DELETE is refused', 'DELETE /index.html', 405],
    ['a missing file', 'GET /nothing.js', 404],
    ['a stray percent sign', 'GET /%', 400],
    ['an encoded NUL', 'GET /%00', 400],
    // The way out is folded back into the site, where nothing is.
    ['a path out of the site', 'GET /../../etc/passwd', 404],
  ]) {
    it(`${name}: ${status}, and the server stays up`, async () => {
      const answer = await request(port, line);
      assert.equal(answer.status, status);
      if (line.startsWith('HEAD') || status === 405) {
        assert.equal(answer.body.length, 0);
      }
      assert.equal((await request(port, 'GET /')).status, 200);
    });
  }

  it('listens on 127.0.0.1 only', () => {
    assert.equal(server.address().address, '127.0.0.1');
  });

  it('names WEB_PORT in one line when the port is in use', () => {
    const script = path.resolve(here, '../serve.mjs');
    const run = spawnSync(process.execPath, [script, site, String(port)],
      { encoding: 'utf8', timeout: 10000 });
    assert.equal(run.status, 1);
    assert.equal(run.stderr.trim().split('\n').length, 1);
    assert.match(run.stderr, /WEB_PORT/);
  });

  it('streams a file rather than reading it whole', async () => {
    const big = path.join(site, 'big.01234567.png');
    fs.writeFileSync(big, Buffer.alloc(8 * 1024 * 1024, 7));
    const length = await new Promise((resolve) => {
      http.get(`http://127.0.0.1:${port}/big.01234567.png`, (response) => {
        let total = 0;
        let chunks = 0;
        response.on('data', (chunk) => {
          total += chunk.length;
          chunks += 1;
        });
        response.on('end', () => resolve({ total, chunks }));
      });
    });
    assert.equal(length.total, 8 * 1024 * 1024);
    assert.ok(length.chunks > 1);
    // Never compressed, so never compressed again for each request.
    const asked = await request(port, 'HEAD /big.01234567.png',
      'Accept-Encoding: gzip\r\n');
    assert.equal(asked.headers['content-encoding'], undefined);
    assert.equal(Number(asked.headers['content-length']), 8 * 1024 * 1024);
  });
});
