#!/usr/bin/env bash
# The dependency graph of the kit's own libraries and programs as CMake sees it (cmake
# --graphviz on a configured build), as plain text: one line per target, "target -> deps" in
# the order of the layers, then the outside libraries once. Checks that every edge points down
# the layers (platform <- console <- format <- viewer, editor, compiler <- author, live, lsp <- programs;
# the compiler uses the file format, never the viewer) and exits with 1, naming the edge, when one
# does not.
# Usage: tools/deps_graph.sh [BUILD_DIR]   (build by default; `make deps` runs it)
set -euo pipefail
build=${1:-build}
[ -f "$build/CMakeCache.txt" ] || { echo "deps_graph: $build is not a configured build" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake --graphviz="$work/deps.dot" "$build" >/dev/null
awk '
  BEGIN {
    # Layer of each of our targets: a dependency must be on a lower layer.
    libraryCount = split("platform console format viewer editor compiler md2hls_convert author live lsp",
                         libraries, " ")
    layer["platform"] = 0; layer["console"] = 1; layer["format"] = 2; layer["viewer"] = 3
    layer["editor"] = 3; layer["compiler"] = 3; layer["md2hls_convert"] = 3; layer["author"] = 5
    layer["lsp"] = 5; layer["live"] = 5
    programCount = split("runview corvil keyview corvilc hlp2hls hlp2txt hlp2html md2hls corvil-lsp",
                         programs, " ")
    for (i in programs) layer[programs[i]] = 6
    n = 0
  }
  # Edges carry their names in a trailing comment: // from -> to
  / -> / && /\/\/ / {
    sub(/.*\/\/ /, "")
    split($0, ends, " -> ")
    from = ends[1]; to = ends[2]
    if (!(from in layer)) next
    if (to in layer) {
      deps[from] = deps[from] " " to
      if (layer[to] >= layer[from]) { bad = bad "against the layers: " from " -> " to "\n" }
    } else if (!(to in outside)) {
      outside[to] = 1; outsideList = outsideList " " to
    }
  }
  # The dependencies of target, from the top layer down.
  function listed(target,    i, text) {
    text = ""
    for (i = libraryCount; i >= 1; --i) {
      if (index(deps[target] " ", " " libraries[i] " ") > 0) text = text " " libraries[i]
    }
    return text
  }
  END {
    for (i = 1; i <= libraryCount; ++i) print libraries[i] " ->" listed(libraries[i])
    for (i = 1; i <= programCount; ++i) print programs[i] " ->" listed(programs[i])
    print "(outside libraries:" outsideList ")"
    if (bad != "") { printf "%s", bad > "/dev/stderr"; exit 1 }
  }
' "$work/deps.dot"
