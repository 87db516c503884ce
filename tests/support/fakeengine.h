// The purpose-built engine libraries of the binding's tests (tests/model/
// testengines), kept mapped by a test so that their settings and records
// survive the binding's unloading and reloading: settings before a run,
// counters and texts after.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/rtl/dynlib.h"
#include "platform/rtl/sysinfo.h"

class TFakeEngine {
public:
  // variant: engine, or one of the variants that lack an entry point
  // (noversion, noiteration, nofourier).
  explicit TFakeEngine(const std::string& variant = "engine")
      : FName(zv_sysinfo::ProgramFolder() + "zvfake_" + variant + ".dll") {
    FHandle = LoadLibrary(FName);
    if (FHandle == nullptr) throw std::runtime_error("cannot load " + FName + ": " + LastLoaderMessage());
    FSet = reinterpret_cast<void (*)(const char*, double)>(GetProcAddress(FHandle, "fake_set"));
    FGet = reinterpret_cast<double (*)(const char*)>(GetProcAddress(FHandle, "fake_get"));
    FText = reinterpret_cast<void (*)(const char*, char*, int)>(GetProcAddress(FHandle, "fake_text"));
    reinterpret_cast<void (*)()>(GetProcAddress(FHandle, "fake_reset"))();
  }
  ~TFakeEngine() { FreeLibrary(FHandle); }
  TFakeEngine(const TFakeEngine&) = delete;
  TFakeEngine& operator=(const TFakeEngine&) = delete;

  // The library name to give the binding: by its full name, as the program
  // loads by a bare name only what the build installs beside it.
  const std::string& Name() const { return FName; }
  void Set(const char* key, double value) { FSet(key, value); }
  double Get(const char* key) { return FGet(key); }
  std::string Text(const char* key) {
    std::vector<char> buffer(1024);
    FText(key, buffer.data(), static_cast<int>(buffer.size()));
    return buffer.data();
  }

private:
  std::string FName;
  HMODULE FHandle = nullptr;
  void (*FSet)(const char*, double) = nullptr;
  double (*FGet)(const char*) = nullptr;
  void (*FText)(const char*, char*, int) = nullptr;
};
