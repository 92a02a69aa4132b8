#pragma once
// The graphics adapters the emulated machine can have.

namespace retroview {

enum class AdapterKind { vga, ega, cga, hercules, none };

}  // namespace retroview
