#include "display/display_files.h"

#include "services/file_names.h"
#include "services/text_file.h"

namespace zelkam {
namespace {

constexpr char kEsc = '\x1b';
constexpr std::string_view kDefaultColourSeq = "[1;33m";  // bright yellow
constexpr std::string_view kClosingSeq = "[0;38m";
constexpr std::string_view kAscExtension = ".ASC";
constexpr std::string_view kAnsExtension = ".ANS";

void WriteFile(Files& files, const std::string& name, std::string_view line) {
  TextWriter writer(files.OpenForWriting(name, Durability::kPlain));
  writer.WriteLine(line);
  writer.Close();
}

}  // namespace

std::string DeriveBaseName(std::string_view in_name) {
  const std::size_t dot = in_name.rfind('.');
  if (dot == std::string_view::npos || dot < LastComponentStart(in_name)) {
    return std::string(in_name);
  }
  return std::string(in_name.substr(0, dot));
}

std::string AnsLine(const RunSettings& settings, std::string_view quote_text) {
  std::string line(1, kEsc);
  line += settings.colour_word.empty() ? std::string(kDefaultColourSeq) : settings.colour_seq;
  line += quote_text;
  line += kEsc;
  line += kClosingSeq;
  return line;
}

void WriteDisplayFiles(Run& run) {
  run.step = StepNumber::kWriteAscFile;
  RunSettings& settings = run.settings;
  if (settings.out_name.empty()) settings.out_name = DeriveBaseName(settings.in_name);
  WriteFile(run.platform.files, settings.out_name + std::string(kAscExtension), run.quote_text);

  run.step = StepNumber::kWriteAnsFile;
  WriteFile(run.platform.files, settings.out_name + std::string(kAnsExtension),
            AnsLine(settings, run.quote_text));
}

}  // namespace zelkam
