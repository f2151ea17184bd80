/*
 * Passes literal argument lists through ScanOptions and checks what each reader makes of the scan:
 * the request, the encoding, the format, the state file, the file to check and the text of a usage
 * error. The lists hold no program name. Usage messages are compared whole, so a change of wording
 * or escaping has to be made here too.
 */
#include "cmdline/requests.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/version.h"

namespace zelkam {
namespace {

// The rows fix an order of precedence. A usage error wins on either side of a valid option, so
// "--help" before "--hlep" gives no help. Between --help and --version the earlier one wins, and
// --help also wins over --check. Option names must match in letter case while format and encoding
// values need not: "--HELP" is an error, "--format FORTUNE" is a run.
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
      {{"Q.TXT", "--encoding=utf-8"}, Request::kRun},
      {{"--encoding=CP437", "Q.TXT"}, Request::kRun},
      {{"--encoding=latin1", "Q.TXT"}, Request::kUsageError},
      {{"--encoding=", "Q.TXT"}, Request::kUsageError},
      {{"--encoding=latin1", "--help"}, Request::kUsageError},  // nothing is done
      {{"--encoding", "utf8", "Q.TXT"}, Request::kRun},         // the value as the next argument
      {{"Q.TXT", "--encoding"}, Request::kUsageError},          // no value
      {{"--format=fortune", "Q.TXT"}, Request::kRun},
      {{"--format", "FORTUNE", "Q.TXT"}, Request::kRun},
      {{"--format=zelkam", "Q.TXT"}, Request::kRun},
      {{"--format=strfile", "Q.TXT"}, Request::kUsageError},
      {{"--format=", "Q.TXT"}, Request::kUsageError},
      {{"--state=a.inf", "Q.TXT"}, Request::kRun},
      {{"--state", "sub/a.inf", "Q.TXT"}, Request::kRun},
      {{"--state=", "Q.TXT"}, Request::kUsageError},
      {{"--check", "Q.TXT"}, Request::kCheck},
      {{"Q.TXT", "--check", "--encoding=utf8"}, Request::kCheck},
      {{"--check", "--format=fortune", "Q.TXT"}, Request::kCheck},
      {{"--check", "--format", "fortune", "--state", "a.inf", "Q.TXT"}, Request::kCheck},
      {{"--check=Q.TXT"}, Request::kCheck},
      {{"--format=fortune", "--check=Q.TXT"}, Request::kCheck},
      {{"--check"}, Request::kUsageError},
      {{"--check="}, Request::kUsageError},
      {{"--check", "Q.TXT", "OUT"}, Request::kUsageError},
      {{"--check=Q.TXT", "OUT"}, Request::kUsageError},
      {{"--check", "Q.TXT", "--help"}, Request::kHelp},
  };
  for (const auto& c : cases) {
    // The label is the row's first argument; the row without arguments has none, so indexing it
    // there would be out of range.
    EXPECT_EQ(RequestOf(ScanOptions(c.args)), c.request) << (c.args.empty() ? "" : c.args[0]);
  }
}

TEST(Requests, UsageErrorNamesTheOptionAndPointsToHelp) {
  EXPECT_EQ(UsageErrorText("--hlep"),
            "zelkam: unknown option '--hlep'\nTry 'zelkam --help' for more information.\n");
  // A control byte becomes a backslash, an "x" and two upper-case hex digits. The "[2J" stays,
  // since without its ESC it is plain text to a terminal.
  EXPECT_EQ(UsageErrorText("--a\x1b[2J\x7f"),
            "zelkam: unknown option '--a\\x1B[2J\\x7F'\n"
            "Try 'zelkam --help' for more information.\n");
  // The C1 controls too, as a character (U+009B) or as a lone byte; a valid name stays intact.
  EXPECT_EQ(UsageErrorText("--h\x1b[31mX\x9b"),
            "zelkam: unknown option '--h\\x1B[31mX\\x9B'\n"
            "Try 'zelkam --help' for more information.\n");
  // Escaping goes by character, not by byte: C5 9B is the letter U+015B and keeps its 9B, while C2
  // 9B is the control U+009B and has both bytes escaped.
  EXPECT_EQ(UsageErrorText("--\xC5\x9B\xC2\x9B"),
            "zelkam: unknown option '--\xC5\x9B\\xC2\\x9B'\n"
            "Try 'zelkam --help' for more information.\n");
}

// No option gives nullopt rather than a default charset, because DisplayText copies the quote
// unchanged without an encoding and converts it with one.
TEST(Requests, EncodingInAnyLetterCaseTheLastOneCounting) {
  const struct {
    std::vector<const char*> args;
    std::optional<Charset> encoding;
  } cases[] = {
      {{"Q.TXT"}, std::nullopt},
      {{"--encoding=utf-8", "Q.TXT"}, Charset::kUtf8},
      {{"Q.TXT", "--encoding=UTF8"}, Charset::kUtf8},
      {{"--encoding=Cp437", "Q.TXT", "OUT"}, Charset::kCp437},
      {{"--encoding=utf8", "Q.TXT", "--encoding=cp437"}, Charset::kCp437},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(EncodingOf(ScanOptions(c.args)), c.encoding) << c.args[0];
  }
}

// Here nullopt means a format name that is not known; a missing --format gives kZelkam. The state
// name keeps its letter case, as it names a file.
TEST(Requests, FormatStateAndCheckedFileFromTheirOptions) {
  const struct {
    std::vector<const char*> args;
    std::optional<CollectionFormat> format;
    std::string_view state;
    std::string_view checked;
  } cases[] = {
      {{"Q.TXT"}, CollectionFormat::kZelkam, "", ""},
      {{"--format=Fortune", "Q.TXT"}, CollectionFormat::kFortune, "", ""},
      {{"--format", "fortune", "--format=zelkam", "Q.TXT"}, CollectionFormat::kZelkam, "", ""},
      {{"--format=x"}, std::nullopt, "", ""},
      {{"--state", "Sub/My.Inf", "Q.TXT"}, CollectionFormat::kZelkam, "Sub/My.Inf", ""},
      {{"--check", "--format", "fortune", "q.txt"}, CollectionFormat::kFortune, "", "q.txt"},
      {{"--state=s.inf", "--check=q.txt"}, CollectionFormat::kZelkam, "s.inf", "q.txt"},
  };
  for (const auto& c : cases) {
    const OptionScan scan = ScanOptions(c.args);
    EXPECT_EQ(FormatOf(scan), c.format) << c.args[0];
    EXPECT_EQ(StateNameOf(scan), c.state) << c.args[0];
    // The checked file is compared for check requests alone, which are the last two rows: one
    // takes it from the remaining argument, the other from the option's own value.
    if (RequestOf(scan) == Request::kCheck) {
      EXPECT_EQ(CheckedFileOf(scan), c.checked);
    }
  }
}

// Messages about an unknown encoding or format list the accepted values and end there; the others
// point to --help instead.
TEST(Requests, UsageErrorsOfEncodingAndCheck) {
  const std::vector<const char*> args = {"Q.TXT", "--encoding=latin\x1b"};
  EXPECT_EQ(UsageErrorOf(ScanOptions(args)),
            "zelkam: unknown encoding 'latin\\x1B': use cp437, utf-8 (or utf8)\n");
  // The literal is split after 9B because a hex escape takes in every hex digit that follows:
  // "\x9B2J" would be read as the single value 9B2, too large for a char.
  const std::vector<const char*> c1 = {"Q.TXT",
                                       "--encoding=\xC2\x9B"
                                       "2J\x9B"};
  EXPECT_EQ(UsageErrorOf(ScanOptions(c1)),
            "zelkam: unknown encoding '\\xC2\\x9B2J\\x9B': use cp437, utf-8 (or utf8)\n");
  const std::vector<const char*> check = {"--check", "A", "B"};
  EXPECT_EQ(UsageErrorOf(ScanOptions(check)),
            "zelkam: --check takes one QUOTEFILE\nTry 'zelkam --help' for more information.\n");
  const std::vector<const char*> unknown = {"--encodign=utf8"};
  EXPECT_EQ(UsageErrorOf(ScanOptions(unknown)), UsageErrorText("--encodign=utf8"));
  const std::vector<const char*> format = {"Q.TXT", "--format", "strfile"};
  EXPECT_EQ(UsageErrorOf(ScanOptions(format)),
            "zelkam: unknown format 'strfile': use zelkam, fortune\n");
  // A missing value and an empty one are separate errors: "--state" at the end has no argument
  // left to take, while "--state=" has a value of length zero.
  const std::vector<const char*> no_value = {"Q.TXT", "--state"};
  EXPECT_EQ(UsageErrorOf(ScanOptions(no_value)),
            "zelkam: option '--state' needs a value\nTry 'zelkam --help' for more information.\n");
  const std::vector<const char*> empty_state = {"Q.TXT", "--state="};
  EXPECT_EQ(UsageErrorOf(ScanOptions(empty_state)),
            "zelkam: --state needs a file name\nTry 'zelkam --help' for more information.\n");
}

TEST(Requests, VersionInTheGnuForm) {
  const std::string text = VersionText();
  // The version comes from the constant, so a new one needs no edit here, and what directly
  // follows "(C)" is left open.
  EXPECT_TRUE(text.starts_with("zelkam " + std::string(kProgramVersion) + "\nCopyright (C) "))
      << text;
  EXPECT_NE(text.find("The Zelkam authors"), std::string::npos);
  EXPECT_NE(text.find("MIT"), std::string::npos);
}

}  // namespace
}  // namespace zelkam
