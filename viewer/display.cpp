// Page display: the page window with heading, scroll marks and thumb, the off-screen layout of
// the body stage by stage, the reveal effects with their pauses, and link highlighting.
#include <algorithm>

#include "console/screen.h"
#include "viewer/viewer.h"

namespace viewer {

namespace {

// A view into the engine's page buffer, not a copy: reading another page overwrites what it shows.
std::span<const uint8_t> FetchedBody() {
  const ViewerEngine& e = Engine();
  return {e.pageBuffer.data(), e.bodyLength};
}

// The selected link of the shown page (0 when the table holds nothing sensible).
int SelectedLink() {
  const ViewerEngine& e = Engine();
  // Pages count from 1, and the table is indexed by the page number itself, so the range is
  // checked before the lookup.
  if (e.currentPage < 1 || e.currentPage > maxPages) return 0;
  return e.navigation.pageLink[e.currentPage];
}

// Yields 0 when no link is selected. ReadPage zeroes the table before it collects links, so a
// number beyond the page's links gives 0 as well.
uint32_t SelectedLinkStart() {
  const ViewerEngine& e = Engine();
  int selected = SelectedLink();
  return selected >= 1 && selected <= maxLinks ? e.linkStart[static_cast<std::size_t>(selected)]
                                               : 0;
}

// Copies one image cell to the screen.
void CopyCell(int row, int column) {
  const ViewerEngine& e = Engine();
  const ImageCell& cell =
      e.pageImage[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)];
  // Character first, then attribute, as text mode memory holds a cell. Row and column count from 1
  // inside the frame, so cell (1, 1) lands at x1 + 1, y1 + 1.
  const uint8_t bytes[2] = {cell.character, cell.attribute};
  console::WriteCells(e.x1 + column, e.y1 + row, bytes);
}

void CopyRow(int row) {
  const ViewerEngine& e = Engine();
  // Holds a pair of bytes per column, so imageColumns must not exceed maxInteriorColumns. A window
  // from column 1 to 80 has 80 - 1 - 1 = 78 inner columns and fills 156 bytes.
  std::array<uint8_t, 2 * maxInteriorColumns> bytes{};
  for (int c = 0; c < e.imageColumns; ++c) {
    const ImageCell& cell =
        e.pageImage[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(c)];
    bytes[static_cast<std::size_t>(2 * c)] = cell.character;
    bytes[static_cast<std::size_t>(2 * c + 1)] = cell.attribute;
  }
  console::WriteCells(e.x1 + 1, e.y1 + row,
                      std::span<const uint8_t>(bytes.data(), 2 * std::size_t(e.imageColumns)));
}

void CopyColumn(int column) {
  for (int r = 1; r <= Engine().imageRows; ++r) CopyCell(r, column);
}

// Pause between reveal steps and after a stage; a waiting key cuts it short and stays waiting.
void StagePause() {
  uint16_t ms = Engine().revealDelay;
  if (ms > 0) (void)platform::Pause(ms);
}

}  // namespace

// The steps are row numbers for the two row effects and column numbers for the others, counted
// from 1. AllAtOnce gives an empty list, which RevealStage handles by itself.
std::vector<int> RevealOrder(RevealEffect effect, int rows, int columns) {
  std::vector<int> steps;
  switch (effect) {
    case RevealEffect::RowsDown:
      for (int r = 1; r <= rows; ++r) steps.push_back(r);
      break;
    case RevealEffect::RowsUp:
      for (int r = rows; r >= 1; --r) steps.push_back(r);
      break;
    case RevealEffect::ColumnsRight:
      for (int c = 1; c <= columns; ++c) steps.push_back(c);
      break;
    case RevealEffect::ColumnsLeft:
      for (int c = columns; c >= 1; --c) steps.push_back(c);
      break;
    case RevealEffect::ColumnsInward:
    case RevealEffect::ColumnsOutward: {
      int previous = 0;
      for (int k = 1; k <= columns; ++k) {
        // Odd steps take the next column from the left, even steps its mirror on the right. Five
        // columns give 1, 5, 2, 4, 3, and outward is the reverse: 3, 4, 2, 5, 1. An odd number of
        // columns ends in the middle one without repeating it.
        int column = k % 2 == 1 ? k / 2 + 1 : columns + 1 - previous;
        steps.push_back(column);
        previous = column;
      }
      if (effect == RevealEffect::ColumnsOutward) std::reverse(steps.begin(), steps.end());
      break;
    }
    case RevealEffect::AllAtOnce:
      break;
  }
  return steps;
}

int ThumbRow(int page, int first, int last, int height) {
  // A category with a single page has no position to show; leaving here also keeps the divisor
  // below from being zero.
  if (first >= last) return 0;
  // (page - first) * height / (last - first) + 1, to the nearest whole number, halves upwards.
  long numerator = static_cast<long>(page - first) * height;
  long denominator = last - first;
  // Adding half the divisor before dividing rounds halves up. Page 3 of 1 to 5 with height 21 is
  // 42 / 4 = 10.5, computed as (84 + 4) / 8 = 11, and gives row 12. The results run from 1 on the
  // first page to height + 1 on the last.
  return static_cast<int>((2 * numerator + denominator) / (2 * denominator)) + 1;
}

void OpenPageWindow() {
  ViewerEngine& e = Engine();
  // A copy, because the first byte is cut from it below while RevealStage still needs that byte in
  // pageTitle to choose the effect.
  std::string heading(e.pageTitle.View());
  // pageLast is not set here; it must already belong to the current category, since the marks and
  // the thumb are worked out from both.
  e.pageFirst = e.firstPage[std::min<std::size_t>(e.navigation.currentCategory, maxCategories)];
  uint8_t clear = 0;
  if (!heading.empty() && static_cast<uint8_t>(heading[0]) < firstPlainTitleByte) {
    clear = 1;
    heading.erase(0, 1);
  }
  if (e.showCategoryInTitle) {
    heading =
        " " +
        std::string(
            e.categoryNames[std::min<std::size_t>(e.navigation.currentCategory, maxCategories)]
                .View()) +
        ". " + heading;
    // Category "Files" and title "Copy" give " Files. Copy ". With an empty title the text already
    // ends in a blank and gets no second one.
    if (heading.back() != ' ') heading += ' ';
  }
  uint8_t marks = 0;
  // Bit 1 says that pages come before this one, bit 2 that pages follow; a page in the middle has
  // both, 3.
  if (e.currentPage > e.pageFirst) marks |= 1;
  if (e.currentPage < e.pageLast) marks |= 2;
  int height = e.y2 - e.y1 - 1;
  int thumb = ThumbRow(e.currentPage, e.pageFirst, e.pageLast, height);
  if (!e.keepScreen) console::RestoreOutsideWindow(e.x1, e.y1, e.x2, e.y2);
  console::DrawWindow(heading, clear, e.borderStyle, e.frameColour, e.x1, e.y1, e.x2 - e.x1 - 1,
                      height, marks, thumb);
  console::TextAttr(e.textColour);
  // A window without an inner part would put the right edge left of the left one: x1 = 10 and x2 =
  // 11 give 11 and 10. The maximum keeps at least one cell.
  console::Window(e.x1 + 1, e.y1 + 1, std::max(e.x1 + 1, e.x2 - 1), std::max(e.y1 + 1, e.y2 - 1));
}

void RevealStage() {
  ViewerEngine& e = Engine();
  // DrawFetchedPage empties the title after the first finished stage, so the byte is 0 for the
  // stages after it.
  uint8_t effectByte = e.pageTitle.length > 0 ? static_cast<uint8_t>(e.pageTitle.chars[0]) : 0;
  const RevealEffect effect = e.drawWhole ? RevealEffect::AllAtOnce : EffectOfByte(effectByte);
  std::vector<int> steps = RevealOrder(effect, e.imageRows, e.imageColumns);
  if (effect == RevealEffect::AllAtOnce) {
    for (int r = 1; r <= e.imageRows; ++r) CopyRow(r);
    return;
  }
  bool rows = effect == RevealEffect::RowsDown || effect == RevealEffect::RowsUp;
  for (int step : steps) {
    if (rows) {
      CopyRow(step);
    } else {
      CopyColumn(step);
    }
    StagePause();
  }
}

void DrawPage() {
  ViewerEngine& e = Engine();
  uint32_t length = 0;
  FetchPage(e.currentPage, length);
  // FetchPage has shown the message by now. The flag is not cleared here, and no page is drawn
  // through this function while it is set.
  if (e.readError) return;
  DrawFetchedPage();
}

// Works from input alone and touches neither engine nor screen, which is the sink's part. The sink
// runs once per stage, while the link places and drawn cells come back only after the last one.
PageLayout LayOutPage(const PageLayoutInput& input, PageStageSink sink, void* context) {
  PageLayout layout;
  uint16_t lastDelay = 0;
  PageStage stage;
  // Blanked once, not per stage: a later stage is laid over the cells of the earlier ones, and
  // each call of the sink gets the picture so far.
  for (auto& line : stage.image) line.fill(ImageCell{' ', input.textColour});
  int linkCounter = 0;
  uint8_t colour = input.textColour;
  int row = 1, column = 0;
  uint32_t hidden = 0;  // characters of a hidden command argument still to leave out
  bool ended = false;   // the last event was a stage end
  // position: the body position of a character byte, 0 for the characters of a repeat.
  auto put = [&](uint8_t character, uint32_t position) {
    // A hidden character does not advance the column, so the text after it closes up.
    if (hidden > 0) {
      --hidden;
      return;
    }
    // The column counts on past the right edge while nothing is stored there: long lines are cut,
    // not wrapped.
    ++column;
    if (row >= 1 && row <= input.rows && column <= input.columns) {
      stage.image[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(column - 1)] =
          ImageCell{character, colour};
      if (position >= 1 && position < layout.drawnCell.size()) {
        layout.drawnCell[position] =
            DrawnCell{static_cast<uint8_t>(row), static_cast<uint8_t>(column)};
      }
    }
  };

  BodyWalk walk = StartBodyWalk(input.body);
  BodyEvent event;
  while (NextBodyEvent(walk, event)) {
    ended = false;
    switch (event.kind) {
      case BodyEventKind::LineBreak:
        // A colour still on at the end of a line runs to the right edge. With 10 columns and text
        // up to column 4, cells 5 to 10 take it; their characters stay, including those of an
        // earlier stage.
        if (colour != input.textColour && row <= input.rows) {
          for (int c = column + 1; c <= input.columns; ++c) {
            stage.image[static_cast<std::size_t>(row - 1)][static_cast<std::size_t>(c - 1)]
                .attribute = colour;
          }
        }
        ++row;
        column = 0;
        break;
      case BodyEventKind::Character:
        put(event.character, event.position);
        break;
      case BodyEventKind::Repeat:
        for (int i = 0; i < event.count; ++i) put(event.character, 0);
        break;
      case BodyEventKind::Colour: {
        const uint8_t value = input.colourDisplay ? event.colour : event.monoColour;
        if (value == textColourValue) {
          colour = input.textColour;
        } else if (value == blinkToggle) {
          // Added to the colour in force instead of replacing it, with the sum cut to eight bits.
          colour = static_cast<uint8_t>(colour + blinkToggle);
        } else {
          colour = value;
        }
        break;
      }
      case BodyEventKind::LinkOpen: {
        ++linkCounter;
        // Links beyond maxLinks get no recorded place but are still coloured and laid out.
        if (linkCounter <= maxLinks) {
          // column is that of the last character laid out, so the link's text begins one further
          // on.
          layout.linkColumn[static_cast<std::size_t>(linkCounter)] =
              static_cast<uint8_t>(std::min(column + 1, 255));
          layout.linkRow[static_cast<std::size_t>(linkCounter)] =
              static_cast<uint8_t>(std::min(row, 255));
        }
        colour = event.position == input.selectedStart ? input.currentLinkColour : input.linkColour;
        // The bracketed argument of a command link is not laid out.
        hidden = HiddenArgumentLength(input.body, event);
        break;
      }
      case BodyEventKind::LinkClose:
        // The colour goes back to the page's text colour, not to one set before the link. Clearing
        // hidden keeps a leftover count from swallowing text after the link.
        colour = input.textColour;
        hidden = 0;
        break;
      case BodyEventKind::StageEnd:
        row = 1;
        column = 0;
        colour = input.textColour;
        // The pause in milliseconds is the square of the stored value: 20 gives 400.
        stage.delay = static_cast<uint16_t>(event.delay * event.delay);
        stage.ended = true;
        lastDelay = stage.delay;
        sink(stage, context);
        ended = true;
        break;
    }
  }
  // A body that does not end with a stage end (not written by the compiler) still shows, with
  // the pause of the stage before it.
  if (!ended) {
    stage.ended = false;
    stage.delay = lastDelay;
    sink(stage, context);
  }
  return layout;
}

void DrawFetchedPage() {
  ViewerEngine& e = Engine();
  e.imageRows = e.y2 - e.y1 - 1;
  e.imageColumns = e.x2 - e.x1 - 1;
  OpenPageWindow();
  console::ParkCursor();
  e.hitCells.clear();  // the drawing replaces a shown hit

  PageLayoutInput input;
  // The body is a view of the page buffer, so the sink must not fetch a page while the layout
  // runs.
  input.body = FetchedBody();
  input.rows = e.imageRows;
  input.columns = e.imageColumns;
  input.textColour = e.textColour;
  input.linkColour = e.linkColour;
  input.currentLinkColour = e.currentLinkColour;
  input.colourDisplay = console::IsColourDisplay();
  input.selectedStart = SelectedLinkStart();
  // The first stage is revealed with the page's effect; the title is cleared after it, so the
  // stages after it show at once.
  auto reveal = [](const PageStage& stage, void* context) {
    // The lambda captures nothing; the engine reaches it through context.
    ViewerEngine& engine = *static_cast<ViewerEngine*>(context);
    engine.pageImage = stage.image;
    // An unfinished stage with no delay before it leaves revealDelay as it was. With drawWhole the
    // pause is 0, so the page appears without waiting.
    if (stage.ended || stage.delay != 0) engine.revealDelay = engine.drawWhole ? 0 : stage.delay;
    RevealStage();
    if (!stage.ended) return;
    StagePause();  // a waiting key ends it at once
    engine.pageTitle.Assign("");
  };
  const PageLayout layout = LayOutPage(input, reveal, &e);
  // Holds for one drawing, and is reset after the layout because the sink reads it at each stage.
  e.drawWhole = false;
  e.linkRow = layout.linkRow;
  e.linkColumn = layout.linkColumn;
  e.drawnCell = layout.drawnCell;
}

void DrawHostNotice() {
  const ViewerEngine& e = Engine();
  if (e.hostNotice.empty()) return;
  std::string row = e.hostNotice.substr(0, console::screenColumns);
  // Padded to the full width, so that nothing of the row beneath shows beside a short notice.
  row.resize(console::screenColumns, ' ');
  console::WriteDirect(hostNoticeAttribute, 1, console::screenRows, row);
}

// Recolours the link selected at the time of the call. To move the mark, call it with false before
// the selection changes and with true afterwards.
void HighlightLink(bool selected) {
  ViewerEngine& e = Engine();
  int link = SelectedLink();
  if (link < 1 || link > e.linkCount || link > maxLinks) return;
  int row = e.linkRow[static_cast<std::size_t>(link)];
  int column = e.linkColumn[static_cast<std::size_t>(link)];
  if (row < 1 || row > e.imageRows || column < 1) return;
  // Without the argument, because the layout gives a hidden argument no cells.
  int count = static_cast<int>(LinkText(link, false).size());
  // Stops at the right edge: with 40 columns and a link at column 35, at most 6 cells change. A
  // link that begins beyond the edge gives a count of 0 or less, and the loop does nothing.
  count = std::min(count, e.imageColumns - column + 1);
  uint8_t attribute = selected ? e.currentLinkColour : e.linkColour;
  uint8_t* video = platform::VideoMemory();
  for (int i = 0; i < count; ++i) {
    int screenColumn = e.x1 + column + i;
    int screenRow = e.y1 + row;
    // A row is 80 cells of two bytes, and the + 1 picks the attribute. Row 2, column 3 is byte 160
    // + 4 + 1 = 165.
    video[(screenRow - 1) * 160 + (screenColumn - 1) * 2 + 1] = attribute;
  }
}

std::string LinkText(int n, bool withArgument) {
  const ViewerEngine& e = Engine();
  // A number outside the page's links gives an empty text, so callers need no check of their own.
  if (n < 1 || n > e.linkCount || n > maxLinks) return {};
  return LinkTextAt(FetchedBody(), e.linkStart[static_cast<std::size_t>(n)], withArgument);
}

}  // namespace viewer
