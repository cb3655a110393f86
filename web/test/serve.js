// Serves the built page on 127.0.0.1 only: node web/test/serve.js DIR [PORT]. Only files inside
// DIR are served (no listing, nothing outside it, whatever the address asks for); / is the page.
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
};

function serve(dir, port) {
  const root = fs.realpathSync(dir);
  const server = http.createServer((req, res) => {
    let name;
    try {
      name = decodeURIComponent(new URL(req.url, "http://127.0.0.1").pathname);
    } catch (err) {
      res.writeHead(400).end();
      return;
    }
    if (name === "/") name = "/curlshot.html";
    const file = path.join(root, path.normalize(name));
    const type = types[path.extname(file)];
    if (req.method !== "GET" && req.method !== "HEAD") {
      res.writeHead(405).end();
      return;
    }
    fs.realpath(file, (err, real) => {
      if (err || !type || !real.startsWith(root + path.sep)) {
        res.writeHead(404, {"Content-Type": "text/plain"}).end("not found\n");
        return;
      }
      fs.stat(real, (err, stat) => {
        if (err || !stat.isFile()) {
          res.writeHead(404, {"Content-Type": "text/plain"}).end("not found\n");
          return;
        }
        res.writeHead(200, {"Content-Type": type, "Content-Length": stat.size, "Cache-Control": "no-cache"});
        if (req.method === "HEAD") res.end();
        else fs.createReadStream(real).pipe(res);
      });
    });
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, "127.0.0.1", () => resolve(server));
  });
}

module.exports = {serve};

if (require.main === module) {
  const [dir, port] = process.argv.slice(2);
  if (!dir) {
    console.error("usage: serve.js DIR [PORT]");
    process.exit(2);
  }
  serve(dir, Number(port || 8765)).then((server) => {
    console.log(`Curlshot: http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
  }, (err) => {
    console.error(`serve.js: ${err.message}`);
    process.exit(1);
  });
}
