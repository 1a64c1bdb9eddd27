// MS-DOS style name matching on a case-sensitive file system.
#include "textio/dos_name.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>

namespace kestra {

namespace {

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x -= 'a' - 'A';
    if (y >= 'a' && y <= 'z') y -= 'a' - 'A';
    if (x != y) return false;
  }
  return true;
}

bool Exists(const std::filesystem::path& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0;
}

std::optional<std::string> FindIgnoringCase(const std::filesystem::path& directory,
                                            std::string_view component) {
  std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir(directory.empty() ? "." : directory.c_str()),
                                          closedir);
  if (!dir) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* entry = readdir(dir.get())) {
    std::string_view entryName = entry->d_name;
    if (EqualIgnoringAsciiCase(entryName, component) && (!best || entryName < *best)) {
      best = std::string(entryName);
    }
  }
  return best;
}

}  // namespace

std::filesystem::path ResolveDosName(const std::filesystem::path& directory,
                                     std::string_view name) {
  std::filesystem::path result = directory;
  size_t start = 0;
  if (!name.empty() && (name[0] == '/' || name[0] == '\\')) {
    result = "/";
    start = 1;
  }
  while (start <= name.size()) {
    size_t stop = name.find_first_of("/\\", start);
    if (stop == std::string_view::npos) stop = name.size();
    std::string_view component = name.substr(start, stop - start);
    if (component.empty() || component == "." || component == "..") {
      if (!component.empty()) result /= std::string(component);
    } else if (Exists(result / std::string(component))) {
      result /= std::string(component);
    } else if (auto match = FindIgnoringCase(result, component)) {
      result /= *match;
    } else {
      result /= std::string(component);
    }
    start = stop + 1;
  }
  return result;
}

}  // namespace kestra
