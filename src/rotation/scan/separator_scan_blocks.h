// The hot loop of the counting pass, shared by its baseline build and its AVX2 build. It is a
// template over the mask computation, and each file instantiates it with a type of its own in
// an unnamed namespace, so that no code compiled for AVX2 is shared with the rest (the linker
// could otherwise pick an AVX2 copy of a shared inline function for a processor without it).
// It calls nothing but the scanner's own out-of-line members and compiler builtins.
#pragma once

#include "core/text_limit.h"
#include "rotation/scan/plain_lines.h"
#include "rotation/scan/separator_scan.h"
#include "text/control_bytes.h"

namespace zelkam {

template <typename Masks>
bool SeparatorScanner::FeedBlocks(const char* data, std::size_t size, std::size_t& done) {
  constexpr std::size_t kBlock = 64;
  constexpr std::size_t kSuperblock = 128;
  constexpr std::uint64_t kTopBit = std::uint64_t{1} << 63;
  // The state the ordinary block touches lives in locals, written back around every call out.
  std::uint64_t line_start = line_start_;
  bool open_line_byte_known = open_line_byte_known_;
  bool unusual = checkpoint_pending_ || line_nuls_ != 0;
  const auto call_out = [&](auto&& call) {
    line_start_ = line_start;
    open_line_byte_known_ = open_line_byte_known;
    const bool more = call();
    line_start = line_start_;
    open_line_byte_known = open_line_byte_known_;
    unusual = checkpoint_pending_ || line_nuls_ != 0;
    return more;
  };
  std::size_t i = 0;
  for (; i + kBlock <= size; i += kBlock) {
    // Runs of ordinary text go a superblock at a time while nothing in them needs a look:
    // `Masks::Plain` finds every line end in them a CR LF pair inside and every line that ends
    // there, looking two bytes back, at least two bytes long. Looking back tells the truth from
    // the second superblock on, since the line before then began after a LF; the first needs the
    // line that reaches into it to have two bytes before it. Every line must stay within the
    // limit wherever it ends: `line_bound` bounds the bytes of the line reaching into the next
    // superblock. Where the run stops, the line start is found after its last CR.
    if (!unusual && i >= 2 && block_offset_ + i - line_start - 2 <= kMaxTextLength - 2) {
      std::uint64_t line_bound = block_offset_ + i - line_start;
      std::size_t last_with_cr = size;  // none
      for (; i + kSuperblock <= size && line_bound + kSuperblock <= kMaxTextLength;
           i += kSuperblock) {
        bool any_cr = false;
        if (!Masks::Plain(data + i, any_cr)) break;
        last_with_cr = any_cr ? i : last_with_cr;
        line_bound = any_cr ? kSuperblock : line_bound + kSuperblock;
      }
      if (last_with_cr != size) {
        const std::uint64_t high = Masks::Of(data + last_with_cr + kBlock).cr;
        const std::uint64_t last_cr =
            high != 0 ? 127 - static_cast<std::uint64_t>(__builtin_clzll(high))
                      : 63 - static_cast<std::uint64_t>(
                                 __builtin_clzll(Masks::Of(data + last_with_cr).cr));
        line_start = block_offset_ + last_with_cr + last_cr + 2;  // past its LF
        open_line_byte_known = false;
      }
    }
    if (i + kBlock > size) break;
    const LineMasks m = Masks::Of(data + i);
    // A clean block holds no control byte but CR LF pairs, each pair inside the block: the
    // common case. Its lines need a closer look only when one could be a separator (the first
    // line shorter than 2 bytes, or a later CR one or two bytes after a LF) or too long (the
    // first), when the line holds NULs, or when a checkpoint waits: all rare, so the ordinary
    // block costs no branch that depends on where its lines end.
    if (m.control == (m.cr | m.lf) && m.lf == (m.cr << 1) && (m.cr & kTopBit) == 0) {
      const std::uint64_t offset = block_offset_ + i;
      const int first = __builtin_ctzll(m.cr | kTopBit);  // 63: no CR in the block
      const std::uint64_t first_length = offset + static_cast<std::uint64_t>(first) - line_start;
      const std::uint64_t later = m.cr & ~((std::uint64_t{2} << first) - 1);
      const bool closer_look =
          (static_cast<unsigned>(unusual) |
           static_cast<unsigned>(first_length - 2 > kMaxTextLength - 2) |
           static_cast<unsigned>((later & ((m.lf << 1) | (m.lf << 2))) != 0)) != 0;
      if (closer_look) {
        if (m.cr != 0) {
          call_out([&] {
            ScanCleanBlock(data, i, m.cr, m.lf);
            return true;
          });
        }
        continue;
      }
      const std::uint64_t after_last =
          offset + static_cast<std::uint64_t>(63 - __builtin_clzll(m.cr | 1)) + 2;
      line_start = m.cr != 0 ? after_last : line_start;
      open_line_byte_known = open_line_byte_known && m.cr == 0;
      continue;
    }
    for (std::uint64_t mask = m.control; mask != 0; mask &= mask - 1) {
      const std::size_t at = i + static_cast<std::size_t>(__builtin_ctzll(mask));
      if (!call_out([&] { return OnControl(data, at); })) return false;
    }
  }
  line_start_ = line_start;
  open_line_byte_known_ = open_line_byte_known;
  done = i;
  return true;
}

}  // namespace zelkam
