#include "cmdline/options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelkam {
namespace {

// A table with every value form, as options with values will use them.
constexpr OptionSpec kTable[] = {
    {"help", OptionValue::kNone},
    {"check", OptionValue::kNoneOrJoined},
    {"state", OptionValue::kJoinedOrNext},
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
      {{"--state=A.INF", "Q.TXT"}, "state=A.INF | Q.TXT"},
      {{"--state", "a.inf", "Q.TXT"}, "state=a.inf | Q.TXT"},
      {{"--state=", "Q.TXT"}, "state= | Q.TXT"},
      {{"--state=a=b"}, "state=a=b |"},
      {{"--state", "--help"}, "state=--help |"},  // the next argument, whatever it is
      {{"--state", "-"}, "state=- |"},
      {{"--check", "Q.TXT", "X"}, "check= | Q.TXT X"},  // a switch: the file is an operand
      {{"--check", "--state", "s", "Q"}, "check= state=s | Q"},
      {{"--check=Q.TXT"}, "check=Q.TXT |"},
      {{"--check="}, "check= |"},
      {{"--state=a", "--state=b"}, "state=a state=b |"},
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
      {{"--state"}, "!--state"},  // its value is missing
      {{"Q.TXT", "--state"}, "!--state"},
      {{"Q.TXT", "--x", "--y"}, "!--x"},
      {{"--help", "--Zap"}, "!--Zap"},
  };
  for (const auto& c : cases) EXPECT_EQ(Scanned(c.args), c.scanned) << c.scanned;
}

TEST(Options, ValueOfIsTheLastOccurrence) {
  const std::vector<const char*> args = {"--state=a", "X", "--state", "b", "--check"};
  const OptionScan scan = ScanOptions(args, kTable);
  EXPECT_EQ(scan.ValueOf("state"), "b");
  EXPECT_EQ(scan.ValueOf("check"), std::nullopt);  // a switch, given without a value
  EXPECT_TRUE(scan.Has("check"));
  EXPECT_FALSE(scan.Has("help"));
  const std::vector<const char*> empty = {"--check="};
  EXPECT_EQ(ScanOptions(empty, kTable).ValueOf("check"), "");
}

}  // namespace
}  // namespace zelkam
