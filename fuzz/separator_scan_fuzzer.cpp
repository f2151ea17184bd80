// Any text, fed in pieces of any sizes: the counting pass learns with either kernel what a plain
// byte-at-a-time reading of the line rules learns (the separators, the first quote over the
// text limit, the checkpoints and their stride, the line over the limit). The input is read as
// a little program that writes the text, so that the fuzzer reaches what the fast paths take
// apart: long plain runs of CR LF and LF text, separators and short lines inside them, lone
// CRs, CR NULs, NULs, byte 26, lines and quotes at the text limit, text saved as UTF-16. Each
// piece lies in a buffer of its own size, so that a read outside it is seen.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "core/failure.h"
#include "core/text_limit.h"
#include "rotation/scan/separator_scan.h"
#include "testing/plain_line_rules.h"

namespace {

using zelkam::kMaxTextLength;
using zelkam::SeparatorScanner;

constexpr std::size_t kLongestText = 512 * 1024;  // keeps an input fast

// The input bytes, read from the front; zero once they are used up.
class Program {
 public:
  Program(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool Done() const { return size_ == 0; }
  std::uint8_t Next() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// Writes the text; in UTF-16 mode a NUL goes after each byte.
struct Writer {
  std::string text;
  bool utf16 = false;
  void Put(std::string_view bytes) {
    for (const char c : bytes) {
      text += c;
      if (utf16) text += '\0';
    }
  }
  void Line(std::size_t length, char fill, bool lf) {
    Put(std::string(length, fill));
    Put(lf ? "\n" : "\r\n");
  }
};

// The sizes of the pieces, cycled: tiny ones, ones near a multiple of the 64-byte block, larger
// ones, and the size the program reads in.
std::vector<std::size_t> PieceSizes(Program& program) {
  std::vector<std::size_t> sizes(1 + program.Next() % 4);
  for (std::size_t& size : sizes) {
    const std::uint8_t kind = program.Next();
    const std::uint8_t n = program.Next();
    switch (kind % 4) {
      case 0:
        size = 1 + n % 64;
        break;
      case 1:
        size = 64 * (1 + n % 8) + (n >> 3) % 3 - 1;
        break;
      case 2:
        size = 128 + std::size_t{n} * 37;
        break;
      default:
        size = SeparatorScanner::kReadSize;
    }
  }
  return sizes;
}

// Lines of lengths 2 to 121 with a simple sequence from `seed`; `style` 0 CR LF, 1 LF, 2 mixed.
void PlainRun(Writer& out, std::uint8_t count, std::uint8_t seed, int style) {
  std::uint32_t x = seed * 2654435761u + 1;
  for (int n = 1 + count % 64; n > 0; --n) {
    x = x * 1103515245u + 12345u;
    const bool lf = style == 2 ? ((x >> 20) & 1) != 0 : style == 1;
    out.Line(2 + (x >> 24) % 120, static_cast<char>('a' + (x >> 16) % 26), lf);
  }
}

// A separator, then a quote whose text (a CR LF before each line, one left by the separator)
// ends `delta` bytes from the text limit, in lines of 20 bytes.
void QuoteNearTheLimit(Writer& out, int delta, bool lf) {
  out.Put("!");
  out.Put(lf ? "\n" : "\r\n");
  std::size_t text = 2;
  const auto goal = static_cast<std::size_t>(static_cast<int>(kMaxTextLength) + delta);
  while (text + 22 + 4 <= goal) {  // the last line keeps 2 bytes or more: no separator
    out.Line(20, 'q', lf);
    text += 22;
  }
  out.Line(goal - text - 2, 'z', lf);
}

// How often a separator goes in: mostly once, now and then thousands of times, past the number
// of checkpoints kept.
std::size_t Repeats(std::uint8_t arg) { return arg < 192 ? 1 : (arg - 191u) * 97; }

std::string TextOf(Program& program) {
  Writer out;
  while (!program.Done() && out.text.size() < kLongestText) {
    const std::uint8_t op = program.Next();
    const std::uint8_t arg = program.Next();
    const bool lf = (op >> 4) & 1;
    const std::string_view end = lf ? "\n" : "\r\n";
    switch (op % 16) {
      case 0:
      case 1:
      case 2:
        PlainRun(out, arg, program.Next(), op % 16);
        break;
      case 3:  // separators: many of them thin the checkpoints
        for (std::size_t n = Repeats(arg); n > 0; --n) {
          out.Put("!");
          out.Put(end);
        }
        break;
      case 4:
        for (std::size_t n = Repeats(arg); n > 0; --n) out.Put(end);
        break;
      case 5:
        out.Put("\r");
        break;
      case 6:
        out.Put(std::string("\r\0", 2));
        break;
      case 7:
        out.Put(std::string(1 + arg % 3, '\0'));
        break;
      case 8:
        if (arg % 16 == 0) out.Put("\x1a");  // ends the data: kept rare
        break;
      case 9:
        out.Line(kMaxTextLength - 4 + arg % 8, 'L', lf);
        break;
      case 10:
        QuoteNearTheLimit(out, arg % 5 - 2, lf);
        break;
      case 11:
        out.Put(std::string(1, static_cast<char>(arg)));
        break;
      case 12:
        out.Put(std::string(1, static_cast<char>(arg)));
        out.Put(end);
        break;
      case 13:
        out.utf16 = !out.utf16;
        if (arg % 2 != 0) out.text += '\0';  // the other phase
        break;
      case 14:
        out.Line(100 + std::size_t{arg} * 130, 'w', lf);
        break;
      default:
        out.Put(std::string(arg % 64, 'a'));
    }
  }
  return out.text;
}

// Fails the input where the scanner and the plain reading differ.
void Expect(bool holds) {
  if (!holds) std::abort();
}

void CheckScan(const std::string& text, const std::vector<std::size_t>& sizes,
               SeparatorScanner::Kernel kernel, const zelkam::testing::PlainCount& plain) {
  SeparatorScanner scanner(kernel);
  std::size_t pos = 0;
  try {
    bool more = true;
    for (std::size_t n = 0; more && pos < text.size(); ++n) {
      const std::size_t size = std::min(sizes[n % sizes.size()], text.size() - pos);
      const auto piece = std::make_unique<char[]>(size);
      std::copy_n(text.data() + pos, size, piece.get());
      more = scanner.Feed(piece.get(), size);
      pos += size;
    }
    if (more) {
      scanner.Finish();
    } else {
      // Only a byte 26 ends the data early, in the last piece fed.
      const std::size_t end_of_data = text.find('\x1a');
      Expect(end_of_data != std::string::npos && end_of_data < pos);
    }
  } catch (const zelkam::Failure& failure) {
    Expect(plain.long_line.has_value());
    Expect(failure.error() == zelkam::ErrorNumber::kIllegalFunctionCall);
    const std::string said = "is " + std::to_string(*plain.long_line) + " bytes long";
    Expect(failure.reason().compare(0, said.size(), said) == 0);
    return;
  }
  Expect(!plain.long_line.has_value());
  const zelkam::QuoteFileMap& map = scanner.map();
  Expect(map.separators == plain.separators);
  Expect(map.first_long_quote == plain.first_long_quote);
  Expect(map.stride == plain.stride);
  Expect(map.checkpoints == plain.checkpoints);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Program program(data, size);
  const std::vector<std::size_t> sizes = PieceSizes(program);
  const std::string text = TextOf(program);
  const zelkam::testing::PlainCount plain =
      zelkam::testing::CountPlainly(text, SeparatorScanner::kMaxCheckpoints);
  for (const auto kernel : {SeparatorScanner::Kernel::kBaseline, SeparatorScanner::Kernel::kAvx2}) {
    CheckScan(text, sizes, kernel, plain);
    CheckScan(text, {text.size() + 1}, kernel, plain);
  }
  return 0;
}
