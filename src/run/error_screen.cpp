#include "run/error_screen.h"

#include <string>
#include <string_view>

#include "run/failure_lines.h"
#include "text/charset.h"
#include "text/text_file.h"

namespace zelkam {
namespace {

constexpr double kErrorPauseSeconds = 7;

// The hint row for the commonest causes; empty for error 52, which has none.
std::string_view HintFor(ErrorNumber error) {
  switch (error) {
    case ErrorNumber::kFileNotFound:
      return "File Not Found Error: probably mistake in path or file name";
    case ErrorNumber::kIllegalFunctionCall:
      return "Illegal function call: check command line, paths and file names";
    case ErrorNumber::kOutOfMemory:
      return "Out of memory: optimize memory";
    case ErrorNumber::kBadFileNameOrNumber:
      return {};
    default:
      return "Contact Zelkam Author!";
  }
}

constexpr char kNoGlyph = '?';  // a character CP437 has no one-cell stand-in for

// The command text in the cells of the screen. The command line is UTF-8 on Linux: a well-formed
// character from U+0080 up takes one cell, its CP437 glyph or a one-byte stand-in ("s" for U+015B;
// "?" for a C1 control or a character without one; nothing for a zero-width one). ASCII and the
// bytes of ill-formed sequences stay as they are, shown as their CP437 glyphs like any byte.
std::string ScreenText(std::string_view command_text) {
  std::string cells;
  std::string converted;
  for (std::size_t pos = 0; pos < command_text.size();) {
    const std::optional<Utf8Char> c = DecodeUtf8(command_text, pos);
    if (!c || c->code_point < 0x80) {
      cells += command_text[pos++];
      continue;
    }
    converted.clear();
    AppendCp437(converted, c->code_point);
    if (converted.size() <= 1) {
      cells += converted;
    } else {
      cells += kNoGlyph;
    }
    pos += c->size;
  }
  return cells;
}

}  // namespace

void ShowErrorScreen(Run& run, const Failure& failure, StepNumber step) {
  const ErrorNumber error = failure.error();
  Console& console = run.platform.console;
  ErrorReport& report = run.platform.report;
  const auto print_line = [&](const std::string& text) {
    console.PrintText(text, true);
    report.Line(text);
  };

  console.Beep();
  console.MoveCursor(12, 3);
  print_line("An ERROR has occurred at line " + NumberText(ToInt(step)) +
             ": check Zelkam documentation!");
  console.MoveCursor(14, 25);
  print_line("Error number " + NumberText(ToInt(error)));
  console.MoveCursor(16, 3);
  if (run.command_text.empty()) {
    print_line("There are no command parameters specified!");
  } else {
    if (const std::string_view hint = HintFor(error); !hint.empty()) {
      print_line(std::string(hint));
    }
    console.MoveCursor(18, 3);
    const std::string_view label = "Current Command Line: ";
    console.PrintText(std::string(label) + ScreenText(run.command_text), true);
    report.Line(std::string(label) + run.command_text);  // the log shows it as UTF-8
  }

  Pause(run.platform, kErrorPauseSeconds);
  console.Beep();
  console.SetTextColour(kDefaultForeground, kDefaultBackground);
  console.ClearScreen();
  console.Flush();
  report.Note(SummaryLine(error, step));
  for (const std::string& line :
       FitToTerminal(AdviceLine(failure, step, run.command_text, report))) {
    report.Note(line);
  }
}

}  // namespace zelkam
