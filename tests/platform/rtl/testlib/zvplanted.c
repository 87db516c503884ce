/* A library planted in a program's folder under the names the program asks
   for. When it is loaded its constructor runs, and leaves the line "ran" in
   the file that ZVTEST_PLANTED_LOG names. */
#include <stdio.h>
#include <stdlib.h>

__attribute__((constructor)) static void planted(void) {
  const char* log = getenv("ZVTEST_PLANTED_LOG");
  FILE* f = log ? fopen(log, "a") : NULL;
  if (!f) return;
  fputs("ran\n", f);
  fclose(f);
}
