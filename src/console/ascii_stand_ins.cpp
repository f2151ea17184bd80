#include "console/ascii_stand_ins.h"

#include <string_view>

#include "core/ascii.h"

namespace zelkam {
namespace {

// Bytes 0-31: smileys, card suits, notes, arrows and triangles.
constexpr std::string_view kControlStandIns = " oo*****#o#mfdd*><|!PS_|^v><L-^v";
constexpr char kDeleteStandIn = '^';  // byte 127, a house

// Bytes 128-255, eight a line as the glyph table lists them.
constexpr std::string_view kHighStandIns =
    "CueaaaaceeeiiiAA"   // 0x80 accented letters
    "EaAooouuyOUcLYPf"   // 0x90
    "aiounNao?--%%!<>"   // 0xA0
    ".:#|++++++|+++++"   // 0xB0 shades, then box lines
    "++++-+++++++++=+"   // 0xC0
    "+++++++++++#_||\""  // 0xD0 box lines, then blocks
    "aBGpSsutFOOd8fen"   // 0xE0 Greek letters and mathematics
    "=+><()/~o..vn2# ";  // 0xF0
static_assert(kControlStandIns.size() == 32);
static_assert(kHighStandIns.size() == 128);

constexpr unsigned char kFirstPrintable = 0x20;

}  // namespace

char AsciiStandIn(unsigned char byte) {
  if (byte < kFirstPrintable) return kControlStandIns[byte];
  if (byte == kDelete) return kDeleteStandIn;
  if (byte < 0x80) return static_cast<char>(byte);
  return kHighStandIns[byte - 0x80];
}

}  // namespace zelkam
