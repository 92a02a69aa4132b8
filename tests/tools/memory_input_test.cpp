// Pictures the library reads from bytes already in memory, as the viewer's
// command line holds a picture from standard input: every row comes, also
// when a row has no pixels.
#include <gtest/gtest.h>

#include "picture/decode.h"
#include "picture/input_stream.h"
#include "picture_fixtures.h"

namespace rgbconv_testing {
namespace {

struct RowCounter : retroview::RowSink {
  void Row(const uint8_t*) override { ++rows; }
  int rows = 0;
};

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

TEST(PictureInMemory, ARowOfNoPixelsIsReadAsOne) {
  struct Case {
    const char* kind;
    std::string file;
    int height;
  };
  const Case cases[] = {{"RGB", RgbFile(0, 5, {}), 5}, {"PGM", "P5 0 3 255\n", 3}, {"PPM", "P6 0 2 65535\n", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const std::vector<uint8_t> bytes = Bytes(c.file);
    retroview::PictureStream stream;
    retroview::OpenPictureStream(bytes, stream);
    const auto decoder = retroview::OpenPicture(stream);
    EXPECT_EQ(decoder->size, (retroview::PictureSize{0, c.height}));
    RowCounter counter;
    decoder->ReadRows(counter);
    EXPECT_EQ(counter.rows, c.height);
  }
}

}  // namespace
}  // namespace rgbconv_testing
