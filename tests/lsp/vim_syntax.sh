#!/usr/bin/env bash
# The Vim syntax file and filetype detection of help sources, in Vim's Ex mode: the syntax
# group at chosen places of a small source must be the one that names what stands there, and a
# source in code page 437 reads and writes as code page 437.
# Usage: tests/lsp/vim_syntax.sh BUILD_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../e2e/lib/skip.sh"
command -v vim >/dev/null || skip "no vim"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/page.HLS" <<'HLS'
!. A small source with every kind of line
!!KIT="Corvil !!(X)"
!Category=Contents "  !!(KIT)  "
See ~(Keys,2)the keys~ and ~C(30)colour~C(0) now.
~(SPECIAL,247)[dir]List~ or ~(special,0)[x]Back~.
!REMARK ~(Keys)not a link~
!IF FULL
Made by !!(KIT).
!ENDIF
HLS

# line column group: the place (1-based) and the group expected there ("" for none).
cat >"$work/cases" <<'CASES'
1 1 corvilComment
1 20 corvilComment
2 1 corvilMemoryDefinition
2 3 corvilMemoryDefinition
2 7 corvilString
2 15 corvilMemory
3 1 corvilDirective
3 9 corvilDirective
3 20 corvilString
3 23 corvilMemory
4 1 
4 5 corvilLink
4 13 corvilLink
4 15 corvilLinkText
4 22 corvilLink
4 24 
4 28 corvilColour
4 34 
4 40 corvilColour
5 1 corvilLink
5 15 corvilHidden
5 21 corvilLinkText
5 29 corvilLink
5 43 corvilLinkText
6 1 corvilComment
6 10 corvilComment
7 1 corvilDirective
7 5 corvilArguments
8 9 corvilMemory
9 3 corvilDirective
CASES

cat >"$work/check.vim" <<VIM
let s:failures = []
if &filetype !=# 'corvil'
  call add(s:failures, 'filetype is "' . &filetype . '", not corvil')
endif
for s:case in readfile('$work/cases')
  let s:parts = split(s:case, ' ', 1)
  let s:name = synIDattr(synID(str2nr(s:parts[0]), str2nr(s:parts[1]), 1), 'name')
  if s:name !=# s:parts[2]
    call add(s:failures, s:parts[0] . ':' . s:parts[1] . ' is "' . s:name . '", not "' . s:parts[2] . '"')
  endif
endfor
call writefile(s:failures, '$work/failures')
qall!
VIM

# Vim alone with the repository's files first in its runtime path, as an install puts them
# where Debian's Vim looks (share/vim/vimfiles).
vim -es -N -u NONE -i NONE --cmd "set runtimepath^=$here/../../editors/vim" \
  -c 'filetype on' -c 'syntax on' -c "edit $work/page.HLS" -c "source $work/check.vim" \
  </dev/null || true
[ -f "$work/failures" ] || { echo "FAIL: vim did not run the check"; exit 1; }
if [ -s "$work/failures" ]; then
  echo "FAIL: syntax groups differ:"
  cat "$work/failures"
  exit 1
fi
# A source in code page 437 is read as such (its box characters as box characters), written back
# byte for byte, and the user's own list of encodings is left as it was.
printf '!CATEGORY=Box\r\n\xb3 \xc4\xc4 \xdb \x82\r\n' >"$work/box.hls"
cp "$work/box.hls" "$work/box.orig"
vim -es -N -u NONE -i NONE --cmd 'set encoding=utf-8' --cmd "set runtimepath^=$here/../../editors/vim" \
  -c 'filetype on' -c "edit $work/box.hls" \
  -c "call writefile([&fileencoding, getline(2), &fileencodings], '$work/box.out')" \
  -c 'write' -c 'qall!' </dev/null || true
printf 'cp437\n\u2502 \u2500\u2500 \u2588 \u00e9\nucs-bom,utf-8,default,latin1\n' >"$work/box.want"
cmp -s "$work/box.out" "$work/box.want" || { echo "FAIL: the code page 437 source reads as:"; cat "$work/box.out"; exit 1; }
cmp -s "$work/box.hls" "$work/box.orig" || { echo "FAIL: writing the code page 437 source changed it"; exit 1; }
echo "PASS: $(wc -l <"$work/cases") places, and a source in code page 437"
