// golden_form FILE: writes the screen dumps of FILE in the golden form, for the shell tests.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>

#include "support/golden_form.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: golden_form DUMPFILE\n", stderr);
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "golden_form: cannot read %s\n", argv[1]);
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::cout << testsupport::GoldenForm(text.str());
  return 0;
}
