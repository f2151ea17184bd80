#include "cmdline/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelkam {
namespace {

// A table with every value form, as options with values will use them.
constexpr OptionSpec kTable[] = {
    {"help", OptionValue::kNone},
    {"encoding", OptionValue::kJoined},
    {"check", OptionValue::kJoinedOrNext},
};

// The scan written out: options as "name=value", then "|", then the operands; or "!" and the
// unknown argument.
std::string Scanned(const std::vector<const char*>& args) {
  const OptionScan scan = ScanOptions(args, kTable);
  if (!scan.unknown.empty()) return "!" + std::string(scan.unknown);
  std::string out;
  for (const Option& o : scan.options)
    out += std::string(o.name) + "=" + std::string(o.value) + " ";
  out += "|";
  for (const char* operand : scan.operands) out += std::string(" ") + operand;
  return out;
}

TEST(Options, AreTakenOutWhereverTheyStand) {
  const struct {
    std::vector<const char*> args;
    std::string scanned;
  } cases[] = {
      {{}, "|"},
      {{"Q.TXT", "OUT"}, "| Q.TXT OUT"},
      {{"--help"}, "help= |"},
      {{"Q.TXT", "--help", "OUT", "-"}, "help= | Q.TXT OUT -"},
      {{"--encoding=utf-8", "Q.TXT"}, "encoding=utf-8 | Q.TXT"},
      {{"--encoding=", "Q.TXT"}, "encoding= | Q.TXT"},
      {{"--encoding=a=b"}, "encoding=a=b |"},
      {{"--check", "Q.TXT", "X"}, "check=Q.TXT | X"},
      {{"--check", "--help"}, "check=--help |"},  // the next argument, whatever it is
      {{"--check=Q.TXT"}, "check=Q.TXT |"},
      {{"--encoding=a", "--encoding=b"}, "encoding=a encoding=b |"},
      // No option: a bare "--" (the quiet switch), "--" and no letter, one dash.
      {{"--", "-Q.TXT", "OUT"}, "| -- -Q.TXT OUT"},
      {{"--5", "---x", "--=", "-h", "-V", "-"}, "| --5 ---x --= -h -V -"},
  };
  for (const auto& c : cases) EXPECT_EQ(Scanned(c.args), c.scanned) << c.scanned;
}

TEST(Options, UnknownOrWrittenWronglyIsReportedWhole) {
  const struct {
    std::vector<const char*> args;
    std::string scanned;
  } cases[] = {
      {{"--hlep"}, "!--hlep"},
      {{"--HELP"}, "!--HELP"},
      {{"--hel"}, "!--hel"},  // no abbreviations
      {{"--help=yes"}, "!--help=yes"},
      {{"--encoding"}, "!--encoding"},
      {{"--encoding", "utf-8"}, "!--encoding"},
      {{"--check"}, "!--check"},  // its value is missing
      {{"Q.TXT", "--x", "--y"}, "!--x"},
      {{"--help", "--Zap"}, "!--Zap"},
  };
  for (const auto& c : cases) EXPECT_EQ(Scanned(c.args), c.scanned) << c.scanned;
}

TEST(Options, ValueOfIsTheLastOccurrence) {
  const std::vector<const char*> args = {"--encoding=a", "X", "--encoding=b"};
  const OptionScan scan = ScanOptions(args, kTable);
  EXPECT_EQ(scan.ValueOf("encoding"), "b");
  EXPECT_EQ(scan.ValueOf("check"), std::nullopt);
  EXPECT_TRUE(scan.Has("encoding"));
  EXPECT_FALSE(scan.Has("help"));
}

}  // namespace
}  // namespace zelkam
