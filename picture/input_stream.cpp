#include "picture/input_stream.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "io/interrupts.h"
#include "picture/picture.h"

namespace retroview {
namespace {

// The largest sensible input: an RGB file of 32767x32767 pixels and its
// header, with room to spare for any compressed format of that size.
constexpr uint64_t kMaxInputBytes = uint64_t(4) << 30;
constexpr size_t kBufferBytes = size_t(64) << 10;

const char* const kTooLarge = "input is larger than any picture of at most 32767x32767 pixels";

// Reads up to `size` bytes of the file to `out`; the number read, 0 at the
// end of the input or on trouble. `ahead`: bytes read already but not yet
// taken, which count towards the input's size.
size_t ReadInto(PictureStream& stream, uint8_t* out, size_t size, size_t ahead = 0) noexcept {
  if (stream.trouble != PictureStream::Trouble::none) return 0;
  if (stream.taken + ahead > kMaxInputBytes) {
    stream.trouble = PictureStream::Trouble::too_large;
    return 0;
  }
  // A read of a pipe waits for the signal too; a file that never keeps a
  // read waiting is still given up between buffers once a signal came.
  if (stream.may_block ? !WaitUntilReady(stream.fd, POLLIN, stream.signal_fd) : SignalWaiting(stream.signal_fd)) {
    stream.trouble = PictureStream::Trouble::interrupted;
    return 0;
  }
  ssize_t got;
  do {
    got = read(stream.fd, out, size);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    stream.trouble = PictureStream::Trouble::read_error;
    stream.error_number = errno;
    return 0;
  }
  return static_cast<size_t>(got);
}

// Reads more of the file into the buffer after what it holds; the number of
// bytes read, 0 at the end of the input or on trouble. Not the console's
// reader: no machine is running here, so a wait watches the signal alone.
size_t FillMore(PictureStream& stream) noexcept {
  const size_t got = ReadInto(stream, stream.buffer.data() + stream.buffer_end,
                              stream.buffer.size() - stream.buffer_end, stream.buffer_end - stream.buffer_start);
  stream.buffer_end += got;
  return got;
}

}  // namespace

PictureStream::~PictureStream() {
  if (owns_fd && fd >= 0) close(fd);
}

void OpenPictureStream(const std::string& path, int signal_fd, PictureStream& stream) {
  stream.signal_fd = signal_fd;
  if (path != "-") stream.name = path;
  if (path == "-") {
    stream.fd = STDIN_FILENO;
  } else {
    // Not blocking: opening a FIFO waits for a writer, in open(2) where no
    // signal can end the wait. Its first bytes are waited for below instead.
    stream.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (stream.fd < 0) throw PictureError(std::string("cannot open: ") + std::strerror(errno));
    stream.owns_fd = true;
    if (const int flags = fcntl(stream.fd, F_GETFL); flags >= 0) fcntl(stream.fd, F_SETFL, flags & ~O_NONBLOCK);
  }
  struct stat info {};
  if (fstat(stream.fd, &info) == 0) {
    // A FIFO no one writes to yet reads as ended; what is written, or the
    // writer's going, is waited for as a read waits, giving way to a signal.
    if (S_ISFIFO(info.st_mode) && stream.owns_fd && !WaitUntilReady(stream.fd, POLLIN, signal_fd))
      throw PictureInterrupted{};
    if (S_ISDIR(info.st_mode)) throw PictureError("is a directory, not a picture");
    if (S_ISREG(info.st_mode)) {
      if (uint64_t(info.st_size) > kMaxInputBytes) throw PictureError(kTooLarge);
      stream.known_size = uint64_t(info.st_size);
    }
  }
  stream.may_block = !stream.known_size;
  stream.buffer.resize(kBufferBytes);
}

void OpenPictureStream(std::span<const uint8_t> bytes, PictureStream& stream) {
  stream.memory = bytes;
  stream.known_size = bytes.size();
}

size_t ReadSome(PictureStream& stream, uint8_t* out, size_t size) noexcept {
  size_t done = 0;
  if (stream.fd < 0) {
    done = std::min<size_t>(size, stream.memory.size() - stream.taken);
    // memcpy wants real pointers even for no bytes, and a row of no pixels
    // (an empty vector's data()) or empty memory has none.
    if (done > 0) std::memcpy(out, stream.memory.data() + stream.taken, done);
    stream.taken += done;
    return done;
  }
  while (done < size) {
    if (stream.buffer_start == stream.buffer_end) {
      stream.buffer_start = stream.buffer_end = 0;
      // A read of a buffer's size or more goes straight to its place: a
      // picture read whole is not copied through the buffer on the way.
      if (size - done >= stream.buffer.size()) {
        const size_t got = ReadInto(stream, out + done, size - done);
        if (got == 0) break;
        done += got;
        continue;
      }
      if (FillMore(stream) == 0) break;
    }
    const size_t piece = std::min(size - done, stream.buffer_end - stream.buffer_start);
    std::memcpy(out + done, stream.buffer.data() + stream.buffer_start, piece);
    stream.buffer_start += piece;
    done += piece;
  }
  stream.taken += done;
  return done;
}

std::span<const uint8_t> Peek(PictureStream& stream, size_t size) {
  if (stream.fd < 0)
    return stream.memory.subspan(stream.taken, std::min<size_t>(size, stream.memory.size() - stream.taken));
  if (stream.buffer_end - stream.buffer_start >= size) return {stream.buffer.data() + stream.buffer_start, size};
  // Moves what is left to the front and tops it up to `size` bytes.
  const size_t left = stream.buffer_end - stream.buffer_start;
  std::memmove(stream.buffer.data(), stream.buffer.data() + stream.buffer_start, left);
  stream.buffer_start = 0;
  stream.buffer_end = left;
  while (stream.buffer_end < size && FillMore(stream) > 0) {
  }
  ThrowIfTroubled(stream);
  return {stream.buffer.data(), std::min(size, stream.buffer_end)};
}

std::vector<uint8_t> PeekTail(PictureStream& stream, size_t size) {
  if (!stream.known_size || *stream.known_size < stream.taken + size) return {};
  const uint64_t from = *stream.known_size - size;
  if (stream.fd < 0) {
    const auto tail = stream.memory.subspan(static_cast<size_t>(from), size);
    return {tail.begin(), tail.end()};
  }
  const uint64_t buffered_end = stream.taken + (stream.buffer_end - stream.buffer_start);
  if (buffered_end == *stream.known_size) {
    const uint8_t* end = stream.buffer.data() + stream.buffer_end;
    return {end - size, end};
  }
  std::vector<uint8_t> tail(size);
  const ssize_t got = pread(stream.fd, tail.data(), size, static_cast<off_t>(from));
  if (got != static_cast<ssize_t>(size)) return {};
  return tail;
}

void ReadAllAhead(PictureStream& stream) {
  if (stream.fd < 0 || stream.known_size) return;
  const size_t left = stream.buffer_end - stream.buffer_start;
  std::memmove(stream.buffer.data(), stream.buffer.data() + stream.buffer_start, left);
  stream.buffer_start = 0;
  stream.buffer_end = left;
  for (;;) {
    if (stream.buffer_end == stream.buffer.size()) {
      try {
        stream.buffer.resize(2 * stream.buffer.size());
      } catch (const std::bad_alloc&) {
        throw PictureError("not enough memory to read the input");
      }
    }
    if (FillMore(stream) == 0) break;
  }
  ThrowIfTroubled(stream);
  stream.known_size = stream.taken + stream.buffer_end;
}

size_t ReadUpTo(PictureStream& stream, uint8_t* out, size_t size) {
  const size_t got = ReadSome(stream, out, size);
  ThrowIfTroubled(stream);
  return got;
}

uint64_t SkipToEnd(PictureStream& stream) {
  uint8_t scrap[4096];
  uint64_t skipped = 0;
  for (size_t got; (got = ReadUpTo(stream, scrap, sizeof scrap)) > 0;) skipped += got;
  return skipped;
}

std::vector<uint8_t> ReadToEnd(PictureStream& stream) {
  std::vector<uint8_t> bytes;
  try {
    if (stream.known_size) bytes.reserve(static_cast<size_t>(*stream.known_size - stream.taken));
    std::vector<uint8_t> piece(kBufferBytes);
    for (size_t got; (got = ReadUpTo(stream, piece.data(), piece.size())) > 0;)
      bytes.insert(bytes.end(), piece.begin(), piece.begin() + static_cast<ptrdiff_t>(got));
  } catch (const std::bad_alloc&) {
    throw PictureError("not enough memory to read the input");
  }
  return bytes;
}

bool CanReadAgain(const PictureStream& stream) { return stream.fd < 0 || !stream.may_block; }

void ReadAgain(PictureStream& stream) {
  if (stream.fd >= 0) {
    // The file's position is past what was taken and what waits in the
    // buffer; its start is that far back (standard input may have begun
    // anywhere in its file).
    const off_t now = lseek(stream.fd, 0, SEEK_CUR);
    const off_t start = now - static_cast<off_t>(stream.taken + (stream.buffer_end - stream.buffer_start));
    if (now < 0 || start < 0 || lseek(stream.fd, start, SEEK_SET) != start)
      throw PictureError(std::string("cannot read it again: ") + std::strerror(errno));
    stream.buffer_start = stream.buffer_end = 0;
  }
  stream.taken = 0;
}

void ThrowIfTroubled(const PictureStream& stream) {
  switch (stream.trouble) {
    case PictureStream::Trouble::none:
      return;
    case PictureStream::Trouble::interrupted:
      throw PictureInterrupted{};
    case PictureStream::Trouble::read_error:
      throw PictureError(std::string("cannot read: ") + std::strerror(stream.error_number));
    case PictureStream::Trouble::too_large:
      throw PictureError(kTooLarge);
  }
}

}  // namespace retroview
