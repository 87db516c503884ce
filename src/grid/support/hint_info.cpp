// The rich hint's content (title, notes, picture, help flag) and its published properties.
#include "grid/support/hint_info.h"

// Publishes a rich hint's content for streaming and copies it between hints. DeclareProperties
// registers the picture class first, then binds each property to the accessors, whose setters copy
// into the owned notes and picture. Assign works the same way, so the objects behind Notes() and
// Picture() are not replaced.
ZV_CLASS_IMPL(TPlusHintInfo, TPersistent)

namespace {
// The picture's own published event; its bytes stream as the graphic's "Data".
void DeclareGDIPPicture(TClassInfo& c) {
  c.Method<TGDIPPicture, TNotifyEvent>(
      "OnClear", [](TGDIPPicture* p) { return static_cast<bool>(p->OnClear); },
      [](TGDIPPicture* p, TNotifyEvent e) { p->OnClear = std::move(e); });
}

void DescribeGDIPPicture() {
  // A function-local static runs its initialiser once, so repeated calls register the class a
  // single time.
  static const bool described = [] {
    TBitmap graphic;
    RegisterForeignClass<TGDIPPicture>("TGDIPPicture", GetClassInfo(&graphic), &DeclareGDIPPicture);
    return true;
  }();
  (void)described;
}
}  // namespace

void TPlusHintInfo::DeclareProperties(TClassInfo& c) {
  DescribeGDIPPicture();
  using H = TPlusHintInfo;
  c.String<H>("Title", &H::Title, &H::SetTitle, std::string());
  c.Object<H, TStrings>(
      "Notes", [](H* o) -> TStrings* { return o->Notes(); },
      [](H* o, TStrings* v) {
        if (v) o->SetNotes(v);
      });
  c.Object<H, TGDIPPicture>("Picture", &H::Picture, [](H* o, TGDIPPicture* v) { o->SetPicture(v); });
  c.Boolean<H>("ShowHelp", &H::ShowHelp, &H::SetShowHelp, false);
}

TPlusHintInfo::TPlusHintInfo() : FNotes(std::make_unique<TStringList>()), FPicture(std::make_unique<TGDIPPicture>()) {}
TPlusHintInfo::~TPlusHintInfo() = default;

void TPlusHintInfo::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TPlusHintInfo*>(Source);
  if (!s) return;
  FTitle = s->FTitle;
  FNotes->Assign(*s->FNotes);
  FShowHelp = s->FShowHelp;
  // Copies into the existing picture, which also passes on an empty source's state, and pointers
  // obtained from Picture() stay valid.
  FPicture->Assign(s->FPicture.get());
  WideTitle = s->WideTitle;
  WideNotes = s->WideNotes;
}
