#!/usr/bin/env bash
# The language server against the batch compiler, side by side. First the time from a
# didChange of the demo to its publishDiagnostics, against `corvilc --check` on the same text
# (a process per check, as an editor's make runs it): medians of several rounds and their ratio
# (goal: at most 1.5). Then a 10 MB source: a completion request sent right after a change is
# answered while the check of that change still runs, before its diagnostics come.
# Usage: bench/lsp_vs_corvilc.sh BUILD_DIR [ROUNDS]
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
rounds=${2:-40}
command -v python3 >/dev/null || { echo "SKIP: no python3"; exit 0; }
[ -x "$build/corvil-lsp" ] && [ -x "$build/corvilc" ] || { echo "SKIP: build corvil-lsp and corvilc first"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build"/examples/demo.hls "$build"/examples/demo_ref.hls "$work/"

python3 - "$build" "$work" "$rounds" <<'PY'
import json, os, statistics, subprocess, sys, time

build, work, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
server = subprocess.Popen([build + "/corvil-lsp"], stdin=subprocess.PIPE, stdout=subprocess.PIPE)

def send(message):
    body = json.dumps(message).encode()
    server.stdin.write(b"Content-Length: %d\r\n\r\n" % len(body) + body)
    server.stdin.flush()

def receive():
    length = 0
    while True:
        line = server.stdout.readline()
        if line in (b"\r\n", b""):
            break
        if line.lower().startswith(b"content-length:"):
            length = int(line.split(b":")[1])
    return json.loads(server.stdout.read(length))

def wait_for(test):
    while True:
        message = receive()
        if test(message):
            return message

def diagnostics_of(uri, version):
    return lambda m: (m.get("method") == "textDocument/publishDiagnostics" and
                      m["params"]["uri"] == uri and m["params"].get("version") == version)

send({"jsonrpc": "2.0", "id": 1, "method": "initialize",
      "params": {"rootUri": "file://" + work, "capabilities": {}}})
wait_for(lambda m: m.get("id") == 1)
send({"jsonrpc": "2.0", "method": "initialized", "params": {}})

# --- The demo: didChange to publishDiagnostics, against corvilc --check.
demo = os.path.join(work, "demo.hls")
uri = "file://" + demo
text = open(demo, encoding="utf-8").read()
send({"jsonrpc": "2.0", "method": "textDocument/didOpen", "params": {"textDocument": {
    "uri": uri, "languageId": "corvil", "version": 1, "text": text}}})
wait_for(diagnostics_of(uri, 1))
server_times = []
# A blank added at the end of the first line (a comment) and taken away again: the source stays
# whole, so every check reads all of it, as corvilc does.
end = len(text.split("\n")[0].encode("utf-16-le")) // 2
for version in range(2, rounds + 2):
    edit = {"range": {"start": {"line": 0, "character": end}, "end": {"line": 0, "character": end}},
            "text": " "} if version % 2 == 0 else {
            "range": {"start": {"line": 0, "character": end}, "end": {"line": 0, "character": end + 1}},
            "text": ""}
    start = time.perf_counter()
    send({"jsonrpc": "2.0", "method": "textDocument/didChange", "params": {
        "textDocument": {"uri": uri, "version": version}, "contentChanges": [edit]}})
    published = wait_for(diagnostics_of(uri, version))
    server_times.append(time.perf_counter() - start)
    if any(d["severity"] == 1 for d in published["params"]["diagnostics"]):
        sys.exit("the demo has an error after the change")
compiler_times = []
for _ in range(rounds):
    start = time.perf_counter()
    subprocess.run([build + "/corvilc", "--check", "--quiet", "demo.hls"], cwd=work, check=True)
    compiler_times.append(time.perf_counter() - start)
lsp_ms = statistics.median(server_times) * 1000
corvilc_ms = statistics.median(compiler_times) * 1000
print("demo: didChange -> publishDiagnostics %.2f ms, corvilc --check %.2f ms, ratio %.2f (goal <= 1.5)"
      % (lsp_ms, corvilc_ms, lsp_ms / corvilc_ms))

# --- A 10 MB source: a completion during the check of a change.
lines = ["!. A long source for the language server's benchmark"]
for c in range(1, 201):
    lines.append('!CATEGORY=C%d "  Topic %d  "' % (c, c))
    for p in range(1, 9):
        if p > 1:
            lines.append('!PAGE %d "  Topic %d, page %d  "' % (p, c, p))
        for k in range(18):
            lines.append("Line %d of page %d: see ~(C%d)topic %d~ and more text to fill it up." %
                         (k, p, c % 200 + 1, c % 200 + 1))
    # Lines in a section that is off are read and skipped, as long sources carry them.
    lines.append("!IF UNSET")
    lines.extend(["Text of an unused draft, line %d, which the check reads and leaves out." % k
                  for k in range(560)])
    lines.append("!ENDIF")
big_text = "\n".join(lines) + "\n"
big = os.path.join(work, "big.hls")
open(big, "w").write(big_text)
big_uri = "file://" + big
send({"jsonrpc": "2.0", "method": "textDocument/didOpen", "params": {"textDocument": {
    "uri": big_uri, "languageId": "corvil", "version": 1, "text": big_text}}})
wait_for(diagnostics_of(big_uri, 1))
start = time.perf_counter()
subprocess.run([build + "/corvilc", "--check", "--quiet", "big.hls"], cwd=work, check=True)
big_check = time.perf_counter() - start
line = 2 + 1  # a text line of the first page: "Line 0 of page 1: see ~(C2)..."
column = len("Line 0 of page 1: see ~(")
start = time.perf_counter()
big_end = len(lines[0])
send({"jsonrpc": "2.0", "method": "textDocument/didChange", "params": {
    "textDocument": {"uri": big_uri, "version": 2}, "contentChanges": [{"range": {
        "start": {"line": 0, "character": big_end}, "end": {"line": 0, "character": big_end}},
        "text": " "}]}})
send({"jsonrpc": "2.0", "id": 2, "method": "textDocument/completion", "params": {
    "textDocument": {"uri": big_uri}, "position": {"line": line, "character": column}}})
answered = published = None
items = 0
while answered is None or published is None:
    message = receive()
    now = time.perf_counter() - start
    if message.get("id") == 2:
        answered, items = now, len(message["result"])
    elif diagnostics_of(big_uri, 2)(message):
        published = now
        if message["params"]["diagnostics"]:
            sys.exit("the 10 MB source has an error: " + json.dumps(message["params"]["diagnostics"][0]))
print("10 MB source (%.1f MB, corvilc --check %.0f ms): completion answered after %.1f ms with %d "
      "items, diagnostics of the change after %.0f ms" %
      (len(big_text) / 1e6, big_check * 1000, answered * 1000, items, published * 1000))
send({"jsonrpc": "2.0", "id": 3, "method": "shutdown", "params": None})
wait_for(lambda m: m.get("id") == 3)
send({"jsonrpc": "2.0", "method": "exit"})
server.wait(timeout=10)
ok = lsp_ms <= 1.5 * corvilc_ms and answered < published and items > 200
print("lsp_vs_corvilc: " + ("ok" if ok else "GOAL MISSED"))
sys.exit(0 if ok else 1)
PY
