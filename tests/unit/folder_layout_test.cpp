// The source folders' includes point one way: no folder reaches, through
// its includes or those of the folders it includes, back to itself, and the
// lowest folders include only their own kind.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>

namespace retroview::testing {
namespace {

namespace fs = std::filesystem;

// Folder -> the folders it includes -> one include that shows it.
using FolderIncludes = std::map<std::string, std::map<std::string, std::string>>;

FolderIncludes ReadFolderIncludes(const fs::path& top) {
  const std::set<std::string> left_out = {"tests", "fuzz", "bench", "build", ".git"};
  const std::regex include_line(R"(^\s*#\s*include\s+"([^"]+)\")");
  FolderIncludes includes;
  for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
    const fs::path relative = fs::relative(it->path(), top);
    if (it->is_directory() &&
        (left_out.contains(relative.begin()->string()) || relative.begin()->string().starts_with("build"))) {
      it.disable_recursion_pending();
      continue;
    }
    const std::string extension = it->path().extension().string();
    if (!it->is_regular_file() || (extension != ".h" && extension != ".cpp")) continue;
    const std::string folder = relative.parent_path().string();
    std::ifstream file(it->path());
    std::smatch match;
    for (std::string line; std::getline(file, line);) {
      if (!std::regex_search(line, match, include_line)) continue;
      const fs::path included = match[1].str();
      if (!fs::exists(top / included)) continue;  // a system header, or one beside the file
      const std::string to = included.parent_path().string();
      if (!to.empty() && to != folder) includes[folder].emplace(to, relative.string() + " -> " + included.string());
    }
  }
  return includes;
}

TEST(FolderLayout, NoFolderReachesBackToItself) {
  const FolderIncludes includes = ReadFolderIncludes(RETROVIEW_SOURCE_DIR);
  ASSERT_TRUE(includes.contains("show")) << "the sources were not found";
  for (const auto& entry : includes) {
    // A name of its own: clang 14 lets no lambda capture a structured binding.
    const std::string& start = entry.first;
    // Depth first from `start`, the path kept, until `start` is met again.
    std::set<std::string> seen;
    std::vector<std::string> path;
    const std::function<bool(const std::string&)> back_to_start = [&](const std::string& folder) {
      if (!includes.contains(folder)) return false;
      for (const auto& [to, why] : includes.at(folder)) {
        path.push_back(why);
        if (to == start || (seen.insert(to).second && back_to_start(to))) return true;
        path.pop_back();
      }
      return false;
    };
    if (back_to_start(start)) {
      std::string shown;
      for (const std::string& step : path) shown += "\n  " + step;
      ADD_FAILURE() << start << " includes itself through" << shown;
    }
  }
  for (const std::string low : {"format", "render", "render/direct", "render/palette", "render/text"}) {
    if (!includes.contains(low)) continue;
    for (const auto& [to, why] : includes.at(low)) EXPECT_TRUE(to.starts_with(low.substr(0, low.find('/')))) << why;
  }
}

}  // namespace
}  // namespace retroview::testing
