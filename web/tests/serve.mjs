// A small static server for the built page, on 127.0.0.1 only. It serves the files of one
// folder by their bare names (nothing else can be reached), gzipped where the browser takes it,
// and stops by itself after a stretch without requests. The page is served cross-origin isolated
// (its sound then goes through shared memory) unless isolated is false.
//
//   node serve.mjs FOLDER [PORT] [--idle-minutes N]
// Prints "serving http://127.0.0.1:PORT/space4.html" once it listens.
import { createServer } from 'node:http';
import { readdirSync, readFileSync } from 'node:fs';
import { join, extname } from 'node:path';
import { gzipSync } from 'node:zlib';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
};

export function startServer(folder, port = 0, idleMinutes = 60, isolated = true) {
  const files = new Map();
  for (const name of readdirSync(folder)) {
    if (!kTypes[extname(name)]) continue;
    const body = readFileSync(join(folder, name));
    files.set('/' + name, { body, gzipped: gzipSync(body, { level: 9 }), type: kTypes[extname(name)] });
  }
  let idle;
  const server = createServer((request, response) => {
    clearTimeout(idle);
    idle = setTimeout(() => stop(), idleMinutes * 60_000);
    const path = new URL(request.url, 'http://127.0.0.1').pathname;
    const file = files.get(path === '/' ? '/space4.html' : path);
    if (!file || (request.method !== 'GET' && request.method !== 'HEAD')) {
      response.writeHead(404, { 'content-type': 'text/plain' });
      response.end('not found\n');
      return;
    }
    const gzip = /\bgzip\b/.test(request.headers['accept-encoding'] || '');
    const body = gzip ? file.gzipped : file.body;
    response.writeHead(200, {
      'content-type': file.type,
      'content-length': body.length,
      'cache-control': 'no-cache',
      ...(isolated ? { 'cross-origin-opener-policy': 'same-origin', 'cross-origin-embedder-policy': 'require-corp' } : {}),
      ...(gzip ? { 'content-encoding': 'gzip' } : {}),
    });
    response.end(request.method === 'HEAD' ? undefined : body);
  });
  idle = setTimeout(() => stop(), idleMinutes * 60_000);
  server.on('close', () => clearTimeout(idle));
  const stop = () => {
    server.close();
    server.closeAllConnections();
  };
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve({ server, stop, files, port: server.address().port }));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [folder, port = '8640', ...rest] = process.argv.slice(2);
  const idleAt = rest.indexOf('--idle-minutes');
  const idleMinutes = idleAt >= 0 ? Number(rest[idleAt + 1]) : 60;
  const { port: bound } = await startServer(folder, Number(port), idleMinutes);
  console.log(`serving http://127.0.0.1:${bound}/space4.html (stops after ${idleMinutes} idle minutes)`);
}
