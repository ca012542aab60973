#!/usr/bin/env bash
# Saves on a small full file system: mounts a tmpfs of 256 KB and runs the editor's full-disk
# test in it. Usage: editor_full_disk.sh BUILD_DIR. Skips when it cannot mount here.
set -u
build=${1:?build directory}
tests="$build/tests/editor_tests"
. "$(dirname "$0")/lib/skip.sh"
[ -x "$tests" ] || skip "$tests not built"
dir=$(mktemp -d)
if ! mount -t tmpfs -o size=256k tmpfs "$dir" 2>/dev/null; then
  rmdir "$dir"; skip "cannot mount a tmpfs here"
fi
trap 'cd /; umount "$dir"; rmdir "$dir"' EXIT
CORVIL_FULL_DISK_DIR="$dir" "$tests" --gtest_filter=EditorFullDisk.JustFittingAndJustNotFitting
