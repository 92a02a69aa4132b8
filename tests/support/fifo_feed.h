#pragma once
// Feeding a program that reads a FIFO, as a slow writer would.
#include <string>

namespace retroview::testing {

// Waits (up to 30 s) for the program to open the FIFO at `path` for reading,
// then writes `bytes` into it and closes it. The test fails if the program
// never opens it or stops reading. Once this returns, the program has read
// all but what the pipe itself holds (64 KiB on Linux).
void FeedThroughFifo(const std::string& path, const std::string& bytes);

}  // namespace retroview::testing
