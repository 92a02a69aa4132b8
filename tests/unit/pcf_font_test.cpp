// The studio's PCF font reader takes any damaged file without harm: read
// within its bytes, or refused.
#include "frames/pcf_font.h"

#include <gtest/gtest.h>

#include "support/run_program.h"

namespace retroview::testing {
namespace {

constexpr const char* kFontFile = "/usr/share/fonts/X11/misc/ter-u16b_iso-8859-1.pcf.gz";

// Cut anywhere, or with bytes changed, the file is read or refused, never
// read past; the sanitizer build would catch a read out of bounds.
TEST(StudioFont, ADamagedFontIsRefusedOrReadWithinItsBytes) {
  RunOptions options;
  const RunResult unpacked = RunProgram("/bin/gzip", {"-dc", kFontFile}, options);
  ASSERT_EQ(unpacked.exit_status, 0);
  const std::string& bytes = unpacked.out;
  const std::vector<uint8_t> whole(bytes.begin(), bytes.end());
  ASSERT_TRUE(ParsePcfFont(whole).has_value());
  for (size_t size = 0; size < whole.size(); size += 1 + size / 16) {
    SCOPED_TRACE(size);
    const std::vector<uint8_t> cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(size));
    const std::optional<BitmapFont> font = ParsePcfFont(cut);
    if (font) {
      EXPECT_GE(font->cell_height, 1);
    }
  }
  uint32_t state = 12345;
  for (int round = 0; round < 400; ++round) {
    std::vector<uint8_t> changed = whole;
    for (int n = 0; n < 8; ++n) {
      state = state * 1103515245u + 12345u;
      changed[(state >> 8) % changed.size()] = static_cast<uint8_t>(state >> 24);
    }
    const std::optional<BitmapFont> font = ParsePcfFont(changed);
    if (font) {
      EXPECT_LE(font->cell_width, 256);
    }
  }
  // Not a font at all.
  EXPECT_FALSE(ParsePcfFont(std::vector<uint8_t>{'P', 'N', 'G'}).has_value());
  EXPECT_FALSE(ReadPcfFont("/nonexistent/font.pcf.gz").has_value());
}

}  // namespace
}  // namespace retroview::testing
