#pragma once
// The drivers linked into the program, registered at start-up so that no
// driver file is needed.
#include "display/graph.h"

namespace retroview {

inline constexpr BgiDriverImage kCgaDriverImage{kBgiDriverSignature, 1u << kCgaDriver | 1u << kMcgaDriver};
inline constexpr BgiDriverImage kEgaVgaDriverImage{
    kBgiDriverSignature, 1u << kEgaDriver | 1u << kEga64Driver | 1u << kEgaMonoDriver | 1u << kVgaDriver};
inline constexpr BgiDriverImage kHercDriverImage{kBgiDriverSignature, 1u << kHercMonoDriver};

}  // namespace retroview
