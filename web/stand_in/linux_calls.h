#pragma once
// Linux calls that emscripten's libc of this version lacks, for the code the
// page's build shares with the viewer (put before every source file).
#include <sys/types.h>

#ifndef RENAME_NOREPLACE
#define RENAME_NOREPLACE (1 << 0)
extern "C" int renameat2(int old_dir, const char* old_path, int new_dir, const char* new_path, unsigned int flags);
#endif
