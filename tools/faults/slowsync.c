/* A stand-in for fsync and fdatasync that waits before it flushes, preloaded into the game by the
 * reliability run (tools/faults/faults.py) so that a kill -9 lands inside a save's flush far more
 * often than it would: the window between a save's write and its rename is held open for
 * MERIWEN_FSYNC_DELAY_MS milliseconds (20 when unset). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdlib.h>
#include <time.h>

static void wait_a_while(void) {
  const char* text = getenv("MERIWEN_FSYNC_DELAY_MS");
  long ms = text ? strtol(text, NULL, 10) : 20;
  if (ms <= 0) return;
  if (ms > 10000) ms = 10000;
  struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
  nanosleep(&ts, NULL);
}

int fsync(int fd) {
  static int (*real)(int);
  if (!real) *(void**)(&real) = dlsym(RTLD_NEXT, "fsync");
  wait_a_while();
  return real ? real(fd) : -1;
}

int fdatasync(int fd) {
  static int (*real)(int);
  if (!real) *(void**)(&real) = dlsym(RTLD_NEXT, "fdatasync");
  wait_a_while();
  return real ? real(fd) : -1;
}
