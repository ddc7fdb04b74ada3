// Serves the built site on 127.0.0.1 only, every file from the site
// itself.  Usage: node web/serve.mjs [DIR] [PORT]  (port 0: any free one)
import http from 'node:http';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
};

export function serve(root, port = 0) {
  const top = path.resolve(root);
  const server = http.createServer((request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const wanted = path.normalize(decodeURIComponent(url.pathname));
    let file = path.join(top, wanted === '/' ? 'index.html' : wanted);
    // Nothing outside the site, however the path is spelt.
    if (file !== top && !file.startsWith(top + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    fs.readFile(file, (error, data) => {
      if (error) {
        response.writeHead(404).end();
        return;
      }
      response.writeHead(200, {
        'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      });
      response.end(data);
    });
  });
  return new Promise((resolve) => {
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const root = process.argv[2] || 'build-web/site';
  const server = await serve(root, Number(process.argv[3] || 8080));
  const { port } = server.address();
  console.log(`eskerwyn: serving ${root} at http://127.0.0.1:${port}/`);
}
