// The program: the main window and the windows of the start-up list, then
// the message loop.
#include <cstdio>
#include <exception>

#include "app/main/mainwindow.h"
#include "chart/extra/registration.h"

int main(int argc, char** argv) {
  // The further chart series and tools join the galleries in their units' order.
  RegisterExtraSeriesTypes();
  RegisterExtraToolTypes();
  int result = 1;
  try {
    result = RunZelvora(argc, argv);
  } catch (const std::exception& e) {
    // The start reports its own failures; this is the last word on anything else.
    std::fprintf(stderr, "Zelvora ended on an error: %s\n", e.what());
  }
  UnregisterExtraToolTypes();
  UnregisterExtraSeriesTypes();
  return result;
}
