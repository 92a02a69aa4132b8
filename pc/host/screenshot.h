#pragma once
// The screenshot: the adapter's screen as an indexed-colour PNG at the mode's
// own resolution, the palette the colours shown now in colour-number order,
// the smallest bit depth that holds them, and a pHYs chunk giving the pixel
// aspect of the 4:3 screen so that picture viewers show it as the CRT did.
#include <string>
#include <vector>

#include "format/screens.h"
#include "pc/hardware/video_adapter.h"

namespace retroview {

// The same PNG as bytes in memory. On failure returns false and says why.
[[nodiscard]] bool EncodeScreenPng(const VideoAdapter& adapter, std::vector<uint8_t>& bytes, std::string& error);

// Writes the file as every output file of the project is written (see
// output_file.h): whole or not at all, devices and FIFOs in place, links
// written through. The screenshot setting has no way to force: a read-only
// file is left as it is and reported. A wait for a slow FIFO reader gives up
// once `interrupt_fd` is readable. On failure returns false and says why in
// `error` (the cause alone, without the path).
[[nodiscard]] bool WriteScreenshot(const VideoAdapter& adapter, const std::string& path, int interrupt_fd,
                                   std::string& error);

}  // namespace retroview
