// Any state file: the numeric field reader gives numbers or raises 62, 13, 6 or 5, and always
// comes to an end.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/failure.h"
#include "testing/fake_files.h"
#include "text/text_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  zelkam::testing::FakeFiles files;
  files.Put("zelkam.inf", std::string(reinterpret_cast<const char*>(data), size));
  zelkam::TextReader reader(files.OpenForReading("zelkam.inf"));
  for (std::size_t reads = 0;; ++reads) {
    if (reads > size + 1) std::abort();  // every read takes at least one byte
    try {
      reader.ReadInteger();
    } catch (const zelkam::Failure& failure) {
      using zelkam::ErrorNumber;
      const ErrorNumber e = failure.error();
      if (e != ErrorNumber::kInputPastEndOfFile && e != ErrorNumber::kTypeMismatch &&
          e != ErrorNumber::kOverflow && e != ErrorNumber::kIllegalFunctionCall) {
        std::abort();
      }
      if (e == ErrorNumber::kInputPastEndOfFile) return 0;
    }
  }
}
