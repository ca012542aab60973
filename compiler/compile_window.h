// The compile window of the authoring tool: a progress sink that draws a compile's counters,
// names, the interrupt prompt, the include status and the error lines, and reads Esc.
#pragma once

#include <cstdint>
#include <string_view>

#include "compiler/compile.h"

namespace compiler {

class CompileWindow final : public ProgressSink {
 public:
  uint8_t colour = 0x3F;  // the window's attribute (colour 7 of the colour set)

  void Line(std::string_view) override {}
  // A key waiting shows "Interrupt. <Esc> to abort" and reads the next key: Esc stops.
  bool StopWanted() override;
  void PassBegun(int pass, bool checkOnly) override;
  void SourceName(std::string_view dosName) override;
  void OutputName(std::string_view dosName, bool checkOnly) override;
  void CategoryDeclared(int number, std::string_view name) override;
  void Counters(const ProgressCounters& counters) override;
  void Finished(std::size_t warnings, bool checkOnly) override;
  void Failed(const ProgressFailure& failure) override;
  void Message(std::string_view text) override;
};

}  // namespace compiler
