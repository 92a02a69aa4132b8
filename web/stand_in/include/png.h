#pragma once
// What the PNG writer's header takes from libpng's, for the page's build,
// which has no libpng: the writer there is png_writer_stored.cpp.
struct png_struct_def;
struct png_info_def;
typedef png_struct_def* png_structp;
typedef png_info_def* png_infop;
#define PNG_COLOR_TYPE_GRAY 0
#define PNG_COLOR_TYPE_RGB 2
#define PNG_COLOR_TYPE_PALETTE 3
