#include "cmdline/requests.h"

#include <gtest/gtest.h>

#include <vector>

namespace zelkam {
namespace {

TEST(Requests, OnlyTheWholeCommandLineAsks) {
  const struct {
    std::vector<const char*> args;
    Request request;
  } cases[] = {
      {{"--help"}, Request::kHelp},
      {{"--version"}, Request::kVersion},
      {{"--HELP"}, Request::kRun},
      {{"--helpx"}, Request::kRun},
      {{"-", "HELP"}, Request::kRun},
      {{"--help", "x"}, Request::kRun},
      {{"Q.TXT", "--version"}, Request::kRun},
      {{}, Request::kRun},
  };
  for (const auto& c : cases) EXPECT_EQ(RequestOf(c.args), c.request) << c.args.size();
}

}  // namespace
}  // namespace zelkam
