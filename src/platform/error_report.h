// What a failed run tells whoever reads its standard error: a terminal after the error screen has
// cleared, or the log of a job that has no screen; and what the system can tell of a file that a
// failure concerns, for the line that says what to do.
#pragma once

#include <string>
#include <string_view>

namespace zelkam {

// The access to a file that a failed operation needed.
enum class FileAccess {
  kRead,    // reading an existing file: the collection, the state file
  kCreate,  // a new entry in the directory that holds the name: zelkam.tmp, the rename over
            // zelkam.inf
  kWrite,   // writing at the name: the file itself where it exists, else a new one in its
            // directory (a display file)
  kList,    // reading the directory that holds the name (the lock on the state file's directory)
};

class ErrorReport {
 public:
  ErrorReport() = default;
  ErrorReport(const ErrorReport&) = delete;
  ErrorReport& operator=(const ErrorReport&) = delete;
  virtual ~ErrorReport() = default;

  // One line of the error screen, as drawn (without its position).
  virtual void Line(std::string_view text) = 0;
  // A line that stays after the show is over (after the error screen has cleared, or after the
  // completion display), written whether there is a screen or not, in the terminal's own
  // colours: the summary of a failure, what to do about it, a warning.
  virtual void Note(std::string_view text) = 0;
  // A line of the report of a failure raised while the error trap itself was running, in the
  // terminal's own colours.
  virtual void Fatal(std::string_view text) = 0;

  // What keeps the run's user from `access` to the file `name` (named as the command line names
  // it, and found as the file layer finds it), as what to do:
  // "user nobody needs write access to the directory /srv/bbs/text", "the file system mounted at
  // /srv is read-only; ...". Empty when the system tells nothing more. Never raises.
  virtual std::string AccessAdvice(std::string_view name, FileAccess access) = 0;
  // The file system that holds `name` (or would hold it), with its free space, as what to do:
  // "free some space on the file system mounted at /srv (12 KiB free of 64 KiB), then run
  // again". Empty when the system tells nothing. Never raises.
  virtual std::string SpaceAdvice(std::string_view name) = 0;
};

}  // namespace zelkam
