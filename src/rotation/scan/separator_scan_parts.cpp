// A file scanned in parts: where a part ends and how the maps of neighbouring parts join. A LF
// always ends a line, so a part that begins just past one begins with a line, and its lines are
// those one scan would find there. What crosses from one part into the next is only the quote
// the first part ends in: the next part's first quote continues it.
#include <cstdint>
#include <limits>

#include "core/text_limit.h"
#include "rotation/scan/separator_scan.h"

namespace zelkam {

void SeparatorScanner::FinishPart() {
  if (ended_) return;
  ended_ = true;
  // The part ends just past a LF: the last line's end is complete, and the line after a
  // separator that ended it begins here.
  if (checkpoint_pending_) FlushCheckpoint();
  CatchUp();
}

void SeparatorScanner::Append(SeparatorScanner& next) {
  if (data_ended_) return;  // a byte 26 ended the data before the next part
  const std::int64_t separators = std::int64_t{map_.separators} + next.map_.separators;
  if (separators > std::numeric_limits<std::int32_t>::max()) RaiseTooManySeparators();

  // The quote this part ends in goes on with the next part's head: one scan would have found it
  // long where the two together are.
  const std::int64_t joined_quote = quote_length_ + next.HeadLength();
  if (map_.first_long_quote == 0) {
    if (joined_quote > static_cast<std::int64_t>(kMaxTextLength)) {
      map_.first_long_quote = std::int64_t{map_.separators} + 1;
    } else if (next.map_.first_long_quote != 0) {
      map_.first_long_quote = map_.separators + next.map_.first_long_quote;
    }
  }
  if (map_.separators == 0) head_length_ = joined_quote;
  quote_length_ = next.map_.separators != 0 ? next.quote_length_ : joined_quote;

  // The checkpoints of both at the larger stride, those of the next part numbered on from this
  // part's separators. Bringing the denser part to the other's stride first, rather than only
  // thinning the whole, keeps a part with few separators from thinning out a larger one's.
  while (stride_ < next.stride_) ThinCheckpoints();
  while (next.stride_ < stride_) next.ThinCheckpoints();
  for (const Checkpoint& checkpoint : next.map_.checkpoints) {
    map_.checkpoints.push_back({checkpoint.separators + map_.separators, checkpoint.offset});
  }
  while (map_.checkpoints.size() > kMaxCheckpoints) ThinCheckpoints();

  map_.separators = static_cast<std::int32_t>(separators);
  block_offset_ = line_start_ = counted_to_ = next.block_offset_;
  ended_ = next.ended_;
  data_ended_ = next.data_ended_;
}

}  // namespace zelkam
