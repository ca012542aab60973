// Screen model, framed windows, screen save and restore, direct writes and console text output.
#include "console/screen.h"

namespace console {
namespace {
ConsoleState state;
}  // namespace

ConsoleState& Console() { return state; }
void InitConsole() {}
void ResetConsole() { state = ConsoleState{}; }
std::array<uint8_t, 6> FrameCharacters(uint8_t) { return {}; }
void DrawWindow(std::string_view, uint8_t, uint8_t, uint8_t, int, int, int, int, uint8_t, int) {}
void SaveScreen() {}
bool HasSavedScreen() { return false; }
void RestoreScreen() {}
void RestoreOutsideWindow(int, int, int, int) {}
void SaveRows(std::span<uint8_t>, ScreenState&, int, int) {}
void RestoreRows(std::span<const uint8_t>, const ScreenState&, int, int) {}
void RestoreBandOutside(std::span<const uint8_t>, int, int, int, int, int, int) {}
ScreenState CurrentScreenState() { return {}; }
void ApplyScreenState(const ScreenState&) {}
void WriteDirect(uint8_t, int, int, std::string_view) {}
void WriteInWindow(uint8_t, int, int, std::string_view) {}
void WriteCells(int, int, std::span<const uint8_t>) {}
void FillCells(uint8_t, uint8_t, int, int, int) {}
void StatusLine(std::string_view) {}
std::string ReadScreenRow(int) { return {}; }
std::string ReadWindowRow(int) { return {}; }
uint8_t ReadAttribute(int, int) { return 0; }
void ParkCursor() {}
void ClearFullScreen(uint8_t) {}
bool IsColourDisplay() { return true; }
uint16_t VideoSegment() { return 0xB800; }
void WriteText(std::string_view) {}
void WriteLine(std::string_view) {}
void NewLine() {}
void GotoXY(int, int) {}
int WhereX() { return 1; }
int WhereY() { return 1; }
void ClrScr() {}
void ClrEol() {}
void Window(int, int, int, int) {}
void TextAttr(uint8_t) {}

}  // namespace console
