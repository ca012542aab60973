// Round trips through the decompiler for the help files the tests compile: each one comes back
// from hlp2hls's decompiler as a source that the built corvilc compiles to the same bytes.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace testsupport {

// Decompiles bytes, compiles the source with the built corvilc in a private directory and
// expects the same bytes, with nothing reported as inexpressible. Bytes that are no help file
// are left alone; bytes already checked in this process are not checked again.
void ExpectCompilesBack(std::string_view bytes);

// ExpectCompilesBack on every regular *.hlp file (any case) in directory and below; symbolic
// links are not followed.
void ExpectHelpFilesCompileBack(const std::string& directory);

}  // namespace testsupport
