// The extended texts of the chart library: filled at the series library's start-up, emptied at program end.
#include "chart/core/texts.h"

// Made at compile time, like the base texts: a static object of another
// unit may read them before this unit's start-up has run.
#define ZV_GRAF_DEFINE_TEXT(Name, Literal) constinit std::string Name;
ZV_GRAF_EXTRA_TEXTS(ZV_GRAF_DEFINE_TEXT)
#undef ZV_GRAF_DEFINE_TEXT

void SetExtraLibraryTexts() {
#define ZV_GRAF_ASSIGN_TEXT(Name, Literal) Name = Literal;
  ZV_GRAF_EXTRA_TEXTS(ZV_GRAF_ASSIGN_TEXT)
#undef ZV_GRAF_ASSIGN_TEXT
}

void ReleaseExtraLibraryTexts() {
#define ZV_GRAF_CLEAR_TEXT(Name, Literal) Name.clear();
  ZV_GRAF_EXTRA_TEXTS(ZV_GRAF_CLEAR_TEXT)
#undef ZV_GRAF_CLEAR_TEXT
}

namespace {
// The start-up and end of the extended texts, in the unit that holds them:
// whatever uses one of them links this. Defined after the texts, so it is
// destroyed before them.
struct TExtraTextsUnit {
  TExtraTextsUnit() { SetExtraLibraryTexts(); }
  ~TExtraTextsUnit() { ReleaseExtraLibraryTexts(); }
} GExtraTextsUnit;
}  // namespace
