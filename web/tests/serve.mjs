// A small static server for the built page, on 127.0.0.1 only. It serves the regular files of one
// folder by their bare names (nothing else can be reached, and a link that leads out of the
// folder is not served), gzipped where the browser takes it, with validators so that a reload
// downloads nothing that has not changed, and stops by itself after a stretch without requests.
// It answers only requests addressed to a loopback name, so a web site that rebinds its own
// name to 127.0.0.1 cannot read the page through it. The page is served cross-origin isolated
// (its sound then goes through shared memory) unless isolated is false.
//
//   node serve.mjs FOLDER [PORT] [--idle-minutes N]
// Prints "serving http://127.0.0.1:PORT/space4.html" once it listens.
import { createHash } from 'node:crypto';
import { createServer } from 'node:http';
import { readdirSync, readFileSync, realpathSync, statSync } from 'node:fs';
import { join, extname, sep } from 'node:path';
import { gzipSync } from 'node:zlib';

const kTypes = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};
const kLoopbackNames = ['127.0.0.1', 'localhost', '[::1]'];

// The files the server may send: name -> { body, gzipped, type, etag, modified }; what it leaves
// out, and why, goes to skipped.
export function siteFiles(folder, skipped = []) {
  const root = realpathSync(folder);
  const files = new Map();
  for (const name of readdirSync(folder)) {
    if (!kTypes[extname(name)]) continue;
    let real;
    try {
      real = realpathSync(join(folder, name));
    } catch (e) {
      skipped.push(`${name}: a link to nothing`);
      continue;
    }
    if (!real.startsWith(root + sep)) { skipped.push(`${name}: a link that leads out of the folder`); continue; }
    const stat = statSync(real);
    if (!stat.isFile()) { skipped.push(`${name}: not a file`); continue; }
    const body = readFileSync(real);
    files.set('/' + name, {
      body,
      gzipped: gzipSync(body, { level: 9 }),
      type: kTypes[extname(name)],
      etag: '"' + createHash('sha256').update(body).digest('base64url').slice(0, 27) + '"',
      modified: stat.mtime.toUTCString(),
    });
  }
  return files;
}

// Whether a Host header names this machine's loopback (with or without a port), or one of hosts.
function addressedToUs(host, hosts) {
  if (!host) return false;
  const name = host.startsWith('[') ? host.slice(0, host.indexOf(']') + 1) : host.replace(/:\d+$/, '');
  return kLoopbackNames.includes(name.toLowerCase()) || hosts.includes(name.toLowerCase());
}

// hosts: names besides the loopback ones that the server answers to (tests reach it by a name
// that is not a secure context).
export function startServer(folder, port = 0, idleMinutes = 60, isolated = true, { hosts = [] } = {}) {
  const skipped = [];
  const files = siteFiles(folder, skipped);
  let idle;
  const server = createServer((request, response) => {
    clearTimeout(idle);
    idle = setTimeout(() => stop(), idleMinutes * 60_000);
    const refuse = (status, text) => {
      response.writeHead(status, { 'content-type': 'text/plain' });
      response.end(text + '\n');
    };
    if (!addressedToUs(request.headers.host, hosts)) return refuse(421, 'this server answers only at 127.0.0.1');
    const path = new URL(request.url, 'http://127.0.0.1').pathname;
    const file = files.get(path === '/' ? '/space4.html' : path);
    if (!file || (request.method !== 'GET' && request.method !== 'HEAD')) return refuse(404, 'not found');
    const gzip = /\bgzip\b/.test(request.headers['accept-encoding'] || '');
    const headers = {
      'content-type': file.type,
      // Kept, and asked after at each use: an unchanged file comes back as 304, without a body.
      'cache-control': 'no-cache',
      etag: file.etag,
      'last-modified': file.modified,
      vary: 'accept-encoding',
      ...(isolated ? { 'cross-origin-opener-policy': 'same-origin', 'cross-origin-embedder-policy': 'require-corp' } : {}),
    };
    const tags = (request.headers['if-none-match'] || '').split(',').map((t) => t.trim().replace(/^W\//, ''));
    if (tags.includes(file.etag) || tags.includes('*')) {
      response.writeHead(304, headers);
      response.end();
      return;
    }
    const body = gzip ? file.gzipped : file.body;
    response.writeHead(200, { ...headers, 'content-length': body.length, ...(gzip ? { 'content-encoding': 'gzip' } : {}) });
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
    server.listen(port, '127.0.0.1', () => resolve({ server, stop, files, skipped, port: server.address().port }));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [folder, port = '8640', ...rest] = process.argv.slice(2);
  const idleAt = rest.indexOf('--idle-minutes');
  const idleMinutes = idleAt >= 0 ? Number(rest[idleAt + 1]) : 60;
  try {
    const { port: bound, skipped } = await startServer(folder, Number(port), idleMinutes);
    for (const s of skipped) console.error(`web: not served: ${s}`);
    console.log(`serving http://127.0.0.1:${bound}/space4.html (stops after ${idleMinutes} idle minutes)`);
  } catch (e) {
    if (e.code === 'EADDRINUSE') console.error(`web: port ${port} is taken by another program; choose another with SPACE4_WEB_PORT=N.`);
    else if (e.code === 'EACCES') console.error(`web: port ${port} may not be opened by this user; choose one above 1023 with SPACE4_WEB_PORT=N.`);
    else if (e.code === 'ENOENT' || e.code === 'ENOTDIR') console.error(`web: ${folder} is not a folder that can be served.`);
    else console.error(`web: cannot serve ${folder}: ${e.message}`);
    process.exit(1);
  }
}
