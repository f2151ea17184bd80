/*
 * Runs lists of file operations through CrashStates and compares the whole set of directory images
 * that come back with the set written down here, so a missing state and a surplus one both fail.
 * The small builders turn each operation into a FileOperation. The table pairs a starting
 * directory and an operation list with one persistence model, and a single parameterized test goes
 * through it. Separate tests cover an empty list, plain replay and a refused input.
 */
#include "testing/crash_states.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace zelkam::testing {
namespace {

using Ops = std::vector<FileOperation>;
using States = std::set<DirectoryImage>;

FileOperation Create(std::string name) {
  return {.kind = FileOpKind::kCreate, .name = std::move(name)};
}
FileOperation Write(std::string name, std::uint64_t offset, std::string bytes) {
  return {.kind = FileOpKind::kWrite,
          .name = std::move(name),
          .offset = offset,
          .bytes = std::move(bytes)};
}
// The new length travels in `offset`; a cut has no field of its own for it.
FileOperation Cut(std::string name, std::uint64_t size) {
  return {.kind = FileOpKind::kTruncate, .name = std::move(name), .offset = size};
}
FileOperation Fsync(std::string name) {
  return {.kind = FileOpKind::kFsync, .name = std::move(name)};
}
FileOperation Unlink(std::string name) {
  return {.kind = FileOpKind::kUnlink, .name = std::move(name)};
}
FileOperation Rename(std::string from, std::string to) {
  return {.kind = FileOpKind::kRename, .name = std::move(from), .new_name = std::move(to)};
}
FileOperation FsyncDirectory() { return {.kind = FileOpKind::kFsyncDirectory}; }

// These strings stand above the table because it is built from them when the program starts, and
// objects in one file are initialized in the order they are defined.
const std::string kOld = "old state\r\n";   // 11 bytes
const std::string kNew = "new state!\r\n";  // 12 bytes: a piece of 8 and one of 4
// As long as kNew, for a file whose length arrived but none of its bytes. The parentheses matter:
// braces would make a string of two characters.
const std::string kZeros(12, '\0');

struct ModelCase {
  const char* what;
  PersistenceModel model;
  DirectoryImage before;
  Ops ops;
  States expected;  // after the last operation
};

// GoogleTest finds this by argument lookup and shows the sentence for a failing case instead of
// the raw bytes of the struct.
void PrintTo(const ModelCase& c, std::ostream* os) { *os << c.what; }

// In the first case the 12 bytes persist as pieces of 8 and 4. Each may be there or still be
// zeros, which gives four images of full length, and the empty file makes five. The old bytes are
// not among them, because the directory is forced at the end.
const ModelCase kCases[] = {
    {"weak: a rename without the fsync before it can show an empty, zeroed or torn file",
     PersistenceModel::kWeak,
     {{"inf", kOld}},
     {Create("tmp"), Write("tmp", 0, kNew), Rename("tmp", "inf"), FsyncDirectory()},
     {{{"inf", ""}},
      {{"inf", kZeros}},
      {{"inf", kNew.substr(0, 8) + std::string(4, '\0')}},
      {{"inf", std::string(8, '\0') + kNew.substr(8)}},
      {{"inf", kNew}}}},
    {"weak: written, forced, renamed and the directory forced: the new file only",
     PersistenceModel::kWeak,
     {{"inf", kOld}},
     {Create("tmp"), Write("tmp", 0, kNew), Fsync("tmp"), Rename("tmp", "inf"), FsyncDirectory()},
     {{{"inf", kNew}}}},
    {"weak: before the directory is forced the rename and the create may each be lost",
     PersistenceModel::kWeak,
     {{"inf", kOld}},
     {Create("tmp"), Write("tmp", 0, kNew), Fsync("tmp"), Rename("tmp", "inf")},
     {{{"inf", kOld}}, {{"inf", kOld}, {"tmp", kNew}}, {{"inf", kNew}}}},
    {"ext4: the rename over a file waits for the bytes of the file renamed",
     PersistenceModel::kExt4Ordered,
     {{"inf", kOld}},
     {Create("tmp"), Write("tmp", 0, kNew), Rename("tmp", "inf")},
     {{{"inf", kOld}},
      {{"inf", kOld}, {"tmp", ""}},
      {{"inf", kOld}, {"tmp", kNew}},
      {{"inf", kNew}}}},
    {"ext4: a rename to a free name does not wait: the file can be empty",
     PersistenceModel::kExt4Ordered,
     {},
     {Create("tmp"), Write("tmp", 0, kNew), Rename("tmp", "out")},
     {{}, {{"tmp", ""}}, {{"tmp", kNew}}, {{"out", ""}}, {{"out", kNew}}}},
    {"ext4: written over in place and cut: the old tail can stay, the cut waits for the page",
     PersistenceModel::kExt4Ordered,
     {{"f", "0123456789"}},
     {Write("f", 0, "abcd"), Cut("f", 4)},
     {{{"f", "0123456789"}}, {{"f", "abcd456789"}}, {{"f", "abcd"}}}},
    {"ext4: metadata persists in the order issued",
     PersistenceModel::kExt4Ordered,
     {{"a", "A"}},
     {Unlink("a"), Create("b")},
     {{{"a", "A"}}, {}, {{"b", ""}}}},
    {"weak: a longer file may show its new length before its bytes",
     PersistenceModel::kWeak,
     {{"f", "0123"}},
     {Write("f", 4, "4567")},
     {{{"f", "0123"}}, {{"f", std::string("0123") + std::string(4, '\0')}}, {{"f", "01234567"}}}},
};

class CrashStatesTest : public ::testing::TestWithParam<ModelCase> {};

TEST_P(CrashStatesTest, GivesExactlyTheStatesTheModelAllows) {
  const ModelCase& c = GetParam();
  EXPECT_EQ(CrashStates(c.before, c.ops, c.model), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Models, CrashStatesTest, ::testing::ValuesIn(kCases));

TEST(CrashStates, NothingIssuedLeavesTheDirectoryAsItWas) {
  const DirectoryImage before{{"inf", kOld}};
  // With no operation to lose, both models must give one state and not an empty set.
  for (const auto model : {PersistenceModel::kWeak, PersistenceModel::kExt4Ordered}) {
    EXPECT_EQ(CrashStates(before, {}, model), States{before});
  }
}

TEST(CrashStates, ReplayIsWhatAKilledProcessLeaves) {
  // The rename puts kNew over the old "inf", the "N" replaces its first byte, and the cut to 3
  // leaves "New". The "x" goes with the Unlink, and nothing issued is lost.
  const Ops ops{Unlink("tmp"),        Create("tmp"),        Write("tmp", 0, kNew),
                Rename("tmp", "inf"), Write("inf", 0, "N"), Cut("inf", 3)};
  EXPECT_EQ(Replay({{"inf", kOld}, {"tmp", "x"}}, ops), (DirectoryImage{{"inf", "New"}}));
}

TEST(CrashStates, RejectsOverlappingWritesThatNoFsyncSeparates) {
  // The writes cover bytes 0 to 3 and 2 to 3, so they share bytes 2 and 3.
  const Ops ops{Create("f"), Write("f", 0, "abcd"), Write("f", 2, "xy")};
  EXPECT_THROW(CrashStates({}, ops, PersistenceModel::kWeak), std::logic_error);
}

}  // namespace
}  // namespace zelkam::testing
