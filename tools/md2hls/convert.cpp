// The converter: files cut into sections at their headings, sections planned as categories and
// pages within the help file's limits, laid out, and written as help source lines with the
// markup characters of the help language escaped.
#include "tools/md2hls/convert.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <string_view>

#include "format/help_format.h"
#include "platform/codepage.h"
#include "tools/md2hls/layout.h"
#include "tools/md2hls/markdown.h"

namespace md2hls {

namespace {

constexpr int windowWidth = format::maxInteriorColumns;  // the default window, 1 1 80 25
constexpr int windowHeight = format::maxInteriorRows;
constexpr std::size_t maxSourceLine = 255;  // characters of a source line, and of its expansion
constexpr std::size_t maxTitleText = 70;    // the title between its blanks, within the frame
constexpr std::string_view contentsName = "CONTENTS";

struct FileInfo {
  std::string name;
  std::string stem;  // the base name without ".md" (a manual page's "tmux.1")
  MarkdownNode root;
  std::string title;  // code page 437
  std::vector<std::string> manNames;
  std::string manSection;
  std::size_t firstSection = 0;
  std::map<std::string, std::size_t> anchors;  // heading anchor -> section
  CharacterUses uses{};
};

struct Section {
  std::size_t file = 0;
  const MarkdownNode* heading = nullptr;  // none: the text before a file's first heading
  std::vector<const MarkdownNode*> blocks;
  int level = 0;
  std::string title;  // code page 437
  bool startsCategory = false;
  std::size_t category = 0;  // index into the category names, the contents being 0
  int firstPage = 1;         // in its category
  int pages = 1;
  bool explicitPages = false;  // paged by !PAGE lines instead of !AUTOPAGE
  std::vector<Line> lines;
  std::vector<std::string> targets;
};

struct Converter {
  const ConvertRequest& request;
  ConvertResult& result;
  std::vector<FileInfo> files;
  std::vector<Section> sections;
  std::vector<std::string> categoryNames;  // [0] is the contents
  std::vector<std::string> categoryTitles;
  std::string title;
  bool usesTilde = false, usesTilde4 = false, usesTilde16 = false, usesBang = false;
};

void Warn(Converter& c, std::size_t file, int line, int column, std::string message,
          std::string name) {
  c.result.warnings.push_back(
      {c.files[file].name, line, column, std::move(message), std::move(name)});
}

std::string BaseName(std::string_view path) {
  const std::size_t slash = path.find_last_of('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::string StemOf(std::string_view name) {
  std::string base = BaseName(name);
  for (std::string_view ext : {".md", ".markdown", ".MD", ".txt"}) {
    if (base.size() > ext.size() && base.ends_with(ext)) {
      base.resize(base.size() - ext.size());
      break;
    }
  }
  return base;
}

// The anchor GitHub gives a heading: lower case, blanks as hyphens, other punctuation left out.
std::string Slug(std::string_view text) {
  std::string slug;
  for (char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c >= 'A' && c <= 'Z') {
      slug.push_back(static_cast<char>(c - 'A' + 'a'));
    } else if (c == ' ') {
      slug.push_back('-');
    } else if (u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
               c == '_') {
      slug.push_back(c);
    }
  }
  return slug;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string PercentDecoded(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 &&
        HexValue(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

std::string Trimmed(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return std::string(text);
}

// Cuts a file into sections at its top-level headings.
void CutSections(Converter& c, std::size_t file) {
  FileInfo& info = c.files[file];
  info.firstSection = c.sections.size();
  for (const MarkdownNode& block : info.root.children) {
    if (block.kind == NodeKind::Heading) {
      Section s;
      s.file = file;
      s.heading = &block;
      s.level = block.level;
      s.title = Trimmed(PlainText(block, info.uses));
      c.sections.push_back(std::move(s));
      continue;
    }
    if (c.sections.size() == info.firstSection) {
      Section s;
      s.file = file;
      c.sections.push_back(std::move(s));
    }
    c.sections.back().blocks.push_back(&block);
  }
  if (c.sections.size() == info.firstSection) {
    Section s;
    s.file = file;
    c.sections.push_back(std::move(s));
  }
  // Anchors as GitHub makes them: a repeated one gets -1, -2, ...
  std::map<std::string, int> seen;
  for (std::size_t i = info.firstSection; i < c.sections.size(); ++i) {
    if (c.sections[i].heading == nullptr) continue;
    std::string slug = Slug(PlainUtf8(*c.sections[i].heading));
    const int count = seen[slug]++;
    if (count > 0) slug += "-" + std::to_string(count);
    info.anchors.emplace(slug, i);
  }
}

// A manual page's NAME line, the names before its " - ", and its section from the file name.
void ReadManPage(Converter& c, std::size_t file) {
  FileInfo& info = c.files[file];
  const std::size_t dot = info.stem.find('.');
  info.manNames.push_back(info.stem.substr(0, dot));
  if (dot != std::string::npos) info.manSection = info.stem.substr(dot + 1);
  for (std::size_t i = info.firstSection; i < c.sections.size() && c.sections[i].file == file;
       ++i) {
    const Section& s = c.sections[i];
    if (s.heading == nullptr || s.title != "NAME") continue;
    for (const MarkdownNode* block : s.blocks) {
      if (block->kind != NodeKind::Paragraph) continue;
      info.title = Trimmed(PlainText(*block, info.uses));
      std::string names = info.title.substr(0, info.title.find(" - "));
      std::size_t start = 0;
      while (start <= names.size()) {
        const std::size_t comma = std::min(names.find(',', start), names.size());
        const std::string name = Trimmed(names.substr(start, comma - start));
        if (!name.empty() && name.find(' ') == std::string::npos) info.manNames.push_back(name);
        start = comma + 1;
      }
      return;
    }
  }
}

// Category names from titles: capitals and digits, cut to 12, made unique.
std::string CategoryName(std::string_view title, const std::vector<std::string>& taken) {
  std::string base;
  for (char ch : title) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) base.push_back(ch);
  }
  if (base.empty()) base = "SECTION";
  if (base == "SPECIAL") base = "SPECIAL1";
  base.resize(std::min<std::size_t>(base.size(), format::maxCategoryName));
  auto free = [&](const std::string& name) {
    return std::find(taken.begin(), taken.end(), name) == taken.end();
  };
  if (free(base)) return base;
  for (int n = 2;; ++n) {
    const std::string suffix = std::to_string(n);
    std::string name =
        base.substr(0, std::min(base.size(), format::maxCategoryName - suffix.size())) + suffix;
    if (free(name)) return name;
  }
}

// Which sections begin categories when headings down to split do; the number of categories.
int PlanCategories(Converter& c, int split) {
  int categories = 1;  // the contents
  std::size_t file = c.sections.size();
  for (Section& s : c.sections) {
    const bool firstOfFile = s.file != file;
    file = s.file;
    s.startsCategory = firstOfFile || (split > 0 && (s.heading == nullptr || s.level <= split));
    if (s.startsCategory) ++categories;
  }
  return categories;
}

void NameCategories(Converter& c) {
  c.categoryNames = {std::string(contentsName)};
  c.categoryTitles = {c.title};
  std::size_t current = 0;
  for (Section& s : c.sections) {
    if (s.startsCategory) {
      const FileInfo& info = c.files[s.file];
      const bool manLead = c.request.man && &s == &c.sections[info.firstSection];
      const std::string& source = manLead ? info.manNames.front() : s.title;
      c.categoryNames.push_back(CategoryName(source, c.categoryNames));
      c.categoryTitles.push_back(s.title);
      current = c.categoryNames.size() - 1;
    }
    s.category = current;
  }
}

// The section a link destination leads to, as "S" and its number.
bool InternalTarget(Converter& c, std::size_t file, std::string_view url, std::string& target) {
  const std::string decoded = PercentDecoded(url);
  std::string_view path = decoded;
  std::string fragment;
  if (const std::size_t hash = path.find('#'); hash != std::string_view::npos) {
    fragment = std::string(path.substr(hash + 1));
    path = path.substr(0, hash);
  }
  std::size_t inFile = file;
  if (!path.empty()) {
    if (path.find("://") != std::string_view::npos || path.starts_with("mailto:")) return false;
    const std::string base = BaseName(path);
    inFile = c.files.size();
    for (std::size_t f = 0; f < c.files.size(); ++f) {
      if (BaseName(c.files[f].name) == base) inFile = f;
    }
    if (inFile == c.files.size()) return false;
  }
  const FileInfo& info = c.files[inFile];
  std::size_t section = info.firstSection;
  if (!fragment.empty()) {
    auto found = info.anchors.find(fragment);
    if (found == info.anchors.end()) {
      // GitHub also matches an anchor typed in capitals.
      found = info.anchors.find(Slug(fragment));
    }
    if (found == info.anchors.end()) {
      if (path.empty()) return false;
    } else {
      section = found->second;
    }
  }
  target = "S" + std::to_string(section);
  return true;
}

bool ManTarget(Converter& c, std::size_t file, std::string_view name, std::string_view section,
               std::string& target) {
  for (std::size_t f = 0; f < c.files.size(); ++f) {
    if (f == file) continue;
    const FileInfo& info = c.files[f];
    if (!info.manSection.empty() && !section.starts_with(info.manSection.substr(0, 1))) continue;
    if (std::find(info.manNames.begin(), info.manNames.end(), name) == info.manNames.end()) {
      continue;
    }
    target = "S" + std::to_string(info.firstSection);
    return true;
  }
  return false;
}

void LayOut(Converter& c) {
  for (std::size_t f = 0; f < c.files.size(); ++f) {
    bool inlineHtmlWarned = false;
    for (Section& s : c.sections) {
      if (s.file != f) continue;
      LayoutContext context;
      context.width = windowWidth;
      context.man = c.request.man;
      context.internalTarget = [&c, f](std::string_view url, std::string& target) {
        return InternalTarget(c, f, url, target);
      };
      context.manTarget = [&c, f](std::string_view name, std::string_view section,
                                  std::string& target) {
        return ManTarget(c, f, name, section, target);
      };
      context.uses = &c.files[f].uses;
      context.inlineHtmlWarned = inlineHtmlWarned;
      if (s.heading != nullptr) {
        LayoutHeading(*s.heading, context, s.lines);
        if (!s.blocks.empty()) s.lines.push_back({});
      }
      LayoutBlocks(s.blocks, context, s.lines);
      LayoutAddresses(context, s.lines);
      while (!s.lines.empty() && s.lines.back().cells.empty() &&
             s.lines.back().fill == Style::Plain) {
        s.lines.pop_back();
      }
      s.targets = std::move(context.targets);
      inlineHtmlWarned = context.inlineHtmlWarned;
      for (LayoutWarning& w : context.warnings) {
        Warn(c, f, w.line, w.column, std::move(w.message), std::move(w.name));
      }
    }
  }
}

// Pages of a run of lines under !AUTOPAGE. After a full last page the compiler has begun the
// next one; it stays, empty, when a !PAGE line follows, and is dropped at a !CATEGORY line or
// the end of the source.
int AutoPages(std::size_t lines, bool pageFollows) {
  const int full = static_cast<int>(lines / windowHeight);
  if (lines > 0 && lines % windowHeight == 0) return pageFollows ? full + 1 : full;
  return full + 1;
}

// Numbers the pages of every category. A section that would begin beyond the last page a link
// can name (254) begins a category of its own instead; true when one did, so that the
// categories are named again and the pages numbered again.
bool NumberPages(Converter& c, std::size_t contentsLines) {
  int total = AutoPages(contentsLines, false);
  std::vector<int> pagesIn(c.categoryNames.size(), 0);
  for (std::size_t i = 0; i < c.sections.size(); ++i) {
    Section& s = c.sections[i];
    if (!s.startsCategory && pagesIn[s.category] + 1 > format::maxPagesPerLinkByte) {
      Warn(c, s.file, s.heading != nullptr ? s.heading->line : 1, 1,
           "category " + c.categoryNames[s.category] + " would have more than the " +
               std::to_string(format::maxPagesPerLinkByte) +
               " pages a link can reach: the section \"" + s.title +
               "\" begins a category of its own",
           "split");
      s.startsCategory = true;
      return true;
    }
    const std::size_t n = s.lines.size();
    // A !PAGE line ends !AUTOPAGE, so a section it begins can be paged by !PAGE lines of its
    // own and never leaves an empty page behind.
    s.explicitPages = !s.startsCategory && n > 0 && n % windowHeight == 0;
    const bool pageFollows = i + 1 < c.sections.size() && !c.sections[i + 1].startsCategory;
    s.pages = s.explicitPages ? static_cast<int>(n / windowHeight) : AutoPages(n, pageFollows);
    s.firstPage = pagesIn[s.category] + 1;
    pagesIn[s.category] += s.pages;
    total += s.pages;
  }
  c.result.pages = total;
  return false;
}

using Colour = std::pair<int, int>;  // colour and mono attribute; {0, 0}: the page's text colour

Colour ThemeColour(Theme theme, Style style) {
  if (theme == Theme::Plain) return {0, 0};
  switch (style) {
    case Style::Emphasis:
      return {0x1B, 0x01};
    case Style::Strong:
      return {0x1F, 0x0F};
    case Style::Code:
      return {0x1A, 0x0F};
    case Style::Strike:
      return {0x13, 0x07};
    case Style::Heading:
      return {0x3F, 0x0F};
    case Style::CodeBlock:
      return {0x07, 0x07};
    case Style::Bar:
      return {0x1B, 0x0F};
    default:
      return {0, 0};
  }
}

std::string ColourMark(Colour colour) {
  if (colour.first == 0) return "~C(0)";
  return "~C(" + std::to_string(colour.first) + "," + std::to_string(colour.second) + ")";
}

struct Encoded {
  std::string text;
  std::size_t expanded = 0;  // its length once the text memories are expanded
  bool tilde = false, tilde4 = false, tilde16 = false, bang = false;
};

// One layout line as a source text line. colour is the colour in force before the line and
// after it. Links to targets hold their "~(NAME,page)" text.
Encoded EncodeLine(const Line& line, const std::vector<std::string>& links, Theme theme,
                   bool colours, bool withLinks, Colour& colour) {
  Encoded e;
  auto raw = [&](std::string_view text) {
    e.text += text;
    e.expanded += text.size();
  };
  auto memory = [&](std::string_view reference, std::size_t shows) {
    e.text += reference;
    e.expanded += shows;
  };
  const std::vector<Cell>& cells = line.cells;
  bool afterLink = false;
  std::size_t i = 0;
  while (i < cells.size()) {
    const int link = withLinks ? cells[i].link : noLink;
    const Style style = colours ? cells[i].style : Style::Plain;
    std::size_t end = i + 1;
    while (end < cells.size() && (withLinks ? cells[end].link : noLink) == link &&
           (link != noLink || (colours ? cells[end].style : Style::Plain) == style)) {
      ++end;
    }
    const char firstChar = cells[i].ch;
    const bool opensWithBang = firstChar == '!' || firstChar == '~';
    if (link != noLink) {
      raw("~(" + links[static_cast<std::size_t>(link)] + ")");
      colour = {0, 0};
    } else {
      const Colour want = ThemeColour(theme, style);
      if (want != colour || (e.text.empty() && opensWithBang) ||
          (afterLink && (firstChar == 'C' || firstChar == 'c'))) {
        raw(ColourMark(want));
        colour = want;
      }
    }
    for (std::size_t k = i; k < end; ++k) {
      const char ch = cells[k].ch;
      if (ch == '~') {
        std::size_t run = 1;
        while (k + run < end && cells[k + run].ch == '~') ++run;
        k += run - 1;
        for (; run >= 16; run -= 16) {
          memory("!!(T16)", 16);
          e.tilde16 = true;
        }
        for (; run >= 4; run -= 4) {
          memory("!!(T4)", 4);
          e.tilde4 = true;
        }
        for (; run >= 1; --run) {
          memory("!!(T)", 1);
          e.tilde = true;
        }
      } else if (ch == '!' && k + 2 < cells.size() && cells[k + 1].ch == '!' &&
                 cells[k + 2].ch == '(') {
        memory("!!(BANG)", 1);
        e.bang = true;
      } else {
        e.text.push_back(ch);
        ++e.expanded;
      }
    }
    if (link != noLink) raw("~");
    afterLink = link != noLink;
    i = end;
  }
  const Colour fill = ThemeColour(theme, line.fill);
  if (colour != fill) {
    raw(ColourMark(fill));
    colour = fill;
  }
  return e;
}

// The quoted title part of a !CATEGORY or !PAGE line.
std::string TitlePart(std::string_view title) {
  std::string text;
  for (std::size_t i = 0; i < title.size(); ++i) {
    char ch = title[i];
    if (ch == '"') ch = '\'';
    text.push_back(ch);
    if (title.substr(i).starts_with("!!(")) text.push_back(' ');
  }
  // "!! (" cannot be read as a text memory; cut within the frame.
  std::string cut;
  for (char ch : text) {
    if (cut.size() >= maxTitleText) break;
    cut.push_back(ch);
  }
  return "\"  " + cut + "  \"";
}

// Writes the lines of a section (or the contents), a colour reset at each page's start; links
// beyond a page's limit are written as text.
void WriteLines(Converter& c, std::string& out, std::vector<Line>& lines,
                const std::vector<std::string>& links, const Section* section, bool explicitPages,
                int firstPage) {
  for (std::size_t start = 0; start < lines.size(); start += windowHeight) {
    const std::size_t end = std::min(lines.size(), start + windowHeight);
    if (explicitPages && start > 0) {
      out += "!PAGE " + std::to_string(firstPage + static_cast<int>(start / windowHeight)) + "\n";
    }
    // The links a page can select.
    int count = 0;
    bool warned = false;
    for (std::size_t k = start; k < end; ++k) {
      int previous = noLink;
      for (Cell& cell : lines[k].cells) {
        if (cell.link != noLink && cell.link != previous) ++count;
        previous = cell.link;
        if (cell.link != noLink && count > format::maxLinks) {
          if (!warned) {
            const std::size_t file = section != nullptr ? section->file : 0;
            const int line =
                section != nullptr && section->heading != nullptr ? section->heading->line : 1;
            Warn(c, file, line, 1,
                 "page " + std::to_string(firstPage + static_cast<int>(start / windowHeight)) +
                     " of the section \"" +
                     (section != nullptr ? section->title : std::string(contentsName)) +
                     "\" would have more than " + std::to_string(format::maxLinks) +
                     " links: the others are text",
                 "link-count");
            warned = true;
          }
          cell.link = noLink;
        }
      }
    }
    Colour colour{0, 0};
    for (std::size_t k = start; k < end; ++k) {
      Colour before = colour;
      Encoded e = EncodeLine(lines[k], links, c.request.theme, true, true, colour);
      if (e.text.size() > maxSourceLine || e.expanded > maxSourceLine) {
        colour = before;
        e = EncodeLine(lines[k], links, c.request.theme, false, true, colour);
      }
      if (e.text.size() > maxSourceLine || e.expanded > maxSourceLine) {
        colour = before;
        e = EncodeLine(lines[k], links, c.request.theme, false, false, colour);
      }
      c.usesTilde = c.usesTilde || e.tilde;
      c.usesTilde4 = c.usesTilde4 || e.tilde4;
      c.usesTilde16 = c.usesTilde16 || e.tilde16;
      c.usesBang = c.usesBang || e.bang;
      out += e.text;
      out += '\n';
    }
  }
}

// The contents: the title, then a link to every category and, indented, to its pages.
std::vector<Line> ContentsLines(Converter& c, std::vector<std::string>& links) {
  std::vector<Line> lines;
  auto textCells = [](std::string_view text, Style style, int link) {
    std::vector<Cell> cells;
    for (char ch : text) cells.push_back({ch, style, link});
    return cells;
  };
  std::string title = c.title.substr(0, windowWidth);
  lines.push_back({textCells(title, Style::Heading, noLink), Style::Heading});
  lines.push_back({});
  for (std::size_t i = 0; i < c.sections.size(); ++i) {
    const Section& s = c.sections[i];
    const std::string indent = s.startsCategory ? "" : "  ";
    std::string text = s.title.empty() ? c.files[s.file].title : s.title;
    const std::size_t room = windowWidth - indent.size();
    if (text.size() > room) text = text.substr(0, room - 3) + "...";
    links.push_back("S" + std::to_string(i));
    Line line{textCells(indent, Style::Plain, noLink), Style::Plain};
    const std::vector<Cell> linked =
        textCells(text, Style::Plain, static_cast<int>(links.size() - 1));
    line.cells.insert(line.cells.end(), linked.begin(), linked.end());
    lines.push_back(std::move(line));
  }
  return lines;
}

// "NAME" or "NAME,page" for a target "S" number.
std::string LinkText(const Converter& c, const std::string& target) {
  std::size_t index = 0;
  std::from_chars(target.data() + 1, target.data() + target.size(), index);
  const Section& s = c.sections[index];
  const std::string& name = c.categoryNames[s.category];
  if (s.startsCategory) return name;
  return name + "," + std::to_string(s.firstPage);
}

void Write(Converter& c) {
  std::vector<std::string> contentsTargets;
  std::vector<Line> contents = ContentsLines(c, contentsTargets);
  std::string body;
  body += "!CATEGORY=" + std::string(contentsName) + " " + TitlePart(c.title) + "\n!AUTOPAGE\n";
  std::vector<std::string> contentsLinks(contentsTargets.size());
  for (std::size_t i = 0; i < contentsTargets.size(); ++i) {
    contentsLinks[i] = LinkText(c, contentsTargets[i]);
  }
  WriteLines(c, body, contents, contentsLinks, nullptr, false, 1);
  for (Section& s : c.sections) {
    if (s.startsCategory) {
      body += "!CATEGORY=" + c.categoryNames[s.category] + " " + TitlePart(s.title) + "\n";
    } else {
      body += "!PAGE " + std::to_string(s.firstPage) + " " + TitlePart(s.title) + "\n";
    }
    if (!s.explicitPages) body += "!AUTOPAGE\n";
    std::vector<std::string> links(s.targets.size());
    for (std::size_t i = 0; i < s.targets.size(); ++i) links[i] = LinkText(c, s.targets[i]);
    WriteLines(c, body, s.lines, links, &s, s.explicitPages, s.firstPage);
  }

  std::string head = "!. Help source made by md2hls from";
  // A file name is any bytes: in code page 437, with no control byte to end the comment.
  CharacterUses ignored{};
  for (const FileInfo& f : c.files) {
    head += " ";
    AppendCp437(f.name, head, ignored, 0, 0);
  }
  head += "\n!. Categories:\n";
  for (std::size_t i = 0; i < c.categoryNames.size(); ++i) {
    std::string name = c.categoryNames[i];
    name.resize(format::maxCategoryName + 2, ' ');
    head += "!.   " + name + c.categoryTitles[i].substr(0, windowWidth) + "\n";
  }
  // The markup characters of the help language shown as themselves come from text memories.
  if (c.usesTilde) head += "!!T=\"~\"\n";
  if (c.usesTilde4) head += "!!T4=\"~~~~\"\n";
  if (c.usesTilde16) head += "!!T16=\"~~~~~~~~~~~~~~~~\"\n";
  if (c.usesBang) head += "!!BANG=\"!\"\n";
  c.result.source = platform::Utf8FromCp437Text(head + body);
}

}  // namespace

ConvertResult ConvertMarkdown(const ConvertRequest& request) {
  ConvertResult result;
  Converter c{request, result, {}, {}, {}, {}, {}};
  c.files.resize(request.files.size());
  for (std::size_t f = 0; f < request.files.size(); ++f) {
    FileInfo& info = c.files[f];
    info.name = request.files[f].name;
    info.stem = StemOf(info.name);
    if (!ParseMarkdown(request.files[f].text, info.root)) {
      result.error = "the Markdown parser could not be set up";
      return result;
    }
  }
  if (c.files.empty()) {
    result.error = "no Markdown file given";
    return result;
  }
  for (std::size_t f = 0; f < c.files.size(); ++f) CutSections(c, f);
  for (std::size_t f = 0; f < c.files.size(); ++f) {
    FileInfo& info = c.files[f];
    if (request.man) ReadManPage(c, f);
    // A file name is any bytes: as a title it is text in code page 437, its controls as "?".
    CharacterUses nameUses{};  // the name is no text of the file: nothing to warn about
    if (info.title.empty()) AppendCp437(info.stem, info.title, nameUses, 1, 1);
    Section& lead = c.sections[info.firstSection];
    if (lead.heading == nullptr || request.man) lead.title = info.title;
  }
  // The help's title: the NAME line of a manual page, or the first level-1 heading.
  c.title = c.files[0].title;
  if (!request.man) {
    for (const Section& s : c.sections) {
      if (s.file == 0 && s.level == 1) {
        c.title = s.title;
        break;
      }
    }
  }

  int split = std::clamp(request.split, 0, 6);
  int categories = PlanCategories(c, split);
  while (categories > format::maxCategories && split > 0) {
    const int shallower = split - 1;
    const int fewer = PlanCategories(c, shallower);
    Warn(c, 0, 1, 1,
         "headings down to level " + std::to_string(split) + " would give " +
             std::to_string(categories) + " categories, more than the " +
             std::to_string(format::maxCategories) + " a help file holds: categories begin at " +
             (shallower == 0 ? std::string("each file") : "level " + std::to_string(shallower)) +
             " instead",
         "split");
    split = shallower;
    categories = fewer;
  }
  if (categories > format::maxCategories) {
    result.error = std::to_string(c.files.size()) + " files need " + std::to_string(categories) +
                   " categories, more than the " + std::to_string(format::maxCategories) +
                   " a help file holds";
    return result;
  }
  result.split = split;
  NameCategories(c);
  LayOut(c);
  while (NumberPages(c, c.sections.size() + 2)) NameCategories(c);
  result.categories = static_cast<int>(c.categoryNames.size());
  if (result.categories > format::maxCategories) {
    result.error = "the text needs " + std::to_string(result.categories) +
                   " categories to keep every section within reach of a link, more than the " +
                   std::to_string(format::maxCategories) + " a help file holds";
    return result;
  }
  if (result.pages > format::maxPages) {
    result.error = "the text needs " + std::to_string(result.pages) + " pages, more than the " +
                   std::to_string(format::maxPages) + " a help file holds";
    return result;
  }
  Write(c);

  // Each kind of changed character once, at the first place it was met.
  for (std::size_t kind = 0; kind < characterKinds; ++kind) {
    for (std::size_t f = 0; f < c.files.size(); ++f) {
      const CharacterPlace& place = c.files[f].uses[kind];
      if (place.line == 0) continue;
      Warn(c, f, place.line, place.column, std::string(characterKindTexts[kind]), "characters");
      break;
    }
  }
  result.ok = true;
  return result;
}

}  // namespace md2hls
