#!/usr/bin/env bash
# The installed man pages: each renders with no warning from groff or man, has the sections a
# reader looks for in their usual order, names in SEE ALSO every other program of the kit and
# describes every option its program's --help lists; corvil(1) and runview(1) describe every
# CORVIL_* variable the programs read.
set -u
BUILD=$(cd "${1:-build}" && pwd)
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/lib.sh"
STAGE=$WORK/stage
DESTDIR=$STAGE cmake --install "$BUILD" --prefix /usr >"$WORK/install.log" 2>&1 ||
  fail "install failed: $(cat "$WORK/install.log")"
MAN=$STAGE/usr/share/man/man1
ls "$MAN"/*.1.gz >/dev/null 2>&1 || fail "no man pages installed"

sections='NAME SYNOPSIS DESCRIPTION OPTIONS ENVIRONMENT FILES EXIT_STATUS EXAMPLES SEE_ALSO'
for page in "$MAN"/*.1.gz; do
  name=$(basename "$page" .1.gz)
  zcat "$page" >"$WORK/$name.1"
  out=$(groff -man -ww -z "$WORK/$name.1" 2>&1)
  [ -z "$out" ] || fail "groff warns on $name.1: $out"
  out=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l -Tutf8 -Z "$WORK/$name.1" 2>&1 >/dev/null)
  [ -z "$out" ] || fail "man warns on $name.1: $out"

  got=$(sed -n 's/^\.SH "\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' "$WORK/$name.1" | tr ' ' _ | tr '\n' ' ')
  [ "$got" = "$sections " ] || fail "$name.1 has the sections '$got', want '$sections'"

  refs=$(sed -n '/^\.SH "SEE ALSO"/,$p' "$WORK/$name.1" | grep -o '^\.BR [a-z0-9-]* (1)' |
         cut -d' ' -f2 | sort)
  for ref in $refs; do
    [ -f "$MAN/$ref.1.gz" ] || fail "$name.1 refers to $ref(1), which is not installed"
  done
  others=$(cd "$MAN" && ls *.1.gz | sed 's/\.1\.gz$//' | grep -vx "$name" | sort)
  [ "$refs" = "$others" ] || fail "$name.1 SEE ALSO names $(echo $refs), want every other program: $(echo $others)"

  # Every long option and DOS-style option of --help appears under OPTIONS (where troff writes a
  # minus sign as \-). The headless front end keeps a program that took --help for a file name
  # from waiting for a terminal.
  help=$(CORVIL_KEYS= "$BUILD/$name" --help </dev/null 2>&1) || fail "$name --help: $help"
  sed -n '/^\.SH OPTIONS/,/^\.SH /p' "$WORK/$name.1" >"$WORK/$name.options"
  for option in $(grep -oE '(^|[ ,])(--[a-z0-9-]+|/[a-z?])' <<<"$help" | tr -d ' ,' | sort -u); do
    grep -qF -- "${option//-/\\-}" "$WORK/$name.options" || fail "$name.1 does not describe $option"
  done
done

# The variables the programs read, from the string literals of the product code.
variables=$(grep -rhoE '"CORVIL_[A-Z_]+"' "$SOURCE"/{platform,console,viewer,editor,compiler,author,runview,tools} |
            tr -d '"' | sort -u)
[ -n "$variables" ] || fail "found no CORVIL_* variable in the sources"
for name in corvil runview; do
  environment=$(sed -n '/^\.SH ENVIRONMENT/,/^\.SH /p' "$WORK/$name.1")
  for variable in $variables; do
    grep -q "^\.[BRI]* *$variable\b" <<<"$environment" || fail "$name.1 does not describe $variable"
  done
done
echo "man pages: ok"
