// Filling and releasing the chart library's program-wide texts, base and further ones.
#include "chart/core/texts.h"

// A text and its lasting storage.
#define ZV_GRAF_DEFINE_LASTING(Name, ...) \
  namespace { \
  constinit TLastingText Name##Kept{__VA_ARGS__}; \
  } \
  constinit std::string& Name = Name##Kept.Text;

ZV_GRAF_DEFINE_LASTING(NativeExtension, "grf")

#define ZV_GRAF_DEFINE_TEXT(Name, Literal) ZV_GRAF_DEFINE_LASTING(Name)
ZV_GRAF_BASE_TEXTS(ZV_GRAF_DEFINE_TEXT)
#undef ZV_GRAF_DEFINE_TEXT

ZV_GRAF_DEFINE_LASTING(GrafMsgInvalidNativeFile)
ZV_GRAF_DEFINE_LASTING(GrafMsgWrongNativeFormat)
ZV_GRAF_DEFINE_LASTING(GrafMsgEmptyNativeFile)
ZV_GRAF_DEFINE_LASTING(GrafMsgNativeFilter)
ZV_GRAF_DEFINE_LASTING(GrafMsgLibraryNotice)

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
  // Swapped with an empty text, which takes the memory with it.
#define ZV_GRAF_CLEAR_TEXT(Name, Literal) std::string().swap(Name);
  ZV_GRAF_BASE_TEXTS(ZV_GRAF_CLEAR_TEXT)
#undef ZV_GRAF_CLEAR_TEXT
  for (std::string* t : {&GrafMsgInvalidNativeFile, &GrafMsgWrongNativeFormat, &GrafMsgEmptyNativeFile,
                         &GrafMsgNativeFilter, &GrafMsgLibraryNotice, &NativeExtension})
    std::string().swap(*t);
}

namespace {
// The end of the texts' unit: the release at program end.
struct TLibraryTextsEnd {
  ~TLibraryTextsEnd() { ReleaseLibraryTexts(); }
} GLibraryTextsEnd;
}  // namespace
