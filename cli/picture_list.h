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
  // For each picture, the subfolder of the folder given that it was found
  // in with -r ("a/b"); empty for a picture given by itself or found at the
  // folder's top.
  std::vector<std::string> subfolders;
  bool any_failed = false;  // a folder held no pictures, or something in it could not be read (said)
};

// Each argument as it is, except a folder: the pictures in it (files whose
// first bytes are a picture format the command line opens, and files named
// as a picture format, such as .rgb or .png), sorted by name, those of its
// subfolders too where `recursive` (depth first, each folder's entries by
// name); hidden files and folders are left out, and a link to a folder is
// not followed. A file given again, by any name, is dropped with one line
// said through `say`; so is a folder with no pictures, and every file and
// subfolder in it that cannot be read, each of which counts as a failure.
PictureArguments ExpandPictureArguments(const std::vector<std::string>& arguments, bool recursive,
                                        const std::function<void(const std::string&)>& say);

// The name each picture's output files start with, in the pictures' order:
// the file name without its extension ("stdin" for standard input). Where an
// earlier picture of the same subfolder (`subfolders`, one a picture, or
// none) has that name already, the whole file name, extension and all
// (photo.png beside photo.jpg's photo); where that is taken too (the same
// file name in two folders), that name with -2, -3 ... after it.
std::vector<std::string> OutputNames(const std::vector<std::string>& pictures,
                                     const std::vector<std::string>& subfolders = {});

}  // namespace retroview
