// The picture's name in the files made of it, as batch output and the
// studio's saves both write it.
#include "show/output_name.h"

#include <gtest/gtest.h>

namespace retroview {
namespace {

TEST(OutputName, TheFileNameWithoutItsLastExtension) {
  struct Case {
    const char* argument;
    const char* name;
  };
  for (const Case& c : {
           Case{"photo.png", "photo"},
           Case{"some/folder/photo.jpeg", "photo"},
           Case{"archive.tar.png", "archive.tar"},  // only the last extension goes
           Case{"noextension", "noextension"},
           Case{".hidden", ".hidden"},  // a leading dot starts no extension
           Case{"-", "stdin"},
           Case{"some/folder/", "picture"},  // no file name at all
           Case{"/", "picture"},
       }) {
    SCOPED_TRACE(c.argument);
    EXPECT_EQ(OutputNameOf(c.argument), c.name);
  }
}

}  // namespace
}  // namespace retroview
