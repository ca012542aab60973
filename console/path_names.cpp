// Path names over the platform's current drive and directory.
#include "console/path_names.h"

namespace console {

std::string ShortenLeft(std::string_view text, int) { return std::string(text); }
std::string ExpandPathIn(std::string_view name, std::string_view) { return std::string(name); }
std::string ExpandPath(std::string_view name) { return std::string(name); }
std::string RelativeToCurrentIn(std::string_view name, std::string_view) { return std::string(name); }
std::string RelativeToCurrent(std::string_view name) { return std::string(name); }
std::string NameOnly(std::string_view name) { return std::string(name); }
std::string DirectoryPartIn(std::string_view name, std::string_view) { return std::string(name); }
std::string DirectoryPart(std::string_view name) { return std::string(name); }
std::string CompleteFileNameIn(std::string_view name, std::string_view, std::string_view,
                               bool& cutShort) {
  cutShort = false;
  return std::string(name);
}
std::string CompleteFileName(std::string_view name, std::string_view, bool& cutShort) {
  cutShort = false;
  return std::string(name);
}

}  // namespace console
