// The grid's Unicode edit, edit with button and memo, with their wide text and typed wide characters.
#include "grid/support/unicode_editors.h"

#include "grid/support/publish_helpers.h"
#include "platform/rtl/codepages.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/controls/uitypes.h"
#include "platform/ui/menus/menus.h"

// Gives the edit, the edit with button and the memo UTF-16 text over controls that hold UTF-8:
// GetWideText and SetWideText convert at the boundary, and the published Text property goes
// through the same pair. Typed characters beyond 8 bits travel through StashWideChar before the
// key events and RestoreWideChar after them, with WParam as the only state between the two calls.
// The class code sets the starting state, publishes properties for the form resources and, for the
// memo, answers which keys it wants from a dialog.
std::u16string GetWideText(const TControl* Control) { return Utf8ToUtf16(Control->Text()); }

void SetWideText(TControl* Control, const std::u16string& Text) {
  if (GetWideText(Control) == Text) return;
  Control->SetText(Utf16ToUtf8(Text));
}

namespace {
// A character message not stashed yet holds one code point, which may lie
// beyond 16 bits (the window layer sends whole code points, no surrogates).
constexpr WPARAM kLastCodePoint = 0x10FFFF;

// Unstashed adds the upper bound that catches a second stash: the smallest stashed value, 256
// moved up 16 bits plus 255, is 0x10000FF and so lies above 0x10FFFF.
void CheckWMChar(const TMessage& M, bool Unstashed) {
  if (M.Msg != WM_CHAR || (Unstashed && M.WParam > kLastCodePoint)) throw EAssertionFailed("Assertion failed (PsgUni)");
}
}  // namespace

void StashWideChar(TMessage& Message) {
  CheckWMChar(Message, true);
  // 0x20AC becomes 0x20AC00FF. 0x1F600 becomes 0x1F60000FF, which takes 33 bits, so WParam has to
  // be wider than 32. Characters below 256 stay as they are, a real 255 included.
  if (Message.WParam >= 256) Message.WParam = (Message.WParam << 16) | 255;
}

void RestoreWideChar(TMessage& Message) {
  CheckWMChar(Message, false);
  // The high bits tell a stashed character from a typed 255, which has none. If a key event turned
  // 0x20AC00FF into 0x20AC0041, the low part is no longer 255 and 0x41 is delivered; a cancelling
  // 0 stays 0 in the same way. A code point above 0xFFFF that was not stashed first would lose its
  // upper bits here.
  const WPARAM high = Message.WParam >> 16;
  if (high != 0 && (Message.WParam & 0xFFFF) == 255) Message.WParam = high;
  else Message.WParam &= 0xFFFF;
}

bool IsTextMessage(unsigned Msg) { return Msg == WM_SETTEXT || Msg == WM_GETTEXT || Msg == WM_GETTEXTLENGTH; }

bool IsIntResourceName(uintptr_t Value) { return Value < 65536; }

namespace {

// Text as the wide text, for the form resources.
template <class T>
void PublishWideText(TClassInfo& c) {
  c.String<T>(
      "Text", [](T* o) { return Utf16ToUtf8(GetWideText(o)); },
      [](T* o, const std::string& v) { SetWideText(o, Utf8ToUtf16(v)); });
}

}  // namespace

// ---------------------------------------------------------------------------

ZV_CLASS_IMPL(TCustomUNIEdit, TCustomEdit)

void TCustomUNIEdit::DeclareProperties(TClassInfo&) {}

TCustomUNIEdit::TCustomUNIEdit(TComponent* AOwner) : TCustomEdit(AOwner) { Font()->SetCharset(255); }

ZV_CLASS_IMPL(TPsgUniEdit, TCustomUNIEdit)

void TPsgUniEdit::DeclareProperties(TClassInfo& c) {
  const TEnumInfo& charCases = EnumNamesOf<TEditCharCase>();
  PublishWideText<TPsgUniEdit>(c);
  PublishEditBorderMenuAndDrag<TPsgUniEdit>(c);
  c.Enum<TPsgUniEdit>(
      "CharCase", charCases, [](TPsgUniEdit* o) { return static_cast<int64_t>(o->CharCase()); },
      [](TPsgUniEdit* o, int64_t v) { o->SetCharCase(static_cast<TEditCharCase>(v)); }, ecNormal);
  using T = TPsgUniEdit;
  c.Enum<T>("BiDiMode", BiDiModeEnumInfo(), &T::BiDiMode, &T::SetBiDiMode, bdLeftToRight);
  c.Boolean<T>("HideSelection", &T::HideSelection, &T::SetHideSelection, true);
  c.Boolean<T>("ParentBiDiMode", &T::ParentBiDiMode, &T::SetParentBiDiMode, true);
}

ZV_CLASS_IMPL(TPsgUniEditBtn, TPsgEditBtn)

void TPsgUniEditBtn::DeclareProperties(TClassInfo& c) { PublishWideText<TPsgUniEditBtn>(c); }

TPsgUniEditBtn::TPsgUniEditBtn(TComponent* AOwner) : TPsgEditBtn(AOwner) {
  Font()->SetCharset(255);
  // The qualified name takes the base class's 8-bit setter directly, without the comparison in
  // SetWideText.
  TPsgEditBtn::SetText("");
}

ZV_CLASS_IMPL(TPsgUniCustomMemo, TCustomMemo)

void TPsgUniCustomMemo::DeclareProperties(TClassInfo&) {}

TPsgUniCustomMemo::TPsgUniCustomMemo(TComponent* AOwner) : TCustomMemo(AOwner) {
  Font()->SetCharset(255);
  SetWordWrap(false);
  // With both wants off, WMGetDlgCode leaves Tab and Return to the dialog until a form turns them
  // on.
  SetWantReturns(false);
  SetWantTabs(false);
}

void TPsgUniCustomMemo::WMGetDlgCode(TMessage& M) {
  TCustomMemo::WMGetDlgCode(M);
  M.Result |= DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
  // The inherited answer may already hold either flag, so each is set or cleared outright and the
  // two properties alone decide.
  if (WantTabs()) M.Result |= DLGC_WANTTAB;
  else M.Result &= ~DLGC_WANTTAB;
  if (WantReturns()) M.Result |= DLGC_WANTALLKEYS;
  else M.Result &= ~DLGC_WANTALLKEYS;
}

ZV_CLASS_IMPL(TPsgUniMemo, TPsgUniCustomMemo)

void TPsgUniMemo::DeclareProperties(TClassInfo& c) {
  using T = TPsgUniMemo;
  PublishWideText<T>(c);
  PublishEditBorderMenuAndDrag<T>(c);
  c.Integer<T>("MaxLength", &T::MaxLength, &T::SetMaxLength, 0);
  c.Boolean<T>("HideSelection", &T::HideSelection, &T::SetHideSelection, true);
  c.Enum<T>("BiDiMode", BiDiModeEnumInfo(), &T::BiDiMode, &T::SetBiDiMode, bdLeftToRight);
  c.Boolean<T>("ParentBiDiMode", &T::ParentBiDiMode, &T::SetParentBiDiMode, true);
  PublishEvent<T>(c, "OnChange", &T::OnChange);
  PublishEvent<T>(c, "OnContextPopup", &T::OnContextPopup);
}

TPsgUniMemo::TPsgUniMemo(TComponent* AOwner) : TPsgUniCustomMemo(AOwner) {
  SetBounds(0, 0, 200, 100);
  // Calls this class's own setter, which just stores the flag; the field starts as true, so
  // without this line AutoSize would read true.
  SetAutoSize(false);
}
