# Shared by the end-to-end tests: a test that cannot run here says why and ends with status 77,
# which CTest reports as skipped (SKIP_RETURN_CODE in tests/CMakeLists.txt), not as passed.
skip() {
  echo "SKIP: $*"
  exit 77
}
# Skips unless strace is there and may trace here.
need_strace() {
  command -v strace >/dev/null || skip "no strace"
  strace -f -o /dev/null true 2>/dev/null || skip "strace cannot trace here"
}
