#!/usr/bin/env bash
# Checks that the Debian packages the build and the tests need are installed, and installs the
# missing ones with apt-get: directly as root, through sudo where it runs without asking for a
# password, and otherwise prints the apt-get line to run and fails. `make run`, `make test` and
# .ci/run call it; CORVIL_SETUP=0 leaves the check out. On a machine without dpkg it only says
# that it cannot check.
set -uo pipefail

# One package a line, so that additions merge.
packages=(
  cmake
  ninja-build
  g++
  clang
  libclang-rt-14-dev
  pkg-config
  libncurses-dev
  ncurses-term
  clang-tidy
  clang-format
  libgtest-dev
  libgmock-dev
  libbenchmark-dev
  tmux
  strace
  dpkg-dev
  lintian
  groff-base
  man-db
  bash-completion
  python3
  tidy
  chromium
  fonts-dejavu-core
  nlohmann-json3-dev
  libcmark-gfm-dev
  libcmark-gfm-extensions-dev
  cmark-gfm
  mandoc
  pandoc
  neovim
  vim
  attr
  acl
  hyperfine
  # documents for md2hls's real-document test (tests/install/md2hls_real_docs.sh)
  zstd
  psmisc
  procps
  t1utils
  shared-mime-info
  python3-pip
  tcl8.6
  openssl
  pkgconf-bin
  pkgconf
  entr
  rsync
  iso-codes
)

say() { printf 'setup: %s\n' "$*" >&2; }

[ "${CORVIL_SETUP:-1}" = 0 ] && exit 0
if ! command -v dpkg-query >/dev/null 2>&1; then
  say "no dpkg-query here, so the packages cannot be checked; the build needs: ${packages[*]}"
  exit 0
fi

# One query for all of them; a package dpkg has never heard of prints nothing on stdout.
declare -A installed=()
while read -r name status; do
  [ "$status" = "install ok installed" ] && installed[${name%%:*}]=1
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${packages[@]}" 2>/dev/null)
missing=()
for p in "${packages[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

say "missing packages: ${missing[*]}"
if [ "$(id -u)" = 0 ]; then
  runner=()
elif command -v sudo >/dev/null 2>&1 && sudo -n true 2>/dev/null; then
  runner=(sudo -n)
else
  as=""
  command -v sudo >/dev/null 2>&1 && as="sudo "
  say "they can be installed only as root; run this, then try again:"
  printf '%sapt-get update && %sapt-get install -y %s\n' "$as" "$as" "${missing[*]}" >&2
  exit 1
fi
if ! "${runner[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq ||
   ! "${runner[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}"; then
  say "apt-get failed"
  exit 1
fi
