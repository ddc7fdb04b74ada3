// Serves the built site as a static host does, on 127.0.0.1 only: GET and
// HEAD, gzip when the browser asks for it, Cache-Control, files streamed.
// Usage: node web/serve.mjs [DIR] [PORT]  (port 0: any free one)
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
  '.txt': 'text/plain; charset=utf-8',
};
const COMPRESSIBLE = new Set(['.html', '.js', '.css', '.svg',
  '.webmanifest', '.txt']);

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

function send(response, status, headers = {}) {
  response.writeHead(status, { 'Content-Length': 0, ...headers });
  response.end();
}

export function serve(root, port = 0) {
  const top = path.resolve(root);
  const server = http.createServer((request, response) => {
    if (request.method !== 'GET' && request.method !== 'HEAD') {
      send(response, 405, { Allow: 'GET, HEAD' });
      return;
    }
    const file = resolve(top, request.url);
    if (typeof file === 'number') {
      send(response, file);
      return;
    }
    fs.stat(file, (error, stats) => {
      if (error || !stats.isFile()) {
        send(response, 404);
        return;
      }
      const type = path.extname(file);
      const gzip = COMPRESSIBLE.has(type) &&
        /\bgzip\b/.test(request.headers['accept-encoding'] || '');
      const headers = {
        'Content-Type': TYPES[type] || 'application/octet-stream',
        // A name with its contents' hash in it never changes; anything
        // else (the page, its worker) is asked for anew each time.
        'Cache-Control': /\.[0-9a-f]{12}\.[a-z]+$/.test(file)
          ? 'public, max-age=31536000, immutable' : 'no-cache',
        'X-Content-Type-Options': 'nosniff',
        Vary: 'Accept-Encoding',
      };
      if (gzip) {
        headers['Content-Encoding'] = 'gzip';
      } else {
        headers['Content-Length'] = stats.size;
      }
      response.writeHead(200, headers);
      if (request.method === 'HEAD') {
        response.end();
        return;
      }
      const streams = [fs.createReadStream(file)];
      if (gzip) {
        streams.push(zlib.createGzip());
      }
      pipeline(...streams, response, () => {});
    });
  });
  // A client that sends nonsense is answered 400; the server stays up.
  server.on('clientError', (error, socket) => {
    if (socket.writable) {
      socket.end('HTTP/1.1 400 Bad Request\r\nConnection: close\r\n\r\n');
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
