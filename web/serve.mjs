// Serves the built site as a static host does, on 127.0.0.1 only: GET and
// HEAD, gzip when the browser asks for it (and not when it says q=0),
// Cache-Control, ETag and Last-Modified with 304 for a copy still good;
// each file is read and compressed once, while it stays the same, and a
// file over 2 MiB is streamed as it is, never compressed; nothing outside
// the site, symbolic links included.  A client whose request headers have
// not all come within a few seconds is answered 408 and its socket
// destroyed, however busy the server is; headers too large get 431.
// Usage: node web/serve.mjs [DIR] [PORT]  (port 0: any free one)
import crypto from 'node:crypto';
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { pipeline } from 'node:stream';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
  '.wasm': 'application/wasm',
  '.txt': 'text/plain; charset=utf-8',
};
const COMPRESSIBLE = new Set(['.html', '.js', '.css', '.svg',
  '.webmanifest', '.txt', '.wasm']);

// The file a request names inside the site, or an HTTP status instead.
function resolve(top, rawPath) {
  let wanted;
  try {
    wanted = decodeURIComponent(rawPath.split('?')[0]);
  } catch {
    return 400;
  }
  if (wanted.includes('\0') || !wanted.startsWith('/')) {
    return 400;
  }
  const file = path.join(top, path.normalize(wanted));
  // Nothing outside the site, however the path is spelt.
  if (file !== top && !file.startsWith(top + path.sep)) {
    return 403;
  }
  return wanted.endsWith('/') ? path.join(file, 'index.html') : file;
}

// Whether an Accept-Encoding header takes gzip: named (or *) with a
// quality above 0.
function acceptsGzip(header = '') {
  let gzip = null;
  let any = null;
  for (const part of header.split(',')) {
    const [name, ...params] = part.trim().toLowerCase().split(';');
    const q = params.map((p) => p.trim()).find((p) => p.startsWith('q='));
    const quality = q === undefined ? 1 : Number(q.slice(2));
    if (name === 'gzip' || name === 'x-gzip') {
      gzip = quality > 0;
    } else if (name === '*') {
      any = quality > 0;
    }
  }
  return gzip ?? any ?? false;
}

// The site's files as served: read, hashed and compressed once, kept
// while the file's size and time stay the same.  A file larger than
// this is streamed instead, never held whole, and not compressed: no
// file is compressed again for each request.
const KEPT_AT_MOST = 2 * 1024 * 1024;
const kept = new Map();
function contentsOf(file, stats, compressible) {
  if (stats.size > KEPT_AT_MOST) {
    return Promise.resolve({
      stream: true,
      etag: `W/"${stats.size.toString(36)}-${Math.floor(stats.mtimeMs).toString(36)}"`,
    });
  }
  const known = kept.get(file);
  if (known && known.size === stats.size && known.mtimeMs === stats.mtimeMs) {
    return known.ready;
  }
  const ready = fs.promises.readFile(file).then((raw) => ({
    raw,
    gzip: compressible ? zlib.gzipSync(raw, { level: 9 }) : null,
    etag: `"${crypto.createHash('sha256').update(raw).digest('base64url')
      .slice(0, 22)}"`,
  }));
  kept.set(file, { size: stats.size, mtimeMs: stats.mtimeMs, ready });
  ready.catch(() => kept.delete(file));
  return ready;
}

// An HTTP-date in any of its three forms (RFC 9110, 5.6.7), as a time;
// NaN for anything else.
const HTTP_DATES = [
  /^(Mon|Tue|Wed|Thu|Fri|Sat|Sun), \d{2} [A-Z][a-z]{2} \d{4} \d{2}:\d{2}:\d{2} GMT$/,
  /^(Monday|Tuesday|Wednesday|Thursday|Friday|Saturday|Sunday), \d{2}-[A-Z][a-z]{2}-\d{2} \d{2}:\d{2}:\d{2} GMT$/,
  /^(Mon|Tue|Wed|Thu|Fri|Sat|Sun) [A-Z][a-z]{2} [ \d]\d \d{2}:\d{2}:\d{2} \d{4}$/,
];
function httpDate(text) {
  return HTTP_DATES.some((form) => form.test(text))
    ? Date.parse(text.endsWith('GMT') ? text : `${text} GMT`) : NaN;
}

// Whether the client's copy is still the file's.  An If-Modified-Since
// that is no HTTP-date, or later than now, is no date at all: ignored.
function stillGood(request, etag, mtime) {
  const match = request.headers['if-none-match'];
  if (match !== undefined) {
    const strong = (tag) => tag.trim().replace(/^W\//, '');
    return match.split(',').some((t) => t.trim() === '*' ||
      strong(t) === strong(etag));
  }
  const since = httpDate(request.headers['if-modified-since'] || '');
  return !Number.isNaN(since) && since <= Date.now() &&
    Math.floor(mtime / 1000) * 1000 <= since;
}

// Answers a client outside any request (a timeout, bad headers), then
// frees its socket at once, whether or not it reads the answer.
function refuse(socket, status, reason) {
  if (!socket.destroyed && socket.writable) {
    socket.end(`HTTP/1.1 ${status} ${reason}\r\nConnection: close\r\n` +
      'Content-Length: 0\r\n\r\n', () => socket.destroy());
    setTimeout(() => socket.destroy(), 1000).unref();
  } else {
    socket.destroy();
  }
}

function send(response, status, headers = {}) {
  response.writeHead(status, { 'Content-Length': 0, ...headers });
  response.end();
}

// onRequest, if given, hears of each request (method and path), as an
// access log would.
export function serve(root, port = 0,
  { headersTimeout = 5000, onRequest = null } = {}) {
  const top = fs.realpathSync(path.resolve(root));
  // Each connection has headersTimeout for the headers of each request,
  // its first and each after an answer: a client that trickles them, or
  // says nothing, cannot keep a descriptor, however many others are
  // served meanwhile.
  const waiting = new Map();
  const awaitHeaders = (socket) => {
    clearTimeout(waiting.get(socket));
    waiting.set(socket, setTimeout(() => {
      waiting.delete(socket);
      refuse(socket, 408, 'Request Timeout');
    }, headersTimeout));
  };
  const server = http.createServer({
    maxHeaderSize: 16 * 1024,
    requestTimeout: 0,
    headersTimeout: 0,
  }, (request, response) => {
    clearTimeout(waiting.get(request.socket));
    waiting.delete(request.socket);
    response.on('finish', () => {
      if (!request.socket.destroyed) {
        awaitHeaders(request.socket);
      }
    });
    onRequest?.(request.method, request.url);
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      send(response, 405, { Allow: 'GET, HEAD' });
      return;
    }
    const named = resolve(top, request.url);
    if (typeof named === 'number') {
      send(response, named);
      return;
    }
    // Where a symbolic link leads counts, not where it stands.
    fs.realpath(named, (missing, file) => {
      if (missing || !file.startsWith(top + path.sep)) {
        send(response, 404);
        return;
      }
      serveFile(request, response, file);
    });
  });
  server.on('connection', (socket) => {
    awaitHeaders(socket);
    socket.on('close', () => {
      clearTimeout(waiting.get(socket));
      waiting.delete(socket);
    });
  });
  // A client that sends nonsense, or too much of it, is answered and
  // dropped; the server stays up.
  server.on('clientError', (error, socket) => {
    clearTimeout(waiting.get(socket));
    waiting.delete(socket);
    if (error.code === 'HPE_HEADER_OVERFLOW') {
      refuse(socket, 431, 'Request Header Fields Too Large');
    } else {
      refuse(socket, 400, 'Bad Request');
    }
  });
  return new Promise((done, failed) => {
    server.once('error', failed);
    server.listen(port, '127.0.0.1', () => {
      server.off('error', failed);
      done(server);
    });
  });
}

// The file, its headers, or 304 for a copy still good.
function serveFile(request, response, file) {
  fs.stat(file, (error, stats) => {
    if (error || !stats.isFile()) {
      send(response, 404);
      return;
    }
    const type = path.extname(file);
    const compressible = COMPRESSIBLE.has(type);
    contentsOf(file, stats, compressible).then((contents) => {
      const gzip = compressible && !contents.stream &&
        acceptsGzip(request.headers['accept-encoding']);
      const headers = {
        'Content-Type': TYPES[type] || 'application/octet-stream',
        // A name with its contents' hash in it never changes; anything
        // else (the page, its worker) is asked after each time.
        'Cache-Control': /\.[0-9a-f]{8}\.[a-z]+$/.test(file)
          ? 'public, max-age=31536000, immutable' : 'no-cache',
        'X-Content-Type-Options': 'nosniff',
        Vary: 'Accept-Encoding',
        ETag: gzip ? `${contents.etag.slice(0, -1)}-gz"` : contents.etag,
        'Last-Modified': stats.mtime.toUTCString(),
      };
      if (stillGood(request, headers.ETag, stats.mtimeMs)) {
        delete headers['Content-Type'];
        send(response, 304, headers);
        return;
      }
      if (gzip) {
        headers['Content-Encoding'] = 'gzip';
      }
      if (contents.stream) {
        headers['Content-Length'] = stats.size;
        response.writeHead(200, headers);
        if (request.method === 'HEAD') {
          response.end();
          return;
        }
        pipeline(fs.createReadStream(file), response, () => {});
        return;
      }
      const body = gzip ? contents.gzip : contents.raw;
      headers['Content-Length'] = body.length;
      response.writeHead(200, headers);
      response.end(request.method === 'HEAD' ? undefined : body);
    }, () => send(response, 404));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const root = process.argv[2] || 'build-web/site';
  const port = Number(process.argv[3] ?? 8080);
  try {
    const server = await serve(root, port);
    console.log(`eskerwyn: serving ${root} at ` +
      `http://127.0.0.1:${server.address().port}/`);
  } catch (error) {
    console.error(error.code === 'EADDRINUSE'
      ? `eskerwyn: port ${port} is in use; choose another with WEB_PORT=N`
      : `eskerwyn: cannot serve on port ${port}: ${error.message}`);
    process.exit(1);
  }
}
