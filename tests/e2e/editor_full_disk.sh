#!/usr/bin/env bash
# Saves on a small full file system: mounts a tmpfs of 256 KB and runs the editor's full-disk
# test in it. Usage: editor_full_disk.sh BUILD_DIR. Skips (exit 0) when it cannot mount here.
set -u
build=${1:?build directory}
tests="$build/tests/editor_tests"
[ -x "$tests" ] || { echo "skip: $tests not built"; exit 0; }
dir=$(mktemp -d)
if ! mount -t tmpfs -o size=256k tmpfs "$dir" 2>/dev/null; then
  rmdir "$dir"; echo "skip: cannot mount a tmpfs here"; exit 0
fi
trap 'cd /; umount "$dir"; rmdir "$dir"' EXIT
CORVIL_FULL_DISK_DIR="$dir" "$tests" --gtest_filter=EditorFullDisk.JustFittingAndJustNotFitting
