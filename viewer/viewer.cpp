// The viewer engine's state and start-up.
#include "viewer/viewer.h"

namespace viewer {

namespace {
ViewerEngine engine;
}  // namespace

ViewerEngine& Engine() { return engine; }

void InitViewer() { ResetViewer(); }

void ResetViewer() {
  CloseHelpFile();
  engine = ViewerEngine{};
}

void CloseHelpFile() {
  if (engine.file != platform::noFile) (void)platform::CloseFile(engine.file);
  engine.file = platform::noFile;
  engine.helpFileOpen = false;
}

void OpenHelpFile(std::string& name) { (void)name; }
void FetchPage(uint16_t page, uint32_t& length) {
  (void)page;
  length = 0;
}
uint8_t FindCategory(std::string_view name) {
  if (name == "SPECIAL") return specialCategory;
  for (int k = 1; k <= engine.categoryCount; ++k) {
    if (engine.categoryNames[static_cast<std::size_t>(k)].View() == name) {
      return static_cast<uint8_t>(k);
    }
  }
  return 0;
}
void DrawPage() {}
void OpenPageWindow() {}
void RevealStage() {}
void HighlightLink(bool selected) { (void)selected; }
std::string LinkText(int n, bool withArgument) {
  if (n < 1 || n > engine.linkCount) return {};
  return LinkTextAt(std::span<const uint8_t>(engine.pageBuffer.data(), engine.bodyLength),
                    engine.linkStart[static_cast<std::size_t>(n)], withArgument);
}
void RunViewer(uint8_t category, std::string keys) {
  (void)category;
  (void)keys;
}
void PushHistory() {}

}  // namespace viewer
