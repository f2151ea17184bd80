// Every exit status the program ends with.
#pragma once

namespace zelkam {

inline constexpr int kExitCompleted = 0;     // the display files were written
inline constexpr int kExitErrorScreen = 1;   // the run failed and ended on the error screen
inline constexpr int kExitWriteError = 1;    // the --help or --version text could not be written
inline constexpr int kExitProblems = 1;      // --check found an error (warnings alone are none)
inline constexpr int kExitUnreadable = 2;    // --check could not read the collection
inline constexpr int kExitFatal = 2;         // a failure while the error trap itself was running
inline constexpr int kExitUsage = 64;        // an unknown option, or a known one written wrongly
inline constexpr int kExitSignalBase = 128;  // ended by signal N: 128 + N

}  // namespace zelkam
