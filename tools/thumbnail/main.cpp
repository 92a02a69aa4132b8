// retroview-thumbnail: the PNG thumbnail a file manager asks for, of an RGB
// file (or any picture the viewer reads).
//
//   retroview-thumbnail -s SIZE INPUT OUTPUT
//
// The thumbnail shows the file's own pixels, shrunk by the area average so
// that its longer side is SIZE (a smaller picture keeps its size), in its
// own shape. Not a mode's screen: a thumbnail is there to tell files apart
// at 128 or 256 pixels, where a dithered screen shrunk that far is a blur of
// its dither, and an RGB file holds its full colours whatever mode it is
// later shown in. Exit status 0 when written, 1 when the picture cannot be
// read or the thumbnail written (nothing is left at OUTPUT then), 2 for a
// bad command line.
//
// A file manager runs this on every file it shows, whatever its name, and a
// file may claim a huge picture in a few bytes; so the run has bounds of its
// own, as the desktop's thumbnailers have: kMemoryLimit of address space
// (what a picture cannot be decoded in, it is not thumbnailed in) and
// kSecondsLimit of time, after which it gives up.
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "io/output_file.h"
#include "picture/convert.h"
#include "picture/decode.h"
#include "picture/encode.h"
#include "picture/input_stream.h"
#include "picture/orientation.h"

namespace retroview {
namespace {

constexpr int kMaxThumbnailSide = 4096;
constexpr rlim_t kMemoryLimit = rlim_t(256) << 20;
constexpr unsigned kSecondsLimit = 5;

// AddressSanitizer maps terabytes of shadow memory: under it the memory
// bound is left to its own limits.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

// What the run says when its time is up: made once, before the clock
// starts, for the signal handler to write.
char time_up_message[512];

void GiveUp(int) {
  const ssize_t ignored = write(STDERR_FILENO, time_up_message, std::strlen(time_up_message));
  (void)ignored;
  RemoveTemporariesNow();
  _exit(1);
}

// The bounds above, for the rest of the run.
void BoundTheRun(const std::string& input) {
  std::snprintf(time_up_message, sizeof time_up_message,
                "retroview-thumbnail: %s: gave up after %u seconds, no thumbnail made\n", input.c_str(), kSecondsLimit);
  struct sigaction action {};
  action.sa_handler = GiveUp;
  sigemptyset(&action.sa_mask);
  sigaction(SIGALRM, &action, nullptr);
  alarm(kSecondsLimit);
  if (kUnderAddressSanitizer) return;
  // One heap for every thread: each further one would take 64 MB of the
  // address space before holding anything.
  mallopt(M_ARENA_MAX, 1);
  rlimit limit{};
  if (getrlimit(RLIMIT_AS, &limit) == 0 && (limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur > kMemoryLimit)) {
    limit.rlim_cur = kMemoryLimit;
    setrlimit(RLIMIT_AS, &limit);
  }
}

constexpr std::string_view kUsage =
    "usage: retroview-thumbnail -s SIZE INPUT OUTPUT\n"
    "Writes OUTPUT, a PNG of INPUT (an RGB file or a picture retroview reads)\n"
    "whose longer side is SIZE pixels (1 to 4096; a smaller picture keeps its size).\n";

struct Request {
  int size = 0;
  std::string input, output;
};

struct OutputError {
  std::string message;
};

// The thumbnail's size: the longer side brought to `longest`, the other in
// proportion, rounded, never below one pixel.
PictureSize ThumbnailSize(PictureSize picture, int longest) {
  const int longer = std::max(picture.width_px, picture.height_px);
  if (longer <= longest) return picture;
  const auto side = [&](int length) {
    return std::max(1, static_cast<int>(std::lround(static_cast<double>(length) * longest / longer)));
  };
  return {side(picture.width_px), side(picture.height_px)};
}

class ThumbnailFile : public PictureOutput {
 public:
  explicit ThumbnailFile(const std::string& path) : path_(path) {}

  void Start(PictureSize size) override {
    if (!OpenOutputFile(path_, OutputRules{}, file_)) throw OutputError{DescribeFailure(file_.failure)};
    encoder_ = std::make_unique<PngEncoder>([this](const void* data, size_t bytes) {
      if (!WriteOutputFile(file_, data, bytes)) throw OutputError{DescribeFailure(file_.failure)};
    });
    encoder_->Start(size);
  }
  void Row(const uint8_t* rgb) override { encoder_->Row(rgb); }
  void Finish() override {
    encoder_->Finish();
    if (!CommitOutputFile(file_)) throw OutputError{DescribeFailure(file_.failure)};
  }

 private:
  std::string path_;
  OutputFile file_;
  std::unique_ptr<PngEncoder> encoder_;
};

std::optional<Request> ParseRequest(int argc, char** argv) {
  Request request;
  int at = 1;
  if (argc != 5 || std::string_view(argv[at]) != "-s") return std::nullopt;
  const std::string_view size = argv[at + 1];
  const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), request.size);
  if (error != std::errc() || end != size.data() + size.size() || request.size < 1 || request.size > kMaxThumbnailSide)
    return std::nullopt;
  request.input = argv[at + 2];
  request.output = argv[at + 3];
  return request;
}

int Run(const Request& request) {
  try {
    PictureSize upright;
    {
      PictureStream stream;
      OpenPictureStream(request.input, -1, stream);
      stream.tells_text_art = false;  // thumbnails keep to first bytes
      if (Peek(stream, 1).empty()) throw PictureError("is empty, not a picture");
      const PictureKind kind = SniffPicture(stream);
      if (kind == PictureKind::other_pnm || kind == PictureKind::video)
        throw UnreadKindError(kind, "retroview-thumbnail");
      const std::unique_ptr<PictureDecoder> decoder = OpenPicture(stream);
      upright = decoder->size;
      if (OrientationSwapsSides(decoder->orientation)) std::swap(upright.width_px, upright.height_px);
    }
    Conversion conversion;
    conversion.exact_size = ThumbnailSize(upright, request.size);
    PictureStream stream;
    OpenPictureStream(request.input, -1, stream);
    stream.tells_text_art = false;
    ThumbnailFile output(request.output);
    ConvertPicture(stream, conversion, output);
    return 0;
  } catch (const PictureError& error) {
    std::fprintf(stderr, "retroview-thumbnail: %s: %s\n", request.input.c_str(), error.what());
  } catch (const OutputError& error) {
    std::fprintf(stderr, "retroview-thumbnail: %s: %s\n", request.output.c_str(), error.message.c_str());
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "retroview-thumbnail: %s: not enough memory (a thumbnail may use %llu MB)\n",
                 request.input.c_str(), static_cast<unsigned long long>(kMemoryLimit >> 20));
  }
  return 1;
}

}  // namespace
}  // namespace retroview

int main(int argc, char** argv) {
  using namespace retroview;
  if (argc == 2 && std::string_view(argv[1]) == "--help") {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stdout);
    return 0;
  }
  const std::optional<Request> request = ParseRequest(argc, argv);
  if (!request) {
    std::fwrite(kUsage.data(), 1, kUsage.size(), stderr);
    return 2;
  }
  GuardTemporariesAgainstSignals();
  BoundTheRun(request->input);
  return Run(*request);
}
