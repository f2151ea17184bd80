/* The floor of a short run: the system work a quiet run of zelkam cannot do without, and
 * nothing else. It is linked against the same shared libraries as the program (libstdc++,
 * libgcc_s, libm and libc) with the same link flags, so that it pays the same start-up, and it
 *   reads the collection whole and the state file,
 *   writes the next state to the temporary state file, forces it to the disk, renames it over
 *   the state file and forces the directory,
 *   writes the two display files, each to a temporary file renamed over it.
 * bench/compare.sh times the program against it.
 *
 *   zelkam_floor COLLECTION NAME
 */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

enum { kReadSize = 128 * 1024 };

static void Fail(const char* what) {
  perror(what);
  exit(1);
}

/* Reads the file whole, in pieces of at most `capacity` bytes, into `buffer`; returns the bytes
 * of the first piece. */
static size_t ReadWhole(const char* name, char* buffer, size_t capacity) {
  const int fd = open(name, O_RDONLY | O_CLOEXEC);
  if (fd < 0) Fail(name);
  size_t first = 0;
  for (int piece = 0;; ++piece) {
    const ssize_t n = read(fd, buffer, capacity);
    if (n < 0) Fail(name);
    if (n == 0) break;
    if (piece == 0) first = (size_t)n;
  }
  close(fd);
  return first;
}

/* Writes `size` bytes to `temporary`, forced to the disk when `durable`, then renames it. */
static void Replace(const char* temporary, const char* name, const char* bytes, size_t size,
                    int durable) {
  const int fd = open(temporary, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) Fail(temporary);
  if (write(fd, bytes, size) != (ssize_t)size) Fail(temporary);
  if (durable && fsync(fd) != 0) Fail(temporary);
  if (close(fd) != 0) Fail(temporary);
  if (rename(temporary, name) != 0) Fail(name);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: %s COLLECTION NAME\n", argv[0]);
    return 2;
  }
  static char buffer[kReadSize];
  const size_t first = ReadWhole(argv[1], buffer, sizeof buffer);
  /* The next state has about the size of the last one: written back as it was read. */
  char state[64];
  const size_t state_size = ReadWhole("zelkam.inf", state, sizeof state);
  Replace("zelkam.tmp", "zelkam.inf", state, state_size, 1);
  const int dir = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 || fsync(dir) != 0) Fail(".");
  close(dir);

  /* The display files hold about what a quote of the collection is. */
  const size_t quote = first < 200 ? first : 200;
  char asc[300], ans[300], temporary[300];
  snprintf(asc, sizeof asc, "%s.ASC", argv[2]);
  snprintf(ans, sizeof ans, "%s.ANS", argv[2]);
  snprintf(temporary, sizeof temporary, ".floor-%ld.tmp", (long)getpid());
  Replace(temporary, asc, buffer, quote, 0);
  Replace(temporary, ans, buffer, quote, 0);
  return 0;
}
