#!/usr/bin/env bash
# Compiles the same sources with two builds of corvilc and compares everything they give: the
# exit status, what they print and the bytes of every file they write. The sources are the
# bundled examples, the compiler fuzz corpus (a flag byte, the main source, 0x1E, the include)
# and any number of captured cases (a directory with src/, main naming the source and check
# holding 1 for a check-only compile).
# Usage: bench/compiler_outputs_vs_before.sh OLD_CORVILC NEW_CORVILC [CASES_DIR...]
set -uo pipefail
old=$1
new=$2
shift 2
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
same=0
differ=0

# Runs one corvilc in a copy of the case and prints its status, its output and its files.
run() {
  local corvilc=$1 dir=$2 main=$3 check=$4
  local flags=(-q)
  [ "$check" = 1 ] && flags+=(--check)
  (cd "$dir" && "$corvilc" "${flags[@]}" -- "$main" 2>&1; echo "status $?") |
    sed "s|$dir|DIR|g"
  (cd "$dir" && find . -type f \( -iname '*.hlp' -o -iname '*.d' \) -print0 | sort -z |
    xargs -0 -r sha256sum)
}

compare() {
  local src=$1 main=$2 check=$3 name=$4
  rm -rf "$work/a" "$work/b"
  cp -a "$src" "$work/a"
  cp -a "$src" "$work/b"
  if [ "$(run "$old" "$work/a" "$main" "$check")" = "$(run "$new" "$work/b" "$main" "$check")" ]
  then
    same=$((same + 1))
  else
    differ=$((differ + 1))
    echo "differs: $name ($main)"
  fi
}

mkdir -p "$work/examples"
cp "$root"/examples/*.hls "$work/examples/"
for source in "$root"/examples/*.hls; do
  compare "$work/examples" "$(basename "$source")" 0 "examples"
done

for input in "$root"/fuzz/compiler/corpus/*; do
  [ -f "$input" ] || continue
  rm -rf "$work/fuzz" && mkdir "$work/fuzz"
  flag=$(head -c 1 "$input" | od -An -tu1 | tr -d ' ')
  tail -c +2 "$input" > "$work/whole"
  python3 - "$work/whole" "$work/fuzz" <<'EOF'
import sys
data = open(sys.argv[1], 'rb').read()
main, _, include = data.partition(b'\x1e')
open(sys.argv[2] + '/f.hls', 'wb').write(main)
open(sys.argv[2] + '/inc.hls', 'wb').write(include)
EOF
  compare "$work/fuzz" f.hls $((flag & 1)) "fuzz $(basename "$input")"
done

for cases in "$@"; do
  for case in "$cases"/*/; do
    [ -f "$case/main" ] || continue
    main=$(cat "$case/main")
    # A full DOS name pointed into the directory the case was taken from.
    case "$main" in *\\*) main=${main##*\\} ;; esac
    case "$main" in *[*?]*) continue ;; esac
    compare "$case/src" "$main" "$(cat "$case/check")" "$case"
  done
done
echo "same: $same, different: $differ"
[ "$differ" = 0 ]
