// The extended texts of the chart library: filled at the series library's start-up, emptied at program end.
#include "chart/core/texts.h"

// Lasting, like the base texts.
#define ZV_GRAF_DEFINE_TEXT(Name, Literal) \
  namespace { \
  constinit TLastingText Name##Kept; \
  } \
  constinit std::string& Name = Name##Kept.Text;
ZV_GRAF_EXTRA_TEXTS(ZV_GRAF_DEFINE_TEXT)
#undef ZV_GRAF_DEFINE_TEXT

void SetExtraLibraryTexts() {
#define ZV_GRAF_ASSIGN_TEXT(Name, Literal) Name = Literal;
  ZV_GRAF_EXTRA_TEXTS(ZV_GRAF_ASSIGN_TEXT)
#undef ZV_GRAF_ASSIGN_TEXT
}

void ReleaseExtraLibraryTexts() {
#define ZV_GRAF_CLEAR_TEXT(Name, Literal) std::string().swap(Name);
  ZV_GRAF_EXTRA_TEXTS(ZV_GRAF_CLEAR_TEXT)
#undef ZV_GRAF_CLEAR_TEXT
}

namespace {
// The start-up and end of the extended texts, in the unit that holds them:
// whatever uses one of them links this.
struct TExtraTextsUnit {
  TExtraTextsUnit() { SetExtraLibraryTexts(); }
  ~TExtraTextsUnit() { ReleaseExtraLibraryTexts(); }
} GExtraTextsUnit;
}  // namespace
