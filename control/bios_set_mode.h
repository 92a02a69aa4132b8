#pragma once
#include <cstdint>

namespace retroview {

struct Pc;

// Video BIOS service 00h, set video mode: 13h for the 256-colour screen, 03h
// for the 80x25 colour text mode. Nothing is read back.
void BiosSetMode(Pc& pc, uint8_t mode);

}  // namespace retroview
