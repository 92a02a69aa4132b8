// The dialogue's own texts, kept byte for byte, agree with the tables of
// modes and screens: each line of a run's menu names its key, the adapter,
// the screen's size and colours as the tables have them, and the window's
// title names that screen alike.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "format/modes.h"
#include "format/screens.h"
#include "pc/machine.h"
#include "support/rgb_fixture.h"
#include "support/run_program.h"

namespace retroview::testing {
namespace {

struct MenuLine {
  char key = 0;
  std::string adapter;
  int width = 0, height = 0, colors = 0;
  std::string method;  // "#1", "#2" or nothing
};

// "(3) - EGA       640x350   16 Farben    #1"; nullopt for any other line.
std::optional<MenuLine> ParseMenuLine(const std::string& text) {
  std::istringstream in(text);
  MenuLine line;
  char open = 0, close = 0, times = 0;
  std::string dash, farben;
  if (!(in >> open >> line.key >> close >> dash >> line.adapter >> line.width >> times >> line.height >> line.colors >>
        farben))
    return std::nullopt;
  if (open != '(' || close != ')' || dash != "-" || times != 'x' || farben != "Farben") return std::nullopt;
  in >> line.method;
  std::string rest;
  if (in >> rest) return std::nullopt;
  return line;
}

TEST(MenuAndTables, EachMenuLineNamesItsModesScreenAsTheTablesHaveIt) {
  const std::string dir = ScratchDir();
  const RunResult run = RunDialogue(dir, "missing.rgb\n1\n");
  ASSERT_EQ(run.exit_status, 0) << run.err;
  std::vector<MenuLine> menu;
  std::istringstream out(run.out);
  for (std::string text; std::getline(out, text);)
    if (text.size() > 2 && text[0] == '(' && text[2] == ')') {
      const auto line = ParseMenuLine(text);
      ASSERT_TRUE(line) << "not a mode line: " << text;
      menu.push_back(*line);
    }
  // The menu offers the modes that have a menu key, in the table's order.
  std::vector<const ModeFacts*> offered;
  for (const ModeFacts& mode : kModes)
    if (mode.key != 0) offered.push_back(&mode);
  ASSERT_EQ(menu.size(), offered.size()) << run.out;
  for (size_t i = 0; i < menu.size(); ++i) {
    const MenuLine& line = menu[i];
    const ModeFacts& mode = *offered[i];
    const ScreenFacts& screen = FactsOf(mode.screen);
    SCOPED_TRACE(std::string("mode ") + mode.key);
    EXPECT_EQ(line.key, mode.key);
    EXPECT_EQ(line.adapter, screen.adapter);
    EXPECT_EQ(line.width, screen.width_px);
    EXPECT_EQ(line.height, screen.height_px);
    EXPECT_EQ(line.colors, screen.num_colors);
    // Sixteen colours come two ways: #1 with the picture's own palette, #2
    // with the fixed stripes, which draw as the file is read.
    const std::string method = screen.num_colors != 16        ? ""
                               : mode.road == Road::palette16 ? "#1"
                               : mode.road == Road::direct    ? "#2"
                                                              : "neither";
    EXPECT_EQ(line.method, method);
    // The window's title names the screen as the menu line does.
    EXPECT_EQ(WindowTitleOfScreen(screen), line.adapter + " " + std::to_string(line.width) + "x" +
                                               std::to_string(line.height) + ", " + std::to_string(line.colors) +
                                               " colours");
  }
}

}  // namespace
}  // namespace retroview::testing
