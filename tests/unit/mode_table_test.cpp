// The mode table is the one place a mode is written: its rows must be told
// apart by every key a user types, and what the user reads about the modes
// (README, manual page) must name each of them with its screen.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "cli/options.h"
#include "format/modes.h"

namespace retroview {
namespace {

std::string FileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string ScreenWords(const ModeFacts& mode) {
  const ScreenFacts& screen = FactsOf(mode.screen);
  return std::string(screen.adapter) + " " + std::to_string(screen.width_px) + "x" + std::to_string(screen.height_px);
}

TEST(ModeTable, NamesAndKeysTellEveryModeApart) {
  std::set<std::string> names;
  std::set<char> menu_keys, studio_keys;
  for (const ModeFacts& mode : kModes) {
    SCOPED_TRACE(std::string(mode.name));
    EXPECT_TRUE(names.insert(std::string(mode.name)).second) << "name twice";
    if (mode.key != 0) {
      EXPECT_TRUE(menu_keys.insert(mode.key).second) << "menu key twice";
    }
    EXPECT_NE(mode.studio_key, 0) << "every mode is reachable in the studio";
    EXPECT_TRUE(studio_keys.insert(mode.studio_key).second) << "studio key twice";
    EXPECT_EQ(mode.key != 0, !mode.menu_line.empty()) << "a menu key and a menu line go together";
    // A mode of the menu keeps its key in the studio, so that the keys a
    // user learned in the dialogue work there too.
    if (mode.key != 0) {
      EXPECT_EQ(mode.studio_key, mode.key);
    }
    EXPECT_EQ(FindMode(mode.name), &mode);
    EXPECT_EQ(ModeOfCodes(mode.driver_code, mode.mode_code), &mode) << "the codes tell the mode";
  }
  // The dialogue's menu offers exactly its seven keys.
  EXPECT_EQ(menu_keys, (std::set<char>{'1', '2', '3', '4', '5', '6', '7'}));
  EXPECT_EQ(names.count("all"), 0u) << "-m all means every mode";
}

TEST(ModeTable, ModeNamesAreFoundInAnyCaseAndMenuKeysAsDigits) {
  const struct {
    std::string_view written;
    const char* mode;  // nullptr: none
  } cases[] = {
      {"vga256", "vga256"}, {"VGA256", "vga256"},   {"Ega-Stripes", "ega-stripes"},
      {"1", "hercules"},    {"7", "vga256"},        {"8", "cga4"},
      {"0", "svga"},        {"b", "cga4-warm-low"}, {"x", nullptr},
      {"B", nullptr},       {"", nullptr},          {"vga2566", nullptr},
      {"vga-", nullptr},    {"herc", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.written));
    const ModeFacts* found = FindMode(c.written);
    if (c.mode == nullptr) {
      EXPECT_EQ(found, nullptr);
    } else {
      ASSERT_NE(found, nullptr);
      EXPECT_EQ(found->name, c.mode);
    }
  }
}

TEST(ModeTable, CommandLineTakesEveryModeByNameInAnyCase) {
  for (const ModeFacts& mode : kModes) {
    SCOPED_TRACE(std::string(mode.name));
    std::string upper(mode.name);
    for (char& c : upper) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
    for (const std::string& written : {std::string(mode.name), upper}) {
      EXPECT_EQ(ParseCommandLine({"-m", written, "pic.png"}).modes, std::vector<const ModeFacts*>{&mode});
      EXPECT_EQ(ParseCommandLine({"--mode=" + written, "pic.png"}).modes, std::vector<const ModeFacts*>{&mode});
    }
  }
  EXPECT_EQ(ParseCommandLine({"-m", "ALL", "-o", "out/", "pic.png"}).modes.size(), kModes.size());
}

// The README's table of modes has a row for each mode: its key, its name, its
// screen.
TEST(ModeTable, ReadmeNamesEveryModeWithItsKeyAndScreen) {
  const std::string readme = FileText(std::string(RETROVIEW_SOURCE_DIR) + "/README.md");
  ASSERT_FALSE(readme.empty());
  for (const ModeFacts& mode : kModes) {
    SCOPED_TRACE(std::string(mode.name));
    const std::string row =
        "| " + std::string(1, mode.studio_key) + " | `" + std::string(mode.name) + "` | " + ScreenWords(mode) + " |";
    EXPECT_NE(readme.find(row), std::string::npos) << row;
  }
}

// The manual page lists each mode as "KEY  NAME  SCREEN, looks", with the
// name's hyphens written as troff wants them.
TEST(ModeTable, ManualPageNamesEveryModeWithItsKeyAndScreen) {
  const std::string page = FileText(std::string(RETROVIEW_SOURCE_DIR) + "/man/retroview.1.in");
  ASSERT_FALSE(page.empty());
  for (const ModeFacts& mode : kModes) {
    SCOPED_TRACE(std::string(mode.name));
    std::string name;
    for (const char c : mode.name) name += c == '-' ? std::string("\\-") : std::string(1, c);
    const std::string start = std::string(1, mode.studio_key) + "  " + name + " ";
    const size_t at = page.find("\n" + start);
    ASSERT_NE(at, std::string::npos) << start;
    const std::string line = page.substr(at + 1, page.find('\n', at + 1) - at - 1);
    EXPECT_NE(line.find(ScreenWords(mode) + ", "), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace retroview
