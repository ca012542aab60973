#!/usr/bin/env bash
# The live view's speed side by side: from a save of the source (a new file renamed over it) to
# the frame that shows the change on the terminal (runview --watch in a pseudo-terminal, 80 x 25),
# against corvilc compiling the same source, on the demo and on the benchmark source (about
# 10 MB, 2000 pages). Median of interleaved rounds; prints both and their ratio. The live view
# waits for the writes to settle (about 100 ms without a change) before it compiles, and that
# wait is part of its figure. Also prints runview's CPU time over 10 idle seconds.
# Skips (exit 0) when the built programs or python3 are missing.
# Usage: bench/live_view_vs_corvilc.sh BUILD_DIR [ROUNDS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
rounds=${2:-7}
for program in corvilc runview bench/compiler_bench; do
  if [ ! -x "$build/$program" ]; then
    echo "live_view_vs_corvilc: $program not built in $build; skipped"
    exit 0
  fi
done
command -v python3 >/dev/null || { echo "live_view_vs_corvilc: no python3; skipped"; exit 0; }
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/demo" "$work/big"
cp "$here/examples/"*.hls "$work/demo/"
"$build/bench/compiler_bench" --write-source "$work/big" >/dev/null

python3 -u - "$build" "$work" "$rounds" <<'PY'
import fcntl, os, pty, re, select, statistics, struct, subprocess, sys, termios, time

build, work, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])

def base_source(path):
    """The source with the first !CATEGORY line's reveal effect taken off, and the first text
    line after it, which the marker takes the place of."""
    lines = open(path, encoding="latin-1").read().split("\n")
    first = next(i for i, l in enumerate(lines) if l.upper().startswith("!CATEGORY"))
    lines[first] = re.sub(r"\s+DISPLAY=\S+", "", lines[first], flags=re.I)
    at = next(i for i in range(first + 1, len(lines)) if lines[i] and lines[i][0] != "!")
    return lines, at

def save(path, lines, at, marker):
    text = "\n".join(lines[:at] + [marker] + lines[at + 1:])
    with open(path + ".new", "w", encoding="latin-1") as f:
        f.write(text)
    os.rename(path + ".new", path)

def read_until(fd, token, limit):
    seen = b""
    end = time.monotonic() + limit
    while token not in seen:
        left = end - time.monotonic()
        if left <= 0:
            raise SystemExit("live_view_vs_corvilc: no frame showed %r" % token)
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            seen += os.read(fd, 65536)
    return time.monotonic()

def cpu_ticks(pid):
    fields = open("/proc/%d/stat" % pid).read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])

def measure(name, directory, source):
    path = os.path.join(directory, source)
    lines, at = base_source(path)
    save(path, lines, at, "Live round AAAAAAAA")
    compile_times = []
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(directory)
        os.environ["TERM"] = "xterm-256color"
        os.environ.pop("CORVIL_KEYS", None)
        os.environ.pop("CORVIL_KEYFILE", None)
        os.execv(os.path.join(build, "runview"), ["runview", "--watch", source])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    read_until(fd, b"AAAAAAAA", 60)
    frames = []
    for r in range(1, rounds + 1):
        start = time.monotonic()
        subprocess.run([os.path.join(build, "corvilc"), "-q", "-w", source, "-o",
                        os.path.join(work, "out.hlp")], cwd=directory, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        compile_times.append(time.monotonic() - start)
        token = chr(ord("A") + r) * 8
        start = time.monotonic()
        save(path, lines, at, "Live round " + token)
        frames.append(read_until(fd, token.encode(), 60) - start)
        time.sleep(0.3)
    before = cpu_ticks(pid)
    time.sleep(10)
    idle = cpu_ticks(pid) - before
    os.write(fd, b"\x1b")
    # What runview writes as it ends (the source's warnings) is read, so that it can end.
    while True:
        try:
            if not os.read(fd, 65536):
                break
        except OSError:
            break
    os.waitpid(pid, 0)
    frame, compiled = statistics.median(frames), statistics.median(compile_times)
    hz = os.sysconf("SC_CLK_TCK")
    print("%s: %d rounds interleaved (median)" % (name, rounds))
    print("  save to new frame  %8.1f ms" % (frame * 1000))
    print("  corvilc            %8.1f ms" % (compiled * 1000))
    print("  ratio live view / corvilc = %.2f (the settling wait of about 100 ms included)"
          % (frame / compiled))
    print("  idle CPU over 10 s: %.0f ms" % (idle * 1000.0 / hz))

measure("demo", os.path.join(work, "demo"), "demo.hls")
measure("10 MB source", os.path.join(work, "big"), "big.hls")
PY
