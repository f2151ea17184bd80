#include "cmdline/requests.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/version.h"

namespace zelkam {
namespace {

TEST(Requests, FromTheOptionsGiven) {
  const struct {
    std::vector<const char*> args;
    Request request;
  } cases[] = {
      {{"--help"}, Request::kHelp},
      {{"--version"}, Request::kVersion},
      {{"Q.TXT", "--version", "OUT"}, Request::kVersion},
      {{"--version", "--help"}, Request::kVersion},  // the first one given
      {{"--help", "--version"}, Request::kHelp},
      {{"-h"}, Request::kHelp},
      {{"-h", "Q.TXT"}, Request::kRun},  // quiet, and the "h" dropped
      {{"-H"}, Request::kRun},
      {{"--HELP"}, Request::kUsageError},
      {{"--help", "--hlep"}, Request::kUsageError},  // nothing is done on a usage error
      {{"-", "HELP"}, Request::kRun},
      {{"--", "-Q.TXT"}, Request::kRun},
      {{}, Request::kRun},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RequestOf(ScanOptions(c.args)), c.request) << (c.args.empty() ? "" : c.args[0]);
  }
}

TEST(Requests, UsageErrorNamesTheOptionAndPointsToHelp) {
  EXPECT_EQ(UsageErrorText("--hlep"),
            "zelkam: unknown option '--hlep'\nTry 'zelkam --help' for more information.\n");
  EXPECT_EQ(UsageErrorText("--a\x1b[2J\x7f"),
            "zelkam: unknown option '--a\\x1B[2J\\x7F'\n"
            "Try 'zelkam --help' for more information.\n");
}

TEST(Requests, VersionInTheGnuForm) {
  const std::string text = VersionText();
  EXPECT_TRUE(text.starts_with("zelkam " + std::string(kProgramVersion) + "\nCopyright (C) "))
      << text;
  EXPECT_NE(text.find("The Zelkam authors"), std::string::npos);
  EXPECT_NE(text.find("MIT"), std::string::npos);
}

}  // namespace
}  // namespace zelkam
