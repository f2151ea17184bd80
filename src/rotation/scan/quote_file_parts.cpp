#include "rotation/scan/quote_file_parts.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <functional>
#include <memory>

#include "core/failure.h"
#include "rotation/scan/separator_scan.h"
#include "text/line_rules.h"
#include "text/page_buffer.h"

namespace zelkam {
namespace {

constexpr std::uint64_t kToTheEnd = UINT64_MAX;  // the last part reads until the file ends

static_assert(kSplitWindow <= SeparatorScanner::kReadSize, "the window is a part's buffer");

// One part of the file and its reading. Made on the calling thread, with everything its task
// needs, so that no task allocates (a thread that did would get an arena of the allocator's
// own). After the task: `failure` holds what the reading raised, `cut_short` tells that the file
// ended before `end`; else the scanner has taken [begin, end), or [begin, a byte 26).
struct Part {
  explicit Part(std::uint64_t start)
      : begin(start), scanner(SeparatorScanner::Kernel::kAvx2, start) {
    // Past this the scanner thins its checkpoints out, so it never needs more room.
    scanner.map().checkpoints.reserve(SeparatorScanner::kMaxCheckpoints + 1);
  }
  std::uint64_t begin;
  std::uint64_t end = kToTheEnd;
  SeparatorScanner scanner;
  PageBuffer buffer{SeparatorScanner::kReadSize};
  std::exception_ptr failure;
  bool cut_short = false;
};

// The offset just past the first LF in [from, from + kSplitWindow), or nullopt.
std::optional<std::uint64_t> LineStartAfter(InputFile& file, std::uint64_t from, char* window) {
  std::size_t got = 0;
  while (got < kSplitWindow) {
    const std::size_t n = file.ReadAt(from + got, window + got, kSplitWindow - got);
    if (n == 0) return std::nullopt;
    if (const void* lf = std::memchr(window + got, kLf, n)) {
      return from + static_cast<std::uint64_t>(static_cast<const char*>(lf) - window) + 1;
    }
    got += n;
  }
  return std::nullopt;
}

// The task of one part. It never raises: the failure waits in the part for the caller.
void ReadPart(InputFile& file, Part& part) {
  try {
    std::uint64_t at = part.begin;
    while (at < part.end) {
      const auto wanted =
          static_cast<std::size_t>(std::min<std::uint64_t>(part.buffer.size(), part.end - at));
      const std::size_t n = file.ReadAt(at, part.buffer.data(), wanted);
      if (n == 0) break;
      if (!part.scanner.Feed(part.buffer.data(), n)) return;  // a byte 26 ended the data
      at += n;
    }
    if (part.end == kToTheEnd) {
      part.scanner.Finish();
    } else if (at == part.end) {
      part.scanner.FinishPart();
    } else {
      part.cut_short = true;
    }
  } catch (...) {
    part.failure = std::current_exception();
  }
}

// The parts' maps as one, in file order: a part counts only while no part before it ended the
// data, and so do its failure and its coming out short.
std::optional<QuoteFileMap> Joined(std::vector<std::unique_ptr<Part>>& parts) {
  SeparatorScanner& whole = parts.front()->scanner;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    Part& part = *parts[k];
    if (part.failure) std::rethrow_exception(part.failure);
    if (part.cut_short) return std::nullopt;
    const bool ended = part.scanner.ended();
    if (k > 0) whole.Append(part.scanner);
    if (ended) break;
  }
  return std::move(whole.map());
}

}  // namespace

std::vector<std::uint64_t> LaterPartStarts(InputFile& file, std::uint64_t size, int parts,
                                           char* window) {
  std::vector<std::uint64_t> starts;
  const auto n = static_cast<std::uint64_t>(parts);
  for (std::uint64_t k = 1; k < n; ++k) {
    const std::uint64_t share = size / n * k + size % n * k / n;  // size * k / n, exactly
    std::optional<std::uint64_t> start;
    try {
      start = LineStartAfter(file, share, window);
    } catch (const Failure&) {
      // Left to the part before, which reads these bytes again.
    }
    const std::uint64_t before = starts.empty() ? 0 : starts.back();
    if (start && *start > before && *start < size) starts.push_back(*start);
  }
  return starts;
}

std::optional<QuoteFileMap> CountInParts(InputFile& file, std::uint64_t size, int parts,
                                         Processors& processors) {
  std::vector<std::unique_ptr<Part>> read;
  read.push_back(std::make_unique<Part>(0));
  for (const std::uint64_t start :
       LaterPartStarts(file, size, parts, read.front()->buffer.data())) {
    read.back()->end = start;
    read.push_back(std::make_unique<Part>(start));
  }
  std::vector<std::function<void()>> tasks;
  tasks.reserve(read.size());
  for (const std::unique_ptr<Part>& part : read) {
    tasks.emplace_back([&file, p = part.get()] { ReadPart(file, *p); });
  }
  processors.RunTogether(tasks);
  return Joined(read);
}

}  // namespace zelkam
