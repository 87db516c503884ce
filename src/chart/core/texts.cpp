// Filling and releasing the chart library's program-wide texts, base and further ones.
#include "chart/core/texts.h"

// Made at compile time, never by a constructor at start-up: the canvas unit's
// start-up fills the texts from a static object of another unit, which may
// run first, and a constructor running after it would empty them again.
constinit std::string NativeExtension = "grf";

#define ZV_GRAF_DEFINE_TEXT(Name, Literal) constinit std::string Name;
ZV_GRAF_BASE_TEXTS(ZV_GRAF_DEFINE_TEXT)
#undef ZV_GRAF_DEFINE_TEXT

constinit std::string GrafMsgInvalidNativeFile;
constinit std::string GrafMsgWrongNativeFormat;
constinit std::string GrafMsgEmptyNativeFile;
constinit std::string GrafMsgNativeFilter;
constinit std::string GrafMsgLibraryNotice;

std::string NativeFilterFragment() { return "(*." + NativeExtension + ")|*." + NativeExtension; }

void SetLibraryTexts() {
#define ZV_GRAF_ASSIGN_TEXT(Name, Literal) Name = Literal;
  ZV_GRAF_BASE_TEXTS(ZV_GRAF_ASSIGN_TEXT)
#undef ZV_GRAF_ASSIGN_TEXT
  GrafMsgInvalidNativeFile = "Invalid Chart in *." + NativeExtension + " file";
  GrafMsgWrongNativeFormat = "Wrong *." + NativeExtension + " file format";
  GrafMsgEmptyNativeFile = "Empty *." + NativeExtension + " file";
  GrafMsgNativeFilter = "GrafChart files " + NativeFilterFragment();
  GrafMsgLibraryNotice = "GrafChart charting library, part of Zelvora";
}

void ReleaseLibraryTexts() {
#define ZV_GRAF_CLEAR_TEXT(Name, Literal) Name.clear();
  ZV_GRAF_BASE_TEXTS(ZV_GRAF_CLEAR_TEXT)
#undef ZV_GRAF_CLEAR_TEXT
  GrafMsgInvalidNativeFile.clear();
  GrafMsgWrongNativeFormat.clear();
  GrafMsgEmptyNativeFile.clear();
  GrafMsgNativeFilter.clear();
  GrafMsgLibraryNotice.clear();
  NativeExtension.clear();
}

namespace {
// The end of the texts' unit. Defined after the texts, so it is destroyed
// before them: the release at program end finds them still there.
struct TLibraryTextsEnd {
  ~TLibraryTextsEnd() { ReleaseLibraryTexts(); }
} GLibraryTextsEnd;
}  // namespace
