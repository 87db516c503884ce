// Loads the library its argument names as the program loads one, and prints
// the file it came from (nothing when none was loaded). A copy of it in
// another folder takes that folder for the program's own.
#include <cstdio>

#include "platform/rtl/dynlib.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  if (HMODULE library = LoadLibrary(argv[1])) std::printf("%s\n", GetModuleFileName(library).c_str());
  return 0;
}
