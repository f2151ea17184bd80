// The test that lets the counting pass take 128 bytes of ordinary text at once, written once for
// any vector width. `Lanes` names a vector type and its byte-wise operations:
//   Vector, kWidth (bytes), Load(p) (unaligned), Broadcast(c), Equal(a, b) (0xFF where equal),
//   Or, And, Xor, Min (unsigned), None(v) (no byte set).
#pragma once

#include <cstddef>

namespace zelkam {

// True when the 128 bytes at p are plain CR LF text: no control byte (26 or less) but CR and
// LF, each LF right after a CR and each CR right before a LF, both inside, and no CR with a LF
// one or two bytes before it (which ends a line of fewer than two bytes; p[-2] and p[-1] are
// looked at for that). Sets `any_cr` to whether a CR is among them.
template <typename Lanes>
inline bool PlainLinesOf(const char* p, bool& any_cr, unsigned char highest_control) {
  using V = typename Lanes::Vector;
  const V cr = Lanes::Broadcast('\r');
  const V lf = Lanes::Broadcast('\n');
  // CR and LF bytes are raised to 255, so that the least byte left tells whether any other
  // control byte is there.
  V least = Lanes::Broadcast('\xff');
  V bad = Lanes::Broadcast(0);
  V crs = Lanes::Broadcast(0);
#pragma GCC unroll 8
  for (std::size_t at = 0; at < 128; at += Lanes::kWidth) {
    const V v = Lanes::Load(p + at);
    const V back1 = Lanes::Load(p + at - 1);
    const V back2 = Lanes::Load(p + at - 2);
    const V is_cr = Lanes::Equal(v, cr);
    const V is_lf = Lanes::Equal(v, lf);
    const V unpaired = Lanes::Xor(is_lf, Lanes::Equal(back1, cr));
    const V short_line =
        Lanes::And(is_cr, Lanes::Or(Lanes::Equal(back1, lf), Lanes::Equal(back2, lf)));
    least = Lanes::Min(least, Lanes::Or(v, Lanes::Or(is_cr, is_lf)));
    bad = Lanes::Or(bad, Lanes::Or(unpaired, short_line));
    crs = Lanes::Or(crs, is_cr);
  }
  bad = Lanes::Or(bad, Lanes::Equal(Lanes::Min(least, Lanes::Broadcast(highest_control)), least));
  any_cr = !Lanes::None(crs);
  return Lanes::None(bad) && p[127] != '\r';  // a CR in the last byte has its LF outside
}

}  // namespace zelkam
