#pragma once
// The keys a window reports, as plain keys: which one, and the modifiers
// held with it. What a key means is for whoever reads it (the dialogue's
// monitor, the studio) to say; the window knows no commands.
#include <cstdint>

namespace retroview {

// A printable ASCII character stands for itself: letters in lower case
// (Shift is among the modifiers), digits by the key's place on the main row
// or the keypad (some layouts need Shift for them), '?' however the layout
// types it. The other keys are named here.
using KeyCode = int32_t;
inline constexpr KeyCode kKeyEnter = 0x100;  // Enter or the keypad's Enter
inline constexpr KeyCode kKeyEscape = 0x101;
inline constexpr KeyCode kKeyTab = 0x102;
inline constexpr KeyCode kKeyLeft = 0x103;
inline constexpr KeyCode kKeyRight = 0x104;
inline constexpr KeyCode kKeyUp = 0x105;
inline constexpr KeyCode kKeyDown = 0x106;
inline constexpr KeyCode kKeyPageUp = 0x107;
inline constexpr KeyCode kKeyPageDown = 0x108;
inline constexpr KeyCode kKeyHome = 0x109;
inline constexpr KeyCode kKeyEnd = 0x10A;
inline constexpr KeyCode kKeyBackspace = 0x10B;
inline constexpr KeyCode kKeyDelete = 0x10C;
inline constexpr KeyCode kKeyF1 = 0x120;  // F2 .. F12 follow
constexpr KeyCode FunctionKey(int n) { return kKeyF1 + n - 1; }

// The modifiers held, as bits.
inline constexpr int kModShift = 1;
inline constexpr int kModCtrl = 2;
inline constexpr int kModAlt = 4;
inline constexpr int kModGui = 8;  // the Windows or Super key
// Ctrl, Alt or the Windows key: a key with any of them is a shortcut, not
// the plain key.
inline constexpr int kModCommand = kModCtrl | kModAlt | kModGui;

struct WindowKeyPress {
  KeyCode key = 0;
  int mods = 0;
  bool down = true;  // false: let go

  constexpr bool Plain() const { return (mods & kModCommand) == 0; }
  constexpr bool operator==(const WindowKeyPress&) const = default;
};

}  // namespace retroview
