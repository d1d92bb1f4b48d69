// The static server for the built site (scripts/play --web, the browser test). Each file goes out
// with its type and, when the browser accepts it, as its precompressed brotli or gzip copy
// (web/finish-site.mjs writes them), so a phone downloads about a third of the bytes.
//
//   node web/serve.mjs SITE_DIR [--port N] [--bind ADDRESS]     (port 0: any free port)
//
// Prints "serve: http://ADDRESS:PORT/" once it listens. Only GET and HEAD of files inside SITE_DIR
// are answered; anything else (another folder, a name with "..", a missing file) is a plain error.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript; charset=utf-8', '.mjs': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.json': 'application/json',
  '.webmanifest': 'application/manifest+json', '.png': 'image/png', '.svg': 'image/svg+xml', '.css': 'text/css',
};
// Best first; the copy's suffix and the Content-Encoding it is sent with.
const encodings = [['br', '.br'], ['gzip', '.gz']];

function accepts(header, encoding) {
  return (header ?? '').split(',').some(part => {
    const [name, ...params] = part.trim().split(';');
    const q = params.map(p => /^\s*q=([\d.]+)/.exec(p)).find(Boolean);
    return name.trim().toLowerCase() === encoding && (!q || Number(q[1]) > 0);
  });
}

function fail(res, status, text) {
  res.writeHead(status, { 'Content-Type': 'text/plain; charset=utf-8' });
  res.end(text + '\n');
}

export function serve(site, { port = 8080, bind = '127.0.0.1' } = {}) {
  const root = fs.realpathSync(site);
  const server = http.createServer((req, res) => {
    if (req.method !== 'GET' && req.method !== 'HEAD') return fail(res, 405, 'only GET and HEAD');
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    } catch {
      return fail(res, 400, 'bad address');
    }
    if (name.endsWith('/')) name += 'index.html';
    const file = path.join(root, path.normalize(name));
    if (name.includes('\0') || name.split('/').includes('..') || !file.startsWith(root + path.sep))
      return fail(res, 404, 'not found');
    let stat;
    try {
      stat = fs.statSync(file);
    } catch {
      return fail(res, 404, 'not found');
    }
    if (!stat.isFile()) return fail(res, 404, 'not found');
    const headers = {
      'Content-Type': types[path.extname(file)] ?? 'application/octet-stream',
      'Cache-Control': 'no-cache',  // revalidate each time: a rebuilt site shows on the next load
      'Last-Modified': stat.mtime.toUTCString(),
      'Vary': 'Accept-Encoding',
    };
    if (req.headers['if-modified-since'] === headers['Last-Modified']) {
      res.writeHead(304, headers);
      return res.end();
    }
    let body = file;
    for (const [encoding, suffix] of encodings) {
      const copy = file + suffix;
      if (!accepts(req.headers['accept-encoding'], encoding) || !fs.existsSync(copy)) continue;
      const copyStat = fs.statSync(copy);
      if (copyStat.mtimeMs < stat.mtimeMs) continue;  // older than its file: stale
      body = copy;
      stat = copyStat;
      headers['Content-Encoding'] = encoding;
      break;
    }
    headers['Content-Length'] = stat.size;
    res.writeHead(200, headers);
    if (req.method === 'HEAD') return res.end();
    fs.createReadStream(body).pipe(res);
  });
  return new Promise((resolve, reject) => {
    server.on('error', reject);
    server.listen(port, bind, () => resolve(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const args = process.argv.slice(2);
  const site = args.shift();
  const options = {};
  while (args.length) {
    const [flag, value] = args.splice(0, 2);
    if (flag === '--port' && /^\d+$/.test(value ?? '') && Number(value) < 65536) options.port = Number(value);
    else if (flag === '--bind' && value) options.bind = value;
    else {
      console.error('usage: node web/serve.mjs SITE_DIR [--port N] [--bind ADDRESS]');
      process.exit(2);
    }
  }
  if (!site || !fs.existsSync(site)) {
    console.error(`serve: no site in ${site}`);
    process.exit(2);
  }
  const server = await serve(site, options).catch(e => {
    console.error(`serve: ${e.message}`);
    process.exit(1);
  });
  const { address, port } = server.address();
  console.log(`serve: http://${address}:${port}/`);
}
