#!/usr/bin/env bash
# The bash completions: options for each program and file arguments by extension (.hls for
# corvil and corvilc, .hlp then .shw for runview, .hlp for -o and the export tools), each case a
# command line completed at its end in a folder of sample files.
set -u
BUILD=$(cd "${1:-build}" && pwd)
SOURCE=$(cd "$(dirname "$0")/../.." && pwd)
. "$(dirname "$0")/lib.sh"
BASH_COMPLETION=/usr/share/bash-completion/bash_completion
[ -f "$BASH_COMPLETION" ] || fail "bash-completion is not installed (see .ci/run)"

cd "$WORK" || exit 1
touch demo.hls DEMO2.HLS demo.hlp show.shw notes.txt
mkdir sub

# Completes line (the cursor at its end) as readline would split it, and prints the sorted
# candidates on one line.
complete_line() {
  PATH=$BUILD:$PATH \
  bash --norc --noprofile -c '
    . "$1"
    for file in "$2"/completions/*; do . "$file"; done
    line=$3
    words=()
    for word in $line; do
      while [[ $word == *=* ]]; do words+=("${word%%=*}" "="); word=${word#*=}; done
      [ -n "$word" ] && words+=("$word")
    done
    [[ $line == *" " || $line == *= ]] && words+=("")
    COMP_WORDS=("${words[@]}")
    COMP_CWORD=$((${#words[@]} - 1))
    COMP_LINE=$line
    COMP_POINT=${#line}
    function=$(complete -p "${words[0]}" | sed "s/.*-F \([^ ]*\) .*/\1/")
    "$function" "${words[0]}" "${words[COMP_CWORD]}" "${words[COMP_CWORD-1]}"
    printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "
  ' complete "$BASH_COMPLETION" "$SOURCE" "$1" 2>/dev/null
}

failed=0
while IFS='|' read -r line want; do
  [ -n "$line" ] || continue
  got=$(complete_line "$line")
  if [ "$got" != "$want" ]; then
    echo "FAIL: '$line': got '$got', want '$want'"
    failed=1
  fi
done <<'EOF_CASES'
corvil |DEMO2.HLS demo.hls sub 
corvil --|-- --help --version 
corvil -- |DEMO2.HLS demo.hls sub 
corvil /m |DEMO2.HLS demo.hls sub 
runview |demo.hlp sub 
runview demo.hlp |show.shw sub 
runview /x demo.hlp /C |show.shw sub 
runview /c |demo.hlp sub 
runview --ver|--version 
runview --to|--topic= 
runview --|-- --help --page= --topic= --version 
runview --topic=Keys |demo.hlp sub 
runview --topic Keys:2 demo.hlp |show.shw sub 
runview --page | 
corvilc |DEMO2.HLS demo.hls sub 
corvilc -q |DEMO2.HLS demo.hls sub 
corvilc -o |demo.hlp sub 
corvilc --output=|demo.hlp sub 
corvilc --input-encoding=|cp437 utf-8 
corvilc --in|--input-encoding= 
corvilc --warnings=unu|unused-define unused-memory 
corvilc --warnings=link-page,no-ti|link-page,no-title-memory link-page,no-title-quote 
corvilc --warnings=no-a|no-all 
corvilc --check --|-- --Werror --check --entry= --help --input-encoding= --output= --quiet --version --warnings= 
keyview --|--help --test-pattern --version 
hlp2txt |demo.hlp sub 
hlp2txt --|-- --cp437 --help --links --version 
hlp2html |demo.hlp sub 
corvil-lsp --|--debounce= --help --stdio --version 
corvil-lsp --deb|--debounce= 
hlp2html demo.hlp |sub 
EOF_CASES
[ $failed = 0 ] || exit 1
echo "completions: ok"
