// A viewer session for tests: a temporary current directory, the script front end with a key
// script, fresh console and engine state, and a compiled file written from a description.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "console/screen.h"
#include "support/golden.h"
#include "viewer/fixture.h"
#include "viewer/viewer.h"

namespace fixture {

class ViewerSession : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testsupport::EnterTempDir(); }
  void TearDown() override {
    viewer::ResetViewer();
    testsupport::LeaveTempDir(dir_);
  }

  // Starts the keys, resets console and engine, saves the (blank) screen as a host does.
  void Start(std::string_view keys, bool monochrome = false) {
    testsupport::StartKeys(keys, monochrome);
    console::ResetConsole();
    viewer::ResetViewer();
    console::SaveScreen();
  }

  // Writes file as name and opens it; the test fails when it does not open.
  void Open(const File& file, std::string name = "test.hlp") {
    testsupport::WriteHostFile(name, Build(file));
    viewer::OpenHelpFile(name);
    ASSERT_TRUE(viewer::Engine().helpFileOpen);
  }

  // The shown page, and the selected link of it.
  int Page() const { return viewer::Engine().currentPage; }
  int Selected() const {
    return viewer::Engine().navigation.pageLink[viewer::Engine().currentPage];
  }

  testsupport::TempDir dir_;
};

// The dumps of a run joined for a golden comparison.
inline std::string Dumps() {
  std::string all;
  for (const std::string& d : platform::TakeScriptDumps()) all += d;
  return all;
}

}  // namespace fixture
