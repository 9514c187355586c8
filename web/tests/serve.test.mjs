// scripts/web.sh serve: only the folder's own files, only to loopback names, and a sentence,
// not a stack trace, when it cannot start.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFile } from 'node:child_process';
import { request } from 'node:http';
import { mkdirSync, mkdtempSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { startServer } from './serve.mjs';

let dir, folder;
before(() => {
  dir = mkdtempSync(join(tmpdir(), 'space4-serve-'));
  folder = join(dir, 'site');
  mkdirSync(folder);
  writeFileSync(join(folder, 'space4.html'), '<p>page</p>');
  writeFileSync(join(dir, 'secret.js'), 'outside');
  symlinkSync(join(dir, 'secret.js'), join(folder, 'secret.js'));       // leads out: refused
  symlinkSync(join(folder, 'space4.html'), join(folder, 'alias.html')); // stays inside: served
  mkdirSync(join(folder, 'folder.js'));                                 // named like a file
});
after(() => rmSync(dir, { recursive: true, force: true }));

// A request with the given Host header: its status.
function get(port, path, host) {
  return new Promise((resolve, reject) => {
    const r = request({ host: '127.0.0.1', port, path, setHost: false, headers: host ? { host } : {} }, (response) => {
      response.resume();
      resolve(response.statusCode);
    });
    r.on('error', reject);
    r.end();
  });
}

test('files of the folder only, to loopback names only', async () => {
  const { stop, port, skipped } = await startServer(folder, 0, 1);
  try {
    const table = [
      ['/space4.html', `127.0.0.1:${port}`, 200],
      ['/alias.html', `localhost:${port}`, 200],
      ['/', `[::1]:${port}`, 200],
      ['/secret.js', `127.0.0.1:${port}`, 404],
      ['/folder.js', `127.0.0.1:${port}`, 404],
      ['/space4.html', `attacker.example:${port}`, 421],  // a rebound name
      ['/space4.html', '', 400],                         // none at all: HTTP/1.1 itself refuses
    ];
    for (const [path, host, status] of table) assert.equal(await get(port, path, host), status, `${path} for ${host}`);
    assert.deepEqual(skipped.sort(), ['folder.js: not a file', 'secret.js: a link that leads out of the folder']);
  } finally {
    stop();
  }
});

test('a port that is taken is told in a sentence', async () => {
  const { stop, port } = await startServer(folder, 0, 1);
  try {
    const result = await new Promise((resolve) => {
      execFile(process.execPath, [new URL('./serve.mjs', import.meta.url).pathname, folder, String(port)],
               (error, stdout, stderr) => resolve({ code: error ? error.code : 0, stderr }));
    });
    assert.equal(result.code, 1);
    assert.equal(result.stderr, `web: port ${port} is taken by another program; choose another with SPACE4_WEB_PORT=N.\n`);
  } finally {
    stop();
  }
});
