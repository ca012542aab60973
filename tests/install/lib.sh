# Shared by the install tests: a fresh $WORK directory removed at exit, failure reports, golden
# screens compared as the unit tests compare them, and runs with the build and source trees out
# of reach. The caller sets BUILD and SOURCE.
WORK=$(mktemp -d)
cleanups=()
cleanup() {
  local step
  for step in "${cleanups[@]}"; do eval "$step"; done
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*"
  exit 1
}

# The project version the build was configured with.
version() { sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$BUILD/CMakeCache.txt"; }

# Compares the screen dumps in file with tests/golden/name.txt, in the golden form of the unit
# tests (tests/golden_form of the build). A missing golden
# fails; CORVIL_UPDATE_GOLDEN=1 writes it instead (review every rewrite as a diff). On a
# mismatch the actual screens are written beside the golden and the differences shown.
golden() {
  local name=$1 file=$2 want="$SOURCE/tests/golden/$1.txt"
  "$BUILD/tests/golden_form" "$file" >"$WORK/$name.golden" || fail "cannot read $file"
  if [ "${CORVIL_UPDATE_GOLDEN:-}" = 1 ]; then
    cp "$WORK/$name.golden" "$want"
    return 0
  fi
  [ -f "$want" ] || { cp "$WORK/$name.golden" "$want.actual.txt"; fail "missing golden $want"; }
  if ! cmp -s "$want" "$WORK/$name.golden"; then
    cp "$WORK/$name.golden" "$want.actual.txt"
    diff "$want" "$WORK/$name.golden" | head -40
    fail "screen differs from $want (actual in $want.actual.txt)"
  fi
}

# The first screen dump of a dump file.
first_dump() { awk '{ print } $0 == "==" { exit }' "$1"; }

# Runs a command with a clean environment (PATH, HOME, LANG and the assignments given before
# the command) in directory, with the build and source trees hidden under empty file systems in
# a private mount namespace, so that nothing of them can be read. Where no such namespace can be
# made here, the command runs without the trees hidden, and a note says so once.
#   unreached DIRECTORY [NAME=VALUE]... COMMAND [ARGUMENT]...
if unshare -rm true 2>/dev/null; then
  hiding=yes
else
  hiding=no
  echo "note: no private mount namespace here: the build tree is only off PATH and the environment"
fi
unreached() {
  local directory=$1
  shift
  local run=(env -i PATH="${RUN_PATH:-/usr/bin:/bin}" HOME="$WORK" LANG=C.UTF-8 TERM=dumb "$@")
  if [ "$hiding" = yes ]; then
    unshare -rm bash -c 'mount -t tmpfs none "$1" && mount -t tmpfs none "$2" && cd "$3" &&
                         shift 3 && exec "$@"' hide "$BUILD" "$SOURCE" "$directory" "${run[@]}"
  else
    (cd "$directory" && exec "${run[@]}")
  fi
}
