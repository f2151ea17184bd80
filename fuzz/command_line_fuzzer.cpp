// Any command tail: the parser either fills the settings or raises error 5, nothing else.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "cmdline/command_line.h"
#include "cmdline/command_text.h"
#include "core/failure.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string tail(reinterpret_cast<const char*>(data), size);
  const std::string text = zelkam::RawCommandText(tail);
  try {
    const zelkam::RunSettings settings = zelkam::ParseCommandText(text);
    // What the parser hands on comes from the text and stays within it.
    if (settings.in_name.size() + settings.out_name.size() > text.size()) std::abort();
  } catch (const zelkam::Failure& failure) {
    if (failure.error() != zelkam::ErrorNumber::kIllegalFunctionCall) std::abort();
  }
  return 0;
}
