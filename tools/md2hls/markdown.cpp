// The one place that speaks to cmark-gfm: a parser with the GitHub extensions attached, and a
// walk of its tree that copies every node into a MarkdownNode.
#include "tools/md2hls/markdown.h"

#include <cmark-gfm-core-extensions.h>
#include <cmark-gfm.h>

#include <cstring>

namespace md2hls {

namespace {

// Deeper containers (a thousand ">" in a row) are folded into the one at this depth, so that
// the layout's recursion stays bounded; their text is kept. Paragraphs, headings and tables
// are never folded, so that text stays inside a block.
constexpr std::size_t maxDepth = 48;

bool Foldable(NodeKind kind) {
  switch (kind) {
    case NodeKind::Paragraph:
    case NodeKind::Heading:
    case NodeKind::Table:
    case NodeKind::TableRow:
    case NodeKind::TableCell:
      return false;
    default:
      return true;
  }
}

constexpr const char* extensionNames[] = {"table", "strikethrough", "autolink", "tasklist"};

std::string Literal(cmark_node* node) {
  const char* text = cmark_node_get_literal(node);
  return text != nullptr ? std::string(text) : std::string();
}

std::string Url(cmark_node* node) {
  const char* text = cmark_node_get_url(node);
  return text != nullptr ? std::string(text) : std::string();
}

// The kind of a node, with the extensions' node types told apart by their names.
NodeKind KindOf(cmark_node* node) {
  switch (cmark_node_get_type(node)) {
    case CMARK_NODE_DOCUMENT:
      return NodeKind::Document;
    case CMARK_NODE_BLOCK_QUOTE:
      return NodeKind::BlockQuote;
    case CMARK_NODE_LIST:
      return NodeKind::List;
    case CMARK_NODE_ITEM:
      return NodeKind::Item;
    case CMARK_NODE_CODE_BLOCK:
      return NodeKind::CodeBlock;
    case CMARK_NODE_HTML_BLOCK:
      return NodeKind::HtmlBlock;
    case CMARK_NODE_PARAGRAPH:
      return NodeKind::Paragraph;
    case CMARK_NODE_HEADING:
      return NodeKind::Heading;
    case CMARK_NODE_THEMATIC_BREAK:
      return NodeKind::ThematicBreak;
    case CMARK_NODE_TEXT:
      return NodeKind::Text;
    case CMARK_NODE_SOFTBREAK:
      return NodeKind::SoftBreak;
    case CMARK_NODE_LINEBREAK:
      return NodeKind::LineBreak;
    case CMARK_NODE_CODE:
      return NodeKind::Code;
    case CMARK_NODE_HTML_INLINE:
      return NodeKind::HtmlInline;
    case CMARK_NODE_EMPH:
      return NodeKind::Emphasis;
    case CMARK_NODE_STRONG:
      return NodeKind::Strong;
    case CMARK_NODE_LINK:
      return NodeKind::Link;
    case CMARK_NODE_IMAGE:
      return NodeKind::Image;
    default:
      break;
  }
  const char* name = cmark_node_get_type_string(node);
  if (name == nullptr) return NodeKind::Other;
  if (std::strcmp(name, "table") == 0) return NodeKind::Table;
  if (std::strcmp(name, "table_header") == 0 || std::strcmp(name, "table_row") == 0) {
    return NodeKind::TableRow;
  }
  if (std::strcmp(name, "table_cell") == 0) return NodeKind::TableCell;
  if (std::strcmp(name, "strikethrough") == 0) return NodeKind::Strikethrough;
  if (std::strcmp(name, "tasklist") == 0) return NodeKind::Item;
  return NodeKind::Other;
}

// The fields of one node, without its children.
MarkdownNode Copy(cmark_node* node) {
  MarkdownNode out;
  out.kind = KindOf(node);
  out.line = cmark_node_get_start_line(node);
  out.column = cmark_node_get_start_column(node);
  switch (out.kind) {
    case NodeKind::CodeBlock: {
      int length = 0, offset = 0;
      char character = 0;
      out.fenced = cmark_node_get_fenced(node, &length, &offset, &character) != 0;
      out.text = Literal(node);
      break;
    }
    case NodeKind::Text:
    case NodeKind::Code:
    case NodeKind::HtmlBlock:
    case NodeKind::HtmlInline:
      out.text = Literal(node);
      break;
    case NodeKind::Link:
    case NodeKind::Image:
      out.url = Url(node);
      break;
    case NodeKind::Heading:
      out.level = cmark_node_get_heading_level(node);
      break;
    case NodeKind::List:
      out.ordered = cmark_node_get_list_type(node) == CMARK_ORDERED_LIST;
      out.start = cmark_node_get_list_start(node);
      out.delimiter = cmark_node_get_list_delim(node) == CMARK_PAREN_DELIM ? ')' : '.';
      out.tight = cmark_node_get_list_tight(node) != 0;
      break;
    case NodeKind::Item: {
      const char* name = cmark_node_get_type_string(node);
      out.task = name != nullptr && std::strcmp(name, "tasklist") == 0;
      if (out.task) out.checked = cmark_gfm_extensions_get_tasklist_item_checked(node);
      break;
    }
    case NodeKind::TableRow:
      out.header = cmark_gfm_extensions_get_table_row_is_header(node) != 0;
      break;
    case NodeKind::Table: {
      const uint16_t columns = cmark_gfm_extensions_get_table_columns(node);
      const uint8_t* aligns = cmark_gfm_extensions_get_table_alignments(node);
      for (uint16_t i = 0; i < columns; ++i) {
        const uint8_t a = aligns != nullptr ? aligns[i] : 0;
        out.aligns.push_back(a == 'r'   ? CellAlign::Right
                             : a == 'c' ? CellAlign::Center
                                        : CellAlign::Left);
      }
      break;
    }
    default:
      break;
  }
  return out;
}

}  // namespace

bool ParseMarkdown(std::string_view text, MarkdownNode& root) {
  cmark_gfm_core_extensions_ensure_registered();
  cmark_parser* parser = cmark_parser_new(CMARK_OPT_DEFAULT);
  if (parser == nullptr) return false;
  for (const char* name : extensionNames) {
    cmark_syntax_extension* extension = cmark_find_syntax_extension(name);
    if (extension == nullptr || cmark_parser_attach_syntax_extension(parser, extension) == 0) {
      cmark_parser_free(parser);
      return false;
    }
  }
  cmark_parser_feed(parser, text.data(), text.size());
  cmark_node* document = cmark_parser_finish(parser);
  cmark_parser_free(parser);
  if (document == nullptr) return false;

  // An explicit stack of the records being filled: the walk enters and leaves each container.
  root = Copy(document);
  std::vector<MarkdownNode*> open = {&root};
  std::vector<bool> folded;  // per entered container below the root: folded into its parent
  cmark_iter* iter = cmark_iter_new(document);
  for (cmark_event_type event = cmark_iter_next(iter); event != CMARK_EVENT_DONE;
       event = cmark_iter_next(iter)) {
    cmark_node* node = cmark_iter_get_node(iter);
    if (node == document) continue;
    if (event == CMARK_EVENT_EXIT) {
      if (!folded.empty()) {
        if (!folded.back()) open.pop_back();
        folded.pop_back();
      }
      continue;
    }
    MarkdownNode copy = Copy(node);
    open.back()->children.push_back(std::move(copy));
    // Leaves have no exit event; a container with no children does have one.
    const cmark_node_type type = cmark_node_get_type(node);
    const bool leaf = type == CMARK_NODE_TEXT || type == CMARK_NODE_SOFTBREAK ||
                      type == CMARK_NODE_LINEBREAK || type == CMARK_NODE_CODE ||
                      type == CMARK_NODE_HTML_INLINE || type == CMARK_NODE_CODE_BLOCK ||
                      type == CMARK_NODE_HTML_BLOCK || type == CMARK_NODE_THEMATIC_BREAK;
    if (leaf) continue;
    if (open.size() >= maxDepth && Foldable(open.back()->children.back().kind)) {
      open.back()->children.pop_back();
      folded.push_back(true);
    } else {
      open.push_back(&open.back()->children.back());
      folded.push_back(false);
    }
  }
  cmark_iter_free(iter);
  cmark_node_free(document);
  return true;
}

}  // namespace md2hls
