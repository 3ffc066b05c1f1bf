#!/usr/bin/env node
// Runs one session of DOSBox-X (the WebAssembly build of the npm package
// "emulators") under Node and reports what happened as one JSON object on
// standard output.
//
//   node dosbox-x-node.js JOB.json
//
// JOB.json:
//   { "conf": "dosbox-x.conf text, [autoexec] included",
//     "dir": "host folder whose files go into the emulator's working folder",
//     "marker": "text the autoexec echoes as its last line",
//     "collect": ["NAME.TXT", ...],        files read back when they exist
//     "keys": [ {"wait": "text"} | {"sleep": ms} | {"key": code} ... ],
//     "timeout": ms }
//
// The answer: { "status": "done" | "crash" | "timeout" | "error",
//   "console": text, "files": {name: base64}, "error": text }. "done" needs
//   the batch file's end marker. "crash" is an abort of the emulator itself
//   (a WebAssembly RuntimeError, or emscripten's "Aborted(...)"), never a
//   result of the DOS program; the caller runs such a session again.
// Exit status: 0 done, 3 crash, 4 timeout, 2 an error.

"use strict";

const fs = require("fs");
const path = require("path");

const REPO = path.resolve(__dirname, "..", "..");
const DIST = path.join(REPO, "node_modules", "emulators", "dist");

let answered = false;
const answer = { status: "timeout", console: "", files: {}, error: "" };

function finish(status, error) {
  if (answered) return;
  answered = true;
  answer.status = status;
  if (error) answer.error = String(error);
  process.stdout.write(JSON.stringify(answer) + "\n", () => {
    process.exit({ done: 0, crash: 3, timeout: 4 }[status] ?? 2);
  });
}

function isEmulatorAbort(err) {
  // The wasm traps ("null function", "unreachable", out of bounds) and
  // emscripten's abort() are the emulator failing, whatever the program did:
  // a WebAssembly.RuntimeError, or an error whose message emscripten begins
  // with "Aborted(". Any other error, whatever its text holds, is not.
  if (!err) return false;
  if (err instanceof WebAssembly.RuntimeError) return true;
  const message = typeof err === "object" && "message" in err ? err.message : err;
  return /^Aborted\(/.test(String(message));
}

process.on("uncaughtException", (err) => {
  finish(isEmulatorAbort(err) ? "crash" : "error", (err && err.stack) || err);
});
process.on("unhandledRejection", (err) => {
  finish(isEmulatorAbort(err) ? "crash" : "error", (err && err.stack) || err);
});

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

function listFiles(node, prefix, out) {
  for (const child of node.nodes || []) {
    const name = prefix ? prefix + "/" + child.name : child.name;
    if (child.nodes) listFiles(child, name, out);
    else out.push(name);
  }
  return out;
}

// The emulator yields to Node's event loop from inside its CPU loop when 24 ms
// of wall-clock time (Date.now) have passed since it last did. Taken while
// the shell starts up (DOS_Shell::Prepare writing to CON) that yield traps
// ("unreachable"); on a busy host the start-up takes long enough for it to
// happen in about half of the runs. The wall clock is held still until the
// shell has shown its first prompt, so that no optional yield falls there.
const realNow = Date.now;
const heldAt = realNow();
let clockHeld = true;
Date.now = () => (clockHeld ? heldAt : realNow());

async function main() {
  const job = JSON.parse(fs.readFileSync(process.argv[2], "utf8"));
  setTimeout(() => finish("timeout", "no end marker within " + job.timeout + " ms"),
             job.timeout || 60000).unref();

  require(path.join(DIST, "emulators.js"));
  const emulators = global.emulators;
  emulators.pathPrefix = DIST + "/";

  const files = [];
  for (const name of fs.readdirSync(job.dir)) {
    // A fresh Uint8Array: a small Buffer is a view into a shared pool.
    files.push({ path: name, contents: new Uint8Array(fs.readFileSync(path.join(job.dir, name))) });
  }
  files.push({ dosboxConf: job.conf, jsdosConf: { version: "8" } });

  // Silence the emulator's own chatter on our standard output.
  const log = console.log;
  console.log = () => {};
  console.warn = () => {};
  console.info = () => {};

  const ci = await emulators.dosboxXNode(files);
  let ended = null;
  let marked = false;  // the batch file's end marker was seen
  const ending = new Promise((resolve) => { ended = resolve; });
  let waiter = null;
  ci.events().onStdout((text) => {
    answer.console += text;
    if (clockHeld && answer.console.includes(":\\>")) clockHeld = false;
    if (waiter && answer.console.includes(waiter.text)) {
      const w = waiter;
      waiter = null;
      w.resolve();
    }
    if (answer.console.includes(job.marker)) {
      marked = true;
      ended();
    }
  });
  ci.events().onExit(() => ended());

  function waitFor(text) {
    if (answer.console.includes(text)) return Promise.resolve();
    return new Promise((resolve) => { waiter = { text, resolve }; });
  }

  for (const step of job.keys || []) {
    if (step.wait !== undefined) await waitFor(step.wait);
    else if (step.sleep !== undefined) await sleep(step.sleep);
    else if (step.key !== undefined) ci.simulateKeyPress(step.key);
  }
  await ending;
  // An emulator that ends before the batch file's end is no finished run.
  if (!marked) return finish("error", "the emulator ended before the batch file's end marker");
  // The marker is echoed before the last file handles close: give the
  // shell a moment to settle before reading.
  await sleep(100);
  const present = new Set(listFiles(await ci.fsTree(), "", []).map((n) => n.toUpperCase()));
  const names = listFiles(await ci.fsTree(), "", []);
  for (const want of job.collect || []) {
    const hit = names.find((n) => n.toUpperCase() === want.toUpperCase() ||
                                  n.toUpperCase().endsWith("/" + want.toUpperCase()));
    if (hit && present.has(hit.toUpperCase())) {
      answer.files[want] = Buffer.from(await ci.fsReadFile(hit)).toString("base64");
    }
  }
  console.log = log;
  finish("done");
}

main().catch((err) => finish(isEmulatorAbort(err) ? "crash" : "error", (err && err.stack) || err));
