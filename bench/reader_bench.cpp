// Bytes per second of the line handling on data in memory, for the shapes of collection users
// have: CR LF text, LF text (a Linux editor's), both mixed, long lines, dense NUL and CR bytes,
// and text with a NUL after every byte (UTF-16LE as a Windows editor saves it).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>

#include "rotation/scan/separator_scan.h"
#include "testing/fake_files.h"
#include "text/page_buffer.h"
#include "text/text_file.h"

namespace zelkam {
namespace {

constexpr std::size_t kSize = 16 << 20;

// Quotes of a few lines of words, each line ended by `line_end`, each quote by "!".
std::string OrdinaryText(std::string_view line_end = "\r\n") {
  std::mt19937 rng(1);
  const char* words[] = {"the", "quick", "brown", "fox",   "jumps", "over", "a",        "lazy",
                         "dog", "while", "modem", "lines", "sing",  "of",   "bulletin", "boards"};
  std::string out;
  while (out.size() < kSize) {
    for (int line = 0; line < 50; ++line) {
      const int n = 6 + static_cast<int>(rng() % 7);
      for (int w = 0; w < n; ++w) {
        if (w != 0) out += ' ';
        out += words[rng() % 16];
      }
      out += line_end;
    }
    out += '!';
    out += line_end;
  }
  return out;
}

// Quotes as above whose lines end with CR LF or LF alone, the style changing every few lines.
std::string MixedText() {
  std::mt19937 rng(3);
  const std::string crlf = OrdinaryText();
  std::string out;
  bool lf_only = false;
  std::size_t from = 0;
  for (std::size_t at = crlf.find("\r\n"); at != std::string::npos; at = crlf.find("\r\n", from)) {
    out.append(crlf, from, at - from);
    out += lf_only ? "\n" : "\r\n";
    from = at + 2;
    if (rng() % 4 == 0) lf_only = !lf_only;
  }
  return out;
}

// The ordinary text with a NUL after every byte.
std::string NulInterleaved() {
  const std::string text = OrdinaryText();
  std::string out;
  out.reserve(2 * text.size());
  for (const char c : text) {
    out += c;
    out += '\0';
  }
  return out;
}

// Lines of 30000 bytes, close to the text limit.
std::string LongLines() {
  std::string out;
  while (out.size() < kSize) out += std::string(30000, 'x') + "\r\n!\r\n";
  return out;
}

// Dense NUL and CR bytes, lone line ends of every kind.
std::string ControlHeavy() {
  std::mt19937 rng(2);
  const char alphabet[] = {'a', 'b', '\r', '\n', '\0', '!', ' ', '\r'};
  std::string out(kSize, 'a');
  for (char& c : out) c = alphabet[rng() % 8];
  return out;
}

// The counting pass as the program runs it: each piece is copied into the read buffer first,
// as read() does, and scanned there.
void Count(benchmark::State& state, const std::string& data) {
  constexpr std::size_t kPiece = SeparatorScanner::kReadSize;
  PageBuffer buffer(kPiece);
  for (auto _ : state) {
    SeparatorScanner scanner;
    for (std::size_t pos = 0; pos < data.size(); pos += kPiece) {
      const std::size_t n = std::min(kPiece, data.size() - pos);
      std::copy_n(data.data() + pos, n, buffer.data());
      scanner.Feed(buffer.data(), n);
    }
    scanner.Finish();
    benchmark::DoNotOptimize(scanner.map().separators);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

// The scan alone, over one piece that stays in the cache, by the AVX2 kernel where the
// processor has it or by the one named.
void CountHot(benchmark::State& state, const std::string& data,
              SeparatorScanner::Kernel kernel = SeparatorScanner::Kernel::kAvx2) {
  constexpr std::size_t kPiece = SeparatorScanner::kReadSize;
  for (auto _ : state) {
    SeparatorScanner scanner(kernel);
    for (int n = 0; n < 16; ++n) scanner.Feed(data.data(), kPiece);
    benchmark::DoNotOptimize(scanner.map().separators);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 16 * kPiece));
}

void ReadLines(benchmark::State& state, const std::string& data) {
  testing::FakeFiles files;
  files.Put("Q", data);
  for (auto _ : state) {
    TextReader reader(files.OpenForReading("Q"));
    std::string line;
    std::size_t lines = 0;
    while (!reader.AtEnd()) {
      reader.ReadLine(line);
      ++lines;
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * data.size()));
}

const std::string& Ordinary() {
  static const std::string s = OrdinaryText();
  return s;
}
const std::string& LfOnly() {
  static const std::string s = OrdinaryText("\n");
  return s;
}
const std::string& Mixed() {
  static const std::string s = MixedText();
  return s;
}
const std::string& Utf16() {
  static const std::string s = NulInterleaved();
  return s;
}
const std::string& Long() {
  static const std::string s = LongLines();
  return s;
}
const std::string& Controls() {
  static const std::string s = ControlHeavy();
  return s;
}

BENCHMARK_CAPTURE(CountHot, ordinary_text, Ordinary());
BENCHMARK_CAPTURE(CountHot, lf_only, LfOnly());
BENCHMARK_CAPTURE(CountHot, mixed_line_ends, Mixed());
BENCHMARK_CAPTURE(CountHot, nul_interleaved, Utf16());
BENCHMARK_CAPTURE(CountHot, ordinary_text_baseline, Ordinary(),
                  SeparatorScanner::Kernel::kBaseline);
BENCHMARK_CAPTURE(CountHot, lf_only_baseline, LfOnly(), SeparatorScanner::Kernel::kBaseline);
BENCHMARK_CAPTURE(Count, ordinary_text, Ordinary());
BENCHMARK_CAPTURE(Count, lf_only, LfOnly());
BENCHMARK_CAPTURE(Count, mixed_line_ends, Mixed());
BENCHMARK_CAPTURE(Count, nul_interleaved, Utf16());
BENCHMARK_CAPTURE(Count, long_lines, Long());
BENCHMARK_CAPTURE(Count, nul_and_cr, Controls());
BENCHMARK_CAPTURE(ReadLines, ordinary_text, Ordinary());
BENCHMARK_CAPTURE(ReadLines, lf_only, LfOnly());
BENCHMARK_CAPTURE(ReadLines, mixed_line_ends, Mixed());
BENCHMARK_CAPTURE(ReadLines, nul_interleaved, Utf16());
BENCHMARK_CAPTURE(ReadLines, long_lines, Long());
BENCHMARK_CAPTURE(ReadLines, nul_and_cr, Controls());

}  // namespace
}  // namespace zelkam

BENCHMARK_MAIN();
