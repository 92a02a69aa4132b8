// The terminal's key decoder, fed as the console feeds it: one byte at a
// time while more may follow, and what is left once nothing more comes.
// Whatever the bytes, its own promises hold:
// - a key is decided as soon as nothing more follows;
// - a key takes at least one byte, and gives back at most the last one read
//   (the console can only put back one byte: they come one at a time);
// - a key is the same whether it was decided by the byte after it or by the
//   wait running out, so that what a key press means never depends on timing;
// - only an extended key (first code 0) has a second code, and it always has.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pc/hardware/terminal_keys.h"

namespace retroview {
namespace {

[[noreturn]] void Fail(const char* what, std::string_view bytes) {
  std::fprintf(stderr, "terminal keys: %s; bytes:", what);
  for (char c : bytes) std::fprintf(stderr, " %02x", static_cast<uint8_t>(c));
  std::fprintf(stderr, "\n");
  std::abort();
}

bool SameKey(const DecodedKey& a, const DecodedKey& b) {
  return a.length == b.length && a.codes.first == b.codes.first && a.codes.second == b.codes.second;
}

void CheckKey(const DecodedKey& key, std::string_view bytes, bool more_may_follow) {
  if (key.length == 0) Fail("a key of no bytes", bytes);
  if (key.length > bytes.size()) Fail("a key longer than its bytes", bytes);
  if (key.codes.second.has_value() != (key.codes.first == 0))
    Fail("a second code without a first 0, or none after it", bytes);
  if (!more_may_follow && key.length != bytes.size()) Fail("bytes left over once nothing more came", bytes);
  if (more_may_follow) {
    if (key.length + 1 < bytes.size()) Fail("more than one byte given back", bytes);
    // Decided by the next byte: the same key as if the wait had run out
    // before that byte came.
    const auto alone = DecodeTerminalKey(bytes.substr(0, key.length), false);
    if (!alone || !SameKey(*alone, key)) Fail("a key that depends on the byte after it", bytes);
  }
}

}  // namespace
}  // namespace retroview

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace retroview;
  if (DecodeTerminalKey({}, true) || DecodeTerminalKey({}, false)) Fail("a key from no bytes", {});
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string pending;  // read, not yet taken by a key
  for (char byte : input) {
    pending.push_back(byte);
    while (!pending.empty()) {
      const auto key = DecodeTerminalKey(pending, true);
      if (!key) break;
      CheckKey(*key, pending, true);
      pending.erase(0, key->length);
    }
  }
  // Nothing more comes: what is there is decided, key by key.
  while (!pending.empty()) {
    const auto key = DecodeTerminalKey(pending, false);
    if (!key) Fail("no key although nothing more follows", pending);
    CheckKey(*key, pending, false);
    pending.erase(0, key->length);
  }
  return 0;
}
