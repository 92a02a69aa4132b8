// The output file writer alone: its temporary names, and what it does when
// someone has laid a link where a temporary name would go.
#include "io/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>

#include "support/rgb_fixture.h"

namespace retroview {
namespace {

using testing::ReadFile;
using testing::ScratchDir;
using testing::WriteFile;

bool WriteWhole(const std::string& path, const OutputRules& rules, const std::string& bytes, std::string* temporary) {
  OutputFile file;
  if (!OpenOutputFile(path, rules, file)) return false;
  if (temporary != nullptr) *temporary = file.temporary_path;
  return WriteOutputFile(file, bytes.data(), bytes.size()) && CommitOutputFile(file);
}

TEST(OutputFile, APlantedLinkAtATemporaryNameIsNeverFollowed) {
  const std::string dir = ScratchDir();
  WriteFile(dir + "/victim", "precious");
  ASSERT_EQ(symlink("victim", (dir + "/.planted").c_str()), 0);
  std::vector<std::string> names{".planted", ".fresh"};
  OutputRules rules;
  rules.temporary_name = [&names] {
    const std::string next = names.front();
    names.erase(names.begin());
    return next;
  };
  ASSERT_TRUE(WriteWhole(dir + "/out", rules, "new", nullptr));
  EXPECT_EQ(ReadFile(dir + "/victim"), "precious");
  EXPECT_EQ(ReadFile(dir + "/out"), "new");
  struct stat info {};
  ASSERT_EQ(lstat((dir + "/.planted").c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_FALSE(std::filesystem::exists(dir + "/.fresh"));
}

TEST(OutputFile, TemporaryNamesAreShortHiddenAndNeverTheSame) {
  const std::string dir = ScratchDir();
  std::set<std::string> seen;
  for (int i = 0; i < 20; ++i) {
    std::string temporary;
    ASSERT_TRUE(WriteWhole(dir + "/out", {}, "x", &temporary));
    const std::string name = std::filesystem::path(temporary).filename();
    EXPECT_EQ(std::filesystem::path(temporary).parent_path(), dir);
    EXPECT_EQ(name.size(), 11u) << name;
    EXPECT_EQ(name[0], '.');
    seen.insert(name);
  }
  EXPECT_EQ(seen.size(), 20u);
}

TEST(OutputFile, AFailedRenameIsReportedWithItsOwnCauseAndLeavesNoTemporary) {
  // The rename fails when the target has become a directory meanwhile.
  const std::string dir = ScratchDir();
  {
    OutputFile file;
    ASSERT_TRUE(OpenOutputFile(dir + "/out", {}, file));
    ASSERT_TRUE(WriteOutputFile(file, "x", 1));
    ASSERT_EQ(mkdir((dir + "/out").c_str(), 0755), 0);
    EXPECT_FALSE(CommitOutputFile(file));
    EXPECT_EQ(DescribeFailure(file.failure), std::string("cannot write: ") + std::strerror(EISDIR));
  }
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
  EXPECT_EQ(names, std::vector<std::string>{"out"});
}

}  // namespace
}  // namespace retroview
