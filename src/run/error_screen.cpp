#include "run/error_screen.h"

#include <string>
#include <string_view>

#include "run/failure_lines.h"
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
    print_line("Current Command Line: " + run.command_text);
  }

  Pause(run.platform, kErrorPauseSeconds);
  console.Beep();
  console.SetTextColour(kDefaultForeground, kDefaultBackground);
  console.ClearScreen();
  console.Flush();
  report.Note(SummaryLine(error, step, run.command_text));
  report.Note(AdviceLine(failure, step, run.command_text));
}

}  // namespace zelkam
