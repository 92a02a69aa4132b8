#pragma once
// The bytes of a picture as they come: from a file, from standard input or
// from memory, a buffer's worth at a time, so that a picture never has to be
// held whole to be read.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace retroview {

struct PictureStream {
  PictureStream() = default;
  PictureStream(const PictureStream&) = delete;
  PictureStream& operator=(const PictureStream&) = delete;
  ~PictureStream();

  int fd = -1;  // -1: the bytes are in `memory`
  bool owns_fd = false;
  bool may_block = false;  // a pipe or a device: reads wait, and give way to a signal
  int signal_fd = -1;      // -1: no signal is watched
  std::span<const uint8_t> memory;
  std::optional<uint64_t> known_size;  // a regular file's or the memory's: the whole input
  // The file's name as given ("" for bytes in memory and standard input),
  // and whether text art, which has no signature, may be told by its SAUCE
  // record or by that name's extension (the thumbnailer keeps to first bytes).
  std::string name;
  bool tells_text_art = true;

  std::vector<uint8_t> buffer;
  size_t buffer_start = 0, buffer_end = 0;
  uint64_t taken = 0;  // bytes handed out so far

  enum class Trouble { none, read_error, interrupted, too_large };
  Trouble trouble = Trouble::none;
  int error_number = 0;
};

// Opens the named file, or standard input for "-". Throws PictureError for a
// missing or unreadable file, a directory, or one larger than any picture.
// While the input keeps a read waiting, a signal arriving on `signal_fd`
// (-1: none) ends the read.
void OpenPictureStream(const std::string& path, int signal_fd, PictureStream& stream);

// Bytes already in memory; they must outlive the stream.
void OpenPictureStream(std::span<const uint8_t> bytes, PictureStream& stream);

// Up to `size` bytes, fewer only at the end of the input or on trouble (then
// `trouble` says which). Never throws: libpng and libjpeg call it.
size_t ReadSome(PictureStream& stream, uint8_t* out, size_t size) noexcept;

// The bytes to come, at most `size` of them, without taking them: fewer
// only at the end of the input. Throws as ThrowIfTroubled.
std::span<const uint8_t> Peek(PictureStream& stream, size_t size);

// The input's last `size` bytes, without taking anything, for an input of
// known size at least that long; empty otherwise. Throws as ThrowIfTroubled.
std::vector<uint8_t> PeekTail(PictureStream& stream, size_t size);

// Reads the rest of an input of unknown size (a pipe) into the buffer, so
// that its size is known; nothing is taken from it. Throws as
// ThrowIfTroubled.
void ReadAllAhead(PictureStream& stream);

// Exactly `size` bytes, or fewer at the end of the input; throws as
// ThrowIfTroubled.
size_t ReadUpTo(PictureStream& stream, uint8_t* out, size_t size);

// The rest of the input, counted and dropped; throws as ThrowIfTroubled.
uint64_t SkipToEnd(PictureStream& stream);

// The rest of the input, whole; throws as ThrowIfTroubled.
std::vector<uint8_t> ReadToEnd(PictureStream& stream);

// Whether the input can be read again from its start: bytes in memory, or
// a file that can be sought (not a pipe).
bool CanReadAgain(const PictureStream& stream);

// Goes back to the input's start, for an input that CanReadAgain. Throws
// PictureError where the file cannot be sought after all.
void ReadAgain(PictureStream& stream);

// PictureInterrupted for a signal; PictureError "cannot read: ..." for a
// failed read, or for an input larger than any picture.
void ThrowIfTroubled(const PictureStream& stream);

}  // namespace retroview
