#pragma once
// The pictures the command line's arguments name: a folder stands for the
// pictures in it, and a file named twice is one picture; and the names their
// output files take, so that two pictures never share one.
#include <functional>
#include <string>
#include <vector>

namespace retroview {

struct PictureArguments {
  std::vector<std::string> pictures;  // paths, and "-" for standard input
  bool any_failed = false;            // a folder held no pictures (said)
};

// Each argument as it is, except a folder: the pictures in it (files whose
// first bytes are a picture format the command line opens, and files ending
// in .rgb), sorted by name, those of its subfolders too where `recursive`
// (depth first, each folder's entries by name); hidden files and folders
// are left out. A file given again, by any name, is dropped with one line
// said through `say`; so is a folder with no pictures, which counts as a
// failure.
PictureArguments ExpandPictureArguments(const std::vector<std::string>& arguments, bool recursive,
                                        const std::function<void(const std::string&)>& say);

// The name each picture's output files start with, in the pictures' order:
// the file name without its extension ("stdin" for standard input). Where an
// earlier picture has that name already, the whole file name, extension and
// all (photo.png beside photo.jpg's photo); where that is taken too (the same
// file name in two folders), that name with -2, -3 ... after it.
std::vector<std::string> OutputNames(const std::vector<std::string>& pictures);

}  // namespace retroview
