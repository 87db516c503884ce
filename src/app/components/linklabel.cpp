// The link label: builds the target from the link type and hyperlink and opens web and mail links on click.
#include "app/components/linklabel.h"

#include "platform/dialogs.h"
#include "platform/rtl/casterror.h"
#include "platform/rtl/enumtable.h"
#include "platform/rtl/strutils.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/shell.h"

ZV_CLASS_IMPL(TLinkLabel, TLabel)

namespace {

const char* const kAlertText =
    "You are about to open an application.  Doing so might overwrite recoverable files.\n"
    "We advise using another computer.  Press OK to continue or Cancel to stop.";

TCustomForm* OwnerForm(TComponent* owner) {
  auto* form = dynamic_cast<TCustomForm*>(owner);
  if (!form) throw EInvalidCast("Invalid class typecast");
  return form;
}

const TEnumInfo& LinkTypeInfo() { return EnumNamesOf<tLinkType>(); }

}  // namespace

void TLinkLabel::DeclareProperties(TClassInfo& c) {
  c.Enum<TLinkLabel>("LinkType", LinkTypeInfo(), &TLinkLabel::LinkType, &TLinkLabel::SetLinkType, lthttp);
  c.String<TLinkLabel>("HyperLink", &TLinkLabel::HyperLink, &TLinkLabel::SetHyperLink, std::string());
  c.Boolean<TLinkLabel>("Alert", &TLinkLabel::Alert, &TLinkLabel::SetAlert, true);
}

std::string LinkPrefix(tLinkType Type) {
  static constexpr const char* prefixes[] = {"file://", "ftp://", "gopher://", "http://", "https://",
                                             "mailto:", "news:",  "telnet:",   "wais:",   ""};
  static_assert(FollowsEnum<tLinkType>(prefixes), "a prefix for each link type, in their order");
  const int i = static_cast<int>(Type);
  return i >= 0 && i <= static_cast<int>(ltNone) ? prefixes[i] : "";
}

bool LinkOpensOnDesktop(const std::string& Target) {
  const std::string t = LowerCase(Target);
  for (const char* scheme : {"http://", "https://", "mailto:"}) {
    const std::string s = scheme;
    if (t.size() > s.size() && t.compare(0, s.size(), s) == 0) return true;
  }
  return false;
}

TLinkLabel::TLinkLabel(TComponent* AOwner) : TLabel(OwnerForm(AOwner)) {
  SetParent(OwnerForm(AOwner));
  Font()->SetStyle({fsUnderline});
  Font()->SetColor(clBlue);
  SetCursor(crHandPoint);
  SetText("");
}

void TLinkLabel::SetHyperLink(const std::string& v) {
  FHyperLink = v;
  if (Text().empty()) SetText(v);
}

bool TLinkLabel::OpenLink() {
  const std::string target = Target();
  // Only a web page or a mail is opened; a file, a program or another
  // scheme could run something on this machine.
  if (!LinkOpensOnDesktop(target)) {
    ShowMessage("Only web and mail links are opened: " + target);
    return false;
  }
  if (FAlert && MessageDlg(kAlertText, mtConfirmation, {mbOK, mbCancel}) != mrOk) return false;
  TWinControl* parent = Parent();
  const HWND owner = parent && parent->HandleAllocated() ? parent->Handle() : 0;
  // The shell answers an error code up to 32, and a handle above it when the link was handed on.
  if (ShellExecute(owner, "open", target, "", "", SW_SHOWNORMAL) > 32) return true;
  ShowMessage("The link could not be opened: " + target);
  return false;
}

void TLinkLabel::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TLabel::MouseDown(Button, Shift, X, Y);
  if (Button == mbLeft) OpenLink();
}
