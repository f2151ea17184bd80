/*
 * Checks the exact bytes a TerminalSink sends by handing it the write end of a pipe and reading
 * the other end back. Apart from the colour test, a Console drives the sink, so moves, colours,
 * glyphs and bell appear in output order. Reading consumes the bytes, so a later check sees only
 * what came after.
 */
#include "linux/posix_terminal_sink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

namespace zelkam {
namespace {

// Captures what the sink writes through a pipe.
class TerminalSinkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(::pipe(fds_), 0);
    ::fcntl(fds_[0], F_SETFL, O_NONBLOCK);
  }
  void TearDown() override {
    ::close(fds_[0]);
    ::close(fds_[1]);
  }
  std::string Written() {
    std::string out;
    char buf[4096];
    // The read end is non-blocking, so an empty pipe returns -1 and ends the loop; a blocking read
    // would hang while the write end is open.
    for (ssize_t n; (n = ::read(fds_[0], buf, sizeof buf)) > 0;) out.append(buf, n);
    return out;
  }
  int fds_[2];
};

TEST_F(TerminalSinkTest, PcColoursMapToExplicitSgrColours) {
  EXPECT_EQ(TerminalSink::SgrFor(MakeAttribute(7, 0)), "\x1b[0;37;40m");
  EXPECT_EQ(TerminalSink::SgrFor(MakeAttribute(1, 0)), "\x1b[0;34;40m");   // blue
  EXPECT_EQ(TerminalSink::SgrFor(MakeAttribute(4, 6)), "\x1b[0;31;43m");   // red on brown
  // Colour 11 is bright 3, which maps to ANSI 6: 90 + 6 = 96.
  EXPECT_EQ(TerminalSink::SgrFor(MakeAttribute(11, 0)), "\x1b[0;96;40m");  // light cyan
  EXPECT_EQ(TerminalSink::SgrFor(MakeAttribute(13, 0)), "\x1b[0;95;40m");  // light magenta
  EXPECT_EQ(TerminalSink::SgrFor(MakeAttribute(14, 0)), "\x1b[0;93;40m");  // yellow
}

TEST_F(TerminalSinkTest, NothingIsWrittenBeforeFlush) {
  TerminalSink sink(fds_[1], GlyphEncoding::kUtf8);
  Console console(sink);
  console.PrintText("abc", false);
  EXPECT_EQ(Written(), "");
  console.Flush();
  EXPECT_EQ(Written(), "\x1b[1;1H\x1b[0;37;40mabc");  // the cursor is already after "c"
}

TEST_F(TerminalSinkTest, ControlBytesGoOutAsGlyphs) {
  TerminalSink sink(fds_[1], GlyphEncoding::kUtf8);
  Console console(sink);
  console.MoveCursor(18, 3);
  console.PrintText("A\x1b\a\xdb", false);
  console.Flush();
  const std::string out = Written();
  EXPECT_NE(out.find("A\u2190\u2022\u2588"), std::string::npos) << out;
  EXPECT_EQ(out.find('\a'), std::string::npos);
}

TEST_F(TerminalSinkTest, CursorEndsWhereTheModelsCursorIs) {
  TerminalSink sink(fds_[1], GlyphEncoding::kRaw);
  Console console(sink);
  console.MoveCursor(21, 11);
  console.PrintText("x", true);
  console.Beep();
  // No Flush is called here, so these bytes arrive only if Beep flushes. The line end shows up as
  // a move to row 22, column 1, not as a newline byte.
  const std::string out = Written();
  EXPECT_EQ(out, "\x1b[21;11H\x1b[0;37;40mx\a\x1b[22;1H");
}

}  // namespace
}  // namespace zelkam
