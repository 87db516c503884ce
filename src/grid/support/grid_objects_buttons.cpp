// The grid's buttons, pop-up button, arrow marker and file picture.
#include <algorithm>

#include "grid/support/grid_objects.h"
#include "grid/support/grid_utilities.h"
#include "grid/support/mini_html.h"
#include "grid/support/publish_helpers.h"
#include "grid/support/visual_styles.h"
#include "platform/gfx/framectl.h"
#include "platform/ui/application/enumnames.h"
#include "platform/ui/controls/imglist.h"

namespace {

constexpr unsigned WM_THEMECHANGED_ = 0x031A;
constexpr unsigned CM_COLORSCHEMECHANGED = 0xB035;  // sent by the toolbars on a scheme change
// Pixels at the right end that belong to the drop-down part. Painting and the hit test in
// MouseDown both use it, so a change moves both.
constexpr int DropDownWidth = 12;

std::unique_ptr<TBitmap> CopyOf(const TBitmap* v) {
  auto b = std::make_unique<TBitmap>();
  // A null source gives an empty bitmap, not a null pointer, so the glyph members can be asked for
  // Empty() without a null test.
  if (v) b->Assign(v);
  return b;
}

}  // namespace

// ---- TFilePicture

ZV_CLASS_IMPL(TFilePicture, TPersistent)

void TFilePicture::DeclareProperties(TClassInfo& c) {
  // The name comes before the sizes: setting it reads the picture's own size, and a Width or
  // Height applied afterwards replaces that.
  c.String<TFilePicture>("Filename", &TFilePicture::Filename, &TFilePicture::SetFilename, std::string());
  c.Integer<TFilePicture>("Width", &TFilePicture::Width, &TFilePicture::SetWidth, 0);
  c.Integer<TFilePicture>("Height", &TFilePicture::Height, &TFilePicture::SetHeight, 0);
}

void TFilePicture::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TFilePicture*>(Source);
  if (!s) {
    TPersistent::Assign(Source);
    return;
  }
  // Copies the fields directly, not through SetFilename, so the file is not opened and a size set
  // by hand is carried over.
  FFilename = s->FFilename;
  FWidth = s->FWidth;
  FHeight = s->FHeight;
}

void TFilePicture::SetFilename(const std::string& v) {
  FFilename = v;
  // Clearing the name keeps the last width and height. The name is stored before the load, so it
  // stays set when loading throws.
  if (v.empty()) return;
  TPicture pic;
  pic.LoadFromFile(v);
  FWidth = pic.Width();
  FHeight = pic.Height();
}

void TFilePicture::Draw(TCanvas* Canvas, const TRect& R) {
  if (FFilename.empty() || !Canvas) return;
  TPicture pic;
  pic.LoadFromFile(FFilename);
  Canvas->StretchDraw(R, pic.Graphic());
}

// ---- TArrowWindow

ZV_CLASS_IMPL_NOPROPS(TArrowWindow, TCustomPanel)

TArrowWindow::TArrowWindow(TComponent* AOwner, int Direction) : TCustomPanel(AOwner), FDirection(Direction) {
  SetVisible(false);
  SetColor(clLime);
  SetBevelOuter(bvNone);
  // An owner that is a window also becomes the parent; with another kind of owner the caller has
  // to set the parent.
  if (auto* parent = dynamic_cast<TWinControl*>(AOwner)) SetParent(parent);
  // The sizes just enclose the shapes from ArrowPoints: the up arrow reaches x 10 and y 9, so 11
  // by 10; the right arrow reaches x 8 and y 10, so 9 by 11. Change both together.
  const bool vertical = Direction < 2;
  SetBounds(0, 0, vertical ? 11 : 9, vertical ? 10 : 11);
}

// Three points form the head and four the shaft. They must stay in order round the outline,
// because the polygon region joins each point to the next and closes the last to the first.
std::vector<TPoint> TArrowWindow::ArrowPoints(int Direction) {
  switch (Direction) {
    case 0: return {{5, 0}, {10, 5}, {7, 5}, {7, 9}, {3, 9}, {3, 5}, {0, 5}};
    case 1: return {{3, 0}, {7, 0}, {7, 4}, {9, 4}, {5, 8}, {1, 4}, {3, 4}};
    case 2: return {{0, 3}, {0, 7}, {4, 7}, {4, 10}, {8, 5}, {4, 0}, {4, 3}};
    // Taken for 3 and also for a direction outside the documented range.
    default: return {{0, 5}, {4, 10}, {4, 7}, {8, 7}, {8, 3}, {4, 3}, {4, 0}};
  }
}

void TArrowWindow::CreateWnd() {
  TCustomPanel::CreateWnd();
  const std::vector<TPoint> pts = ArrowPoints(FDirection);
  // The region needs a window handle, so the base creates the window first. Setting it here also
  // gives a recreated window its shape again. After SetWindowRgn the system owns the region, which
  // is why it is not deleted.
  SetWindowRgn(Handle(), CreatePolygonRgn(pts, WINDING), true);
}

void TArrowWindow::Paint() {
  Canvas()->Brush()->SetColor(Color());
  // Fills the full rectangle; the window region trims it to the arrow.
  Canvas()->FillRect(ClientRect());
}

// ---- TPopupButton

ZV_CLASS_IMPL(TPopupButton, TCustomControl)

void TPopupButton::DeclareProperties(TClassInfo& c) {
  c.String<TPopupButton>("Caption", &TPopupButton::Caption, &TPopupButton::SetCaption, std::string());
  c.Boolean<TPopupButton>("Flat", &TPopupButton::Flat, &TPopupButton::SetFlat, false);
  c.Integer<TPopupButton>("GradFrom", &TPopupButton::GradFrom, &TPopupButton::SetGradFrom, clNone);
  c.Integer<TPopupButton>("GradTo", &TPopupButton::GradTo, &TPopupButton::SetGradTo, clNone);
}

TPopupButton::TPopupButton(TComponent* AOwner) : TCustomControl(AOwner) { SetColor(clBtnFace); }

void TPopupButton::SetCaption(const std::string& v) {
  FCaption = v;
  Invalidate();
}
void TPopupButton::SetFlat(bool v) {
  FFlat = v;
  Invalidate();
}
void TPopupButton::SetGradFrom(TColor v) {
  FGradFrom = v;
  Invalidate();
}
void TPopupButton::SetGradTo(TColor v) {
  FGradTo = v;
  Invalidate();
}

void DrawPopupButtonCaption(TPopupButton* Button, TCanvas* Canvas, const TRect& R);

void TPopupButton::Paint() {
  TCanvas* c = Canvas();
  TRect r = ClientRect();
  c->Brush()->SetColor(Color());
  c->FillRect(r);
  if (!FFlat) {
    // Frame3D shrinks the rectangle it is given, so it works on a copy and r keeps the whole
    // client area.
    TRect f = r;
    Frame3D(c, f, clWhite, clGray, 1);
  }
  // GradFrom alone turns the gradient on; while it is clNone the plain fill above remains.
  if (FGradFrom != clNone) FillGradientRect(c, FGradFrom, FGradTo, false, r, 64);
  // Transparent text and a clear brush keep the caption from painting a box over the background.
  c->SetBkMode(TRANSPARENT);
  c->Brush()->SetStyle(bsClear);
  c->SetFont(Font());
  DrawPopupButtonCaption(this, c, r);
}

// ---- TPlusGridButton

ZV_CLASS_IMPL(TPlusGridButton, TGraphicControl)

void TPlusGridButton::DeclareProperties(TClassInfo& c) {
  using T = TPlusGridButton;
// One word yields the published name, the getter and the setter. The defaults listed must agree
// with the initialisers in the class, since a property equal to its default is normally not stored
// and would come back as the initialiser.
#define ZV_INT(Name, Def) c.Integer<T>(#Name, &T::Name, &T::Set##Name, Def);
#define ZV_BOOL(Name, Def) c.Boolean<T>(#Name, &T::Name, &T::Set##Name, Def);
  ZV_INT(Color, clBtnFace)
  ZV_INT(ColorTo, clNone)
  ZV_INT(ColorHot, 0xCAC7C7)
  ZV_INT(ColorHotTo, clNone)
  ZV_INT(ColorDown, 0xD8D3D2)
  ZV_INT(ColorDownTo, clNone)
  ZV_INT(ColorChecked, 0x808080)
  ZV_INT(ColorCheckedTo, clNone)
  ZV_INT(BorderColor, clNone)
  ZV_INT(BorderHotColor, clNone)
  ZV_INT(BorderDownColor, clNone)
  ZV_BOOL(Flat, true)
  ZV_BOOL(Rounded, false)
  ZV_BOOL(Shaded, true)
  ZV_BOOL(ShowCaption, true)
  ZV_BOOL(Down, false)
  ZV_INT(GroupIndex, 0)
  ZV_BOOL(AllowAllUp, false)
  ZV_INT(Margin, -1)
  ZV_INT(Spacing, 4)
  ZV_BOOL(DropDownButton, false)
  ZV_BOOL(AutoXPStyle, false)
  ZV_BOOL(AutoThemeAdapt, false)
#undef ZV_INT
#undef ZV_BOOL
  const TEnumInfo& styles = EnumNamesOf<TPlusGridButtonStyle>();
  c.Enum<T>(
      "Style", styles, [](T* b) { return static_cast<int64_t>(b->Style()); },
      [](T* b, int64_t v) { b->SetStyle(static_cast<TPlusGridButtonStyle>(v)); }, tasButton);
  const TEnumInfo& layouts = EnumNamesOf<TButtonLayout>();
  c.Enum<T>(
      "Layout", layouts, [](T* b) { return static_cast<int64_t>(b->Layout()); },
      [](T* b, int64_t v) { b->SetLayout(static_cast<TButtonLayout>(v)); }, blGlyphLeft);
  // The setters copy the bitmap, so the caller keeps its own. The shadow glyph is not published
  // because it is built from Glyph.
  c.Object<T, TBitmap>("Glyph", &T::Glyph, [](T* b, TBitmap* v) { b->SetGlyph(v); });
  c.Object<T, TBitmap>("GlyphHot", &T::GlyphHot, [](T* b, TBitmap* v) { b->SetGlyphHot(v); });
  c.Object<T, TBitmap>("GlyphDown", &T::GlyphDown, [](T* b, TBitmap* v) { b->SetGlyphDown(v); });
  c.Object<T, TBitmap>("GlyphDisabled", &T::GlyphDisabled, [](T* b, TBitmap* v) { b->SetGlyphDisabled(v); });
  c.Object<T, TPopupMenu>("DropDownMenu", &T::DropDownMenu, &T::SetDropDownMenu);
  c.Object<T, TBasicAction>("Action", &T::Action, &T::SetAction);
  c.Object<T, TPopupMenu>("PopupMenu", &T::PopupMenu, &T::SetPopupMenu);
  PublishEvent<T>(c, "OnMouseEnter", &T::OnMouseEnter);
  PublishEvent<T>(c, "OnMouseLeave", &T::OnMouseLeave);
  c.Method<T, TNotifyEvent>(
      "OnDropDown", [](T* b) { return static_cast<bool>(b->OnDropDown); },
      [](T* b, TNotifyEvent e) { b->OnDropDown = std::move(e); });
}

TPlusGridButton::TPlusGridButton(TComponent* AOwner)
    : TGraphicControl(AOwner),
      FGlyph(std::make_unique<TBitmap>()),
      FGlyphHot(std::make_unique<TBitmap>()),
      FGlyphDown(std::make_unique<TBitmap>()),
      FGlyphDisabled(std::make_unique<TBitmap>()),
      FGlyphShadow(std::make_unique<TBitmap>()) {
  // Mouse capture keeps the move and release messages coming after the pointer leaves the button,
  // and the press tracking depends on them.
  FControlStyle = {csCaptureMouse, csDoubleClicks};
  FWidth = 22;
  FHeight = 23;
}

TPlusGridButton::~TPlusGridButton() {
  Destroying();
  // The link holds a plain pointer back to the button, so it is dropped while the button is still
  // whole.
  FActionLink.reset();
}

// ---- the action link

TPlusGridButtonActionLink::TPlusGridButtonActionLink(TPlusGridButton* AClient)
    : TActionLink(AClient), FButton(AClient) {}

bool TPlusGridButtonActionLink::IsCaptionLinked() const {
  // The base test stands first because the action is dereferenced after it. Once the button has a
  // caption different from the action's, it no longer counts as linked; the tests below work the
  // same way.
  return TActionLink::IsCaptionLinked() && FButton->Caption() == CustomAction()->Caption();
}
bool TPlusGridButtonActionLink::IsCheckedLinked() const {
  // Checked and Down can follow each other only in a group that allows all up: elsewhere SetDown
  // refuses some changes, and the two would drift apart.
  return TActionLink::IsCheckedLinked() && FButton->GroupIndex() != 0 && FButton->AllowAllUp() &&
         FButton->Down() == CustomAction()->Checked();
}
bool TPlusGridButtonActionLink::IsEnabledLinked() const {
  return TActionLink::IsEnabledLinked() && FButton->Enabled() == CustomAction()->Enabled();
}
bool TPlusGridButtonActionLink::IsHintLinked() const {
  return TActionLink::IsHintLinked() && FButton->Hint() == CustomAction()->Hint();
}
bool TPlusGridButtonActionLink::IsVisibleLinked() const {
  return TActionLink::IsVisibleLinked() && FButton->Visible() == CustomAction()->Visible();
}
bool TPlusGridButtonActionLink::IsGroupIndexLinked() const {
  // No base test stands in front here, so a missing action is ruled out directly before it is
  // dereferenced.
  return CustomAction() && FButton->GroupIndex() == CustomAction()->GroupIndex();
}

// The action holds the new value already: a property was linked when the
// button agreed with the old one.
void TPlusGridButtonActionLink::SetCaption(const std::string& v) {
  if (TActionLink::IsCaptionLinked() && FButton->Caption() != v) FButton->SetCaption(v);
}
void TPlusGridButtonActionLink::SetChecked(bool v) {
  if (TActionLink::IsCheckedLinked() && FButton->GroupIndex() != 0 && FButton->AllowAllUp() && FButton->Down() != v)
    FButton->SetDown(v);
}
void TPlusGridButtonActionLink::SetEnabled(bool v) {
  if (TActionLink::IsEnabledLinked()) FButton->SetEnabled(v);
}
void TPlusGridButtonActionLink::SetGroupIndex(int v) {
  if (CustomAction() && FButton->GroupIndex() != v) FButton->SetGroupIndex(v);
}
void TPlusGridButtonActionLink::SetHint(const std::string& v) {
  if (TActionLink::IsHintLinked()) FButton->SetHint(v);
}
void TPlusGridButtonActionLink::SetVisible(bool v) {
  if (TActionLink::IsVisibleLinked()) FButton->SetVisible(v);
}

void TPlusGridButton::SetAction(TBasicAction* Value) {
  if (!Value) {
    // Only the link goes; the caption, state and other values taken from the action stay as they
    // are.
    FActionLink.reset();
    return;
  }
  // An existing link is kept and pointed at the new action.
  if (!FActionLink) FActionLink = std::make_unique<TPlusGridButtonActionLink>(this);
  FActionLink->SetAction(Value);
  // The handler may capture this because the button owns the link. The sender test ignores reports
  // from anything but the current action.
  FActionLink->OnChange = [this](TObject* Sender) {
    if (FActionLink && Sender == FActionLink->Action()) ActionChange(Sender, false);
  };
  // Takes the action's values at once. During loading only properties still at their defaults are
  // filled, so values stored for the button win.
  ActionChange(Value, ComponentState().Contains(csLoading));
}

void TPlusGridButton::ActionChange(TObject* Sender, bool CheckDefaults) {
  auto* a = dynamic_cast<TCustomAction*>(Sender);
  // An action that is not a TCustomAction has none of these properties to offer, so the button
  // stays unchanged.
  if (!a) return;
  if (!CheckDefaults || Caption().empty()) SetCaption(a->Caption());
  // With CheckDefaults, Enabled being true counts as untouched: a button already disabled stays
  // disabled even if its action is enabled.
  if (!CheckDefaults || Enabled()) SetEnabled(a->Enabled());
  if (!CheckDefaults || Hint().empty()) SetHint(a->Hint());
  if (!CheckDefaults || Visible()) SetVisible(a->Visible());
  // The group first: outside a group a plain button cannot be down.
  if (!CheckDefaults || FGroupIndex == 0) SetGroupIndex(a->GroupIndex());
  if (!CheckDefaults || !FDown) SetDown(a->Checked());
}

void TPlusGridButton::SetShaded(bool v) {
  FShaded = v;
  // During loading the glyph may not have arrived yet, so the shadow is left to Loaded.
  if (v && !ComponentState().Contains(csLoading)) MakeGlyphShadow();
  Invalidate();
}

void TPlusGridButton::SetMargin(int v) {
  if (v < -1) return;
  FMargin = v;
  Invalidate();
}

void TPlusGridButton::SetGlyph(const TBitmap* v) {
  FGlyph = CopyOf(v);
  // A disabled glyph that is already present is kept; only an empty one is derived from the new
  // glyph.
  if (FGlyphDisabled->Empty()) MakeDisabledGlyph();
  if (FShaded) MakeGlyphShadow();
  Invalidate();
}
void TPlusGridButton::SetGlyphHot(const TBitmap* v) {
  FGlyphHot = CopyOf(v);
  Invalidate();
}
void TPlusGridButton::SetGlyphDown(const TBitmap* v) {
  FGlyphDown = CopyOf(v);
  Invalidate();
}
void TPlusGridButton::SetGlyphDisabled(const TBitmap* v) {
  FGlyphDisabled = CopyOf(v);
  Invalidate();
}

void TPlusGridButton::SetDropDownMenu(TPopupMenu* v) {
  FDropDownMenu = v;
  // Asks the menu to announce its destruction. Notification then clears the borrowed pointer,
  // which MouseDown would otherwise use after the menu is gone.
  if (v) v->FreeNotification(this);
}

void TPlusGridButton::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FDropDownMenu) FDropDownMenu = nullptr;
}

void TPlusGridButton::Loaded() {
  TGraphicControl::Loaded();
  if (FShaded) MakeGlyphShadow();
  // Applied after the stored properties are in, so the colours of the scheme replace those saved
  // with the form.
  if (FAutoThemeAdapt) ApplyColorSet(ColorSetForScheme(CurrentThemeColorName()));
}

void TPlusGridButton::SetGroupIndex(int v) {
  if (FGroupIndex == v) return;
  FGroupIndex = v;
  // A button that is down enters its new group as if just pressed, so one already down there goes
  // up. FGroupIndex must be set by now, as the siblings compare it with theirs; for group 0 they
  // do nothing.
  if (FDown && FParent) {
    for (int i = 0; i < FParent->ControlCount(); ++i)
      if (auto* b = dynamic_cast<TPlusGridButton*>(FParent->Controls(i)); b && b != this)
        b->ButtonPressed(FGroupIndex, this);
  }
}

void TPlusGridButton::SetAllowAllUp(bool v) {
  if (FAllowAllUp == v) return;
  // The siblings' fields are written directly, as their setters would each walk the parent's
  // controls again. Group 0 is no group, so there the flag changes for this button alone.
  FAllowAllUp = v;
  if (FParent)
    for (int i = 0; i < FParent->ControlCount(); ++i)
      if (auto* b = dynamic_cast<TPlusGridButton*>(FParent->Controls(i));
          b && b != this && FGroupIndex != 0 && b->FGroupIndex == FGroupIndex)
        b->FAllowAllUp = v;
}

void TPlusGridButton::SetDown(bool v) {
  // A check button takes any value, whatever its group, and does not tell its siblings; Paint
  // derives its state from FDown.
  if (FStyle == tasCheck) {
    FDown = v;
    Invalidate();
    return;
  }
  // A plain button outside a group cannot stay down, so a request for true becomes false and
  // normally ends at the next test.
  if (FGroupIndex == 0) v = false;
  if (v == FDown) return;
  // Where one button must stay down, it cannot be raised from here. It goes up only when another
  // is pressed, since ButtonPressed writes FDown itself and passes this test by.
  if (FDown && !FAllowAllUp) return;
  FDown = v;
  if (v) {
    // Must be tested before FState changes. A call from code finds bsUp and needs the repaint; a
    // call from MouseUp finds bsDown, and that method repaints on its own.
    if (FState == bsUp) Invalidate();
    FState = bsExclusive;
  } else {
    FState = bsUp;
    Invalidate();
  }
  // FDown is already true at this point, which ButtonPressed relies on when it reads the sender.
  if (v && FParent) {
    // CM_BUTTONPRESSED to the group: the buttons that are down go up.
    for (int i = 0; i < FParent->ControlCount(); ++i)
      if (auto* b = dynamic_cast<TPlusGridButton*>(FParent->Controls(i)); b && b != this)
        b->ButtonPressed(FGroupIndex, this);
  }
}

void TPlusGridButton::ButtonPressed(int Group, TPlusGridButton* Sender) {
  if (Group != FGroupIndex || Sender == this || Group == 0) return;
  // Two buttons down in one group is the conflict, and this one yields to the sender. FDown is
  // cleared before the action is told, so if the action reports back, SetDown(false) finds nothing
  // to do.
  if (Sender->FDown && FDown) {
    FDown = false;
    FState = bsUp;
    if (auto* a = FActionLink ? FActionLink->CustomAction() : nullptr) a->SetChecked(false);
    Invalidate();
  }
  // The group shares one setting, so a sibling takes over the sender's even if it was not down.
  FAllowAllUp = Sender->FAllowAllUp;
}

void TPlusGridButton::SetAutoThemeAdapt(bool v) {
  FAutoThemeAdapt = v;
  if (v) ApplyColorSet(ColorSetForScheme(CurrentThemeColorName()));
  Invalidate();
}

int TPlusGridButton::ColorSetForScheme(const std::string& SchemeName) {
  if (SchemeName == "NormalColor") return 2;
  if (SchemeName == "HomeStead") return 3;
  if (SchemeName == "Metallic") return 4;
  // Names are matched exactly, including case; an empty or unknown one gets the first set.
  return 1;
}

void TPlusGridButton::ApplyColorSet(int Set) {
  struct TSet {
    TColor Color, ColorTo, Hot, HotTo, Down, DownTo, Checked, CheckedTo, BorderDown;
  };
  static const TSet sets[4] = {
      {clBtnFace, clNone, 0xEED2C1, clNone, 0xE2B598, clNone, 0xE8E6E1, clNone, 0xC56A31},
      {0xFDEADA, 0xE4AE88, 0xCCF4FF, 0x91D0FF, 0x4E91FE, 0x8ED3FF, 0x8ED3FF, 0x55ADFF, 0},
      {0xCFF0EA, 0x8CC0B1, 0xCCF4FF, 0x91D0FF, 0x4E91FE, 0x8ED3FF, 0x8ED3FF, 0x55ADFF, 0},
      {0xECE2E1, 0xB39698, 0xCCF4FF, 0x91D0FF, 0x4E91FE, 0x8ED3FF, 0x8ED3FF, 0x55ADFF, 0},
  };
  // Set counts from 1, and the clamp keeps the index inside the table: 0 uses the first entry and
  // 9 the last.
  const TSet& s = sets[std::clamp(Set, 1, 4) - 1];
  // Assigns the fields, not the setters, so there is one repaint at the end. Colours, flatness and
  // rounding chosen by hand are replaced.
  FColor = s.Color;
  FColorTo = s.ColorTo;
  FColorHot = s.Hot;
  FColorHotTo = s.HotTo;
  FColorDown = s.Down;
  FColorDownTo = s.DownTo;
  FColorChecked = s.Checked;
  FColorCheckedTo = s.CheckedTo;
  FBorderDownColor = s.BorderDown;
  // Each set holds one border colour, shared by the hot and the down state.
  FBorderHotColor = s.BorderDown;
  FBorderColor = clNone;
  FRounded = false;
  FFlat = true;
  Invalidate();
}

void TPlusGridButton::MakeGlyphShadow() {
  if (FGlyph->Empty()) return;
  const int w = FGlyph->Width(), h = FGlyph->Height();
  auto shadow = std::make_unique<TBitmap>(w, h, pf32bit);
  TCanvas* g = FGlyph->Canvas();
  // The bottom-left pixel gives the transparent colour. The shadow keeps that colour in the same
  // places, so drawing it transparently leaves only the grey silhouette.
  const TColor key = g->Pixels(0, h - 1);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Black where the glyph has content, the transparent colour elsewhere;
      // then black becomes grey.
      const TColor p = g->Pixels(x, y);
      shadow->Canvas()->SetPixels(x, y, p == key ? key : clGray);
    }
  FGlyphShadow = std::move(shadow);
}

void TPlusGridButton::MakeDisabledGlyph() {
  if (FGlyph->Empty()) return;
  const int w = FGlyph->Width(), h = FGlyph->Height();
  auto d = std::make_unique<TBitmap>(w, h, pf32bit);
  TCanvas* g = FGlyph->Canvas();
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const auto p = static_cast<TColorRef>(g->Pixels(x, y));
      // The channel average is halved and raised by 96, which keeps greys between 96 and 223.
      // White gives 255 / 2 = 127, so 223; pure red gives 85 / 2 = 42, so 138; black gives 96.
      const int level = (GetRValue(p) + GetGValue(p) + GetBValue(p)) / 3 / 2 + 96;
      d->Canvas()->SetPixels(x, y, static_cast<TColor>(RGB(level, level, level)));
    }
  FGlyphDisabled = std::move(d);
}

void TPlusGridButton::DrawGradient(TCanvas* C, TColor From, TColor To, TColor Border, const TRect& R) {
  FillGradientRect(C, From, To, false, R, 16);
  if (Border != clNone) {
    // With a solid brush Rectangle would fill over the gradient just drawn.
    C->Brush()->SetStyle(bsClear);
    C->Pen()->SetColor(Border);
    C->Rectangle(R);
  }
}

void TPlusGridButton::Paint() {
  TCanvas* c = Canvas();
  const bool designing = ComponentState().Contains(csDesigning);
  // The state is brought in line with Enabled at paint time: disabling cancels a press, and
  // enabling returns to the down look if the group has the button down. DrawButtonContent reads
  // FState, so this must come first.
  if (!FEnabled) {
    FState = bsDisabled;
    FPressed = false;
  } else if (FState == bsDisabled) {
    FState = (FDown && FGroupIndex != 0) ? bsExclusive : bsUp;
  }
  // Applied last, so a check that is on overrides the state chosen above.
  if (FStyle == tasCheck && FDown) FState = bsDown;
  TRect r = ClientRect();
  // Without an end colour the face is a plain fill, and a clNone pen takes the fill colour so no
  // outline shows. With an end colour it is a gradient, and a clNone pen means no outline.
  auto face = [&](TColor from, TColor to, TColor pen, const TRect& rr) {
    if (to == clNone) {
      c->Brush()->SetStyle(bsSolid);
      c->Brush()->SetColor(from);
      c->Pen()->SetColor(pen == clNone ? from : pen);
      c->Rectangle(rr);
    } else {
      DrawGradient(c, from, to, pen, rr);
    }
  };
  if (FFlat) {
    // Leaves a one-pixel ring round the face. The rounded outline below is drawn one pixel outside
    // r and needs that room.
    if (FBorderDownColor == clNone || FRounded) r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
    if (!FHot || FState == bsDisabled || designing) {
      if (FStyle == tasCheck && FDown) {
        face(FColorChecked, FColorCheckedTo, FBorderDownColor, r);
      } else if (FColorTo == clNone) {
        face(FColor, clNone, clNone, r);
      } else {
        // A rounded button passes no pen, since a square outline would show outside its round
        // corners.
        face(FColor, FColorTo, FRounded ? clNone : (FDown ? FBorderDownColor : FBorderColor), r);
      }
      if (FBorderColor != clNone) {
        c->Brush()->SetStyle(bsClear);
        c->Pen()->SetColor(FBorderColor);
        if (FRounded) c->RoundRect(r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1, 8, 8);
        else c->Rectangle(r);
      }
    } else {
      TColor from = FColorHot, to = FColorHotTo, pen = FBorderHotColor;
      if (FState == bsDown) {
        from = FColorDown;
        to = FColorDownTo;
        pen = FBorderDownColor;
      }
      // The later choice wins. A check that is on has the state bsDown, so without this test it
      // would show the down colours even when nobody is pressing it.
      if (FStyle == tasCheck && FDown && !FPressed) {
        from = FColorChecked;
        to = FColorCheckedTo;
        pen = FBorderDownColor;
      }
      face(from, to, FRounded ? clNone : pen, r);
      const TColor border = FState == bsDown ? FBorderDownColor : FBorderHotColor;
      if (FRounded && border != clNone) {
        c->Brush()->SetStyle(bsClear);
        c->Pen()->SetColor(border);
        c->RoundRect(r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1, 8, 8);
      }
      // The divider before the drop-down part is drawn only in this branch, while a flat button is
      // hot.
      if (FDropDownButton && border != clNone) {
        c->Pen()->SetColor(border);
        c->MoveTo(r.Right - DropDownWidth, r.Top);
        c->LineTo(r.Right - DropDownWidth, r.Bottom);
      }
    }
    r = Rect(r.Left + 1, r.Top + 1, r.Right - 1, r.Bottom - 1);
  } else {
    const bool pressed = FState == bsDown || FState == bsExclusive;
    if (FAutoXPStyle && IsWinXP() && ThemesActive()) {
      // A graphic control has no window of its own, so the theme is opened for the parent's.
      HTHEME t = OpenThemeData(FParent ? FParent->Handle() : 0, u"button");
      TRect tr = r;
      DrawThemeBackground(t, c, 1, pressed ? 3 : (FHot ? 2 : 1), &tr, nullptr);
      CloseThemeData(t);
    } else {
      // DFCS_ADJUSTRECT shrinks r to the inside of the frame, so the content is laid out clear of
      // it.
      DrawFrameControl(c, r, DFC_BUTTON, DFCS_BUTTONPUSH | DFCS_ADJUSTRECT | (pressed ? DFCS_PUSHED : 0));
    }
  }
  TPoint offset{0, 0};
  if (FState == bsDown || FState == bsExclusive) {
    if (FState == bsExclusive && (!FFlat || !FHot)) {
      // One pixel larger on each side; for a flat button this takes back the inset made above, so
      // the checked colours reach the edge of the face.
      const TRect g = Rect(r.Left - 1, r.Top - 1, r.Right + 1, r.Bottom + 1);
      face(FColorChecked, FColorCheckedTo, FDown ? FBorderDownColor : FBorderColor, g);
    }
    // A raised button's content moves down and right with the press. A hot flat one lifts its
    // content up and left instead, away from its shadow.
    if (!FFlat && !designing) offset = {1, 1};
  } else if (FFlat && FHot && FEnabled && FShaded && !FPressed) {
    offset = {-1, -1};
  }
  if (FDropDownButton) {
    const int mid = (r.Top + r.Bottom) / 2;
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(Font()->Color());
    c->Pen()->SetColor(Font()->Color());
    // With r.Right 21 and mid 11 the points are (13,10), (17,10) and (15,12): a small triangle
    // pointing down inside the 12-pixel strip.
    const TPoint tri[3] = {{r.Right - 8, mid - 1}, {r.Right - 4, mid - 1}, {r.Right - 6, mid + 1}};
    c->Polygon(tri, 3);
    // Cut off only after the arrow is placed, so the glyph and caption are laid out in what is
    // left.
    r.Right -= DropDownWidth;
  }
  DrawButtonContent(c, r, offset);
}

void TPlusGridButton::DrawButtonContent(TCanvas* C, TRect R, TPoint Offset) {
  C->SetFont(Font());
  const bool pressed = FState == bsDown || FState == bsExclusive;
  TBitmap* glyph = FGlyph.get();
  // A down glyph is preferred to a hot one, and the disabled glyph, tested last, replaces either.
  // An empty alternative falls back to the normal glyph.
  if (pressed && !FGlyphDown->Empty()) glyph = FGlyphDown.get();
  else if (FHot && !FGlyphHot->Empty() && !ComponentState().Contains(csDesigning)) glyph = FGlyphHot.get();
  if (!FEnabled && !FGlyphDisabled->Empty()) glyph = FGlyphDisabled.get();
  const TSize gs = glyph->Empty() ? TSize{} : TSize{glyph->Width(), glyph->Height()};
  const std::string caption = Text();
  TSize ts{};
  if (!caption.empty()) {
    TRect m = Rect(0, 0, R.Right - R.Left, 0);
    // DT_CALCRECT draws nothing and writes the size into m. The font must be selected before this,
    // or the measure would belong to another one.
    C->DrawText(caption, m, DT_CALCRECT | DT_SINGLELINE);
    ts = {m.Right - m.Left, m.Bottom - m.Top};
  }
  const int w = R.Right - R.Left, h = R.Bottom - R.Top;
  TButtonLayout layout = FLayout;
  TPoint gp, tp;
  const bool horizontal = layout == blGlyphLeft || layout == blGlyphRight;
  if (horizontal) {
    // Centres both items across the layout direction. Adding 1 rounds an odd remainder up: a
    // 16-pixel glyph in a height of 21 starts at (21 - 16 + 1) / 2 = 3.
    gp.Y = (h - gs.cy + 1) / 2;
    tp.Y = (h - ts.cy + 1) / 2;
  } else {
    gp.X = (w - gs.cx + 1) / 2;
    tp.X = (w - ts.cx + 1) / 2;
  }
  int margin = FMargin, spacing = FSpacing;
  // With only a glyph or only a text there is no gap to keep, and an automatic spacing of -1 is
  // switched off too.
  if (gs.cx == 0 || ts.cx == 0) spacing = 0;
  const int room = horizontal ? w : h;
  const int gsz = horizontal ? gs.cx : gs.cy, tsz = horizontal ? ts.cx : ts.cy;
  // The value -1 means automatic. With both automatic, the free room is split in three: room 100,
  // glyph 16 and text 40 leave 44, so margin and spacing are 14 each.
  if (margin == -1 && spacing == -1) {
    margin = spacing = (room - gsz - tsz) / 3;
  } else if (margin == -1) {
    // Centres glyph, gap and text as one block: with spacing 4 the same sizes give (100 - 16 - 4 -
    // 40 + 1) / 2 = 20.
    margin = (room - gsz - spacing - tsz + 1) / 2;
  } else if (spacing == -1) {
    // Centres the text in the room behind the glyph: with margin 5 the spacing is (100 - 5 - 16 -
    // 40) / 2 = 19.
    spacing = (room - margin - gsz - tsz) / 2;
  }
  // Sets only the coordinate along the layout direction, the text always measured from the glyph.
  // With w 100, margin 20 and spacing 4, glyph left gives 20 and text 40; glyph right gives 64 and
  // text 20.
  switch (layout) {
    case blGlyphLeft:
      gp.X = margin;
      tp.X = gp.X + gs.cx + spacing;
      break;
    case blGlyphRight:
      gp.X = w - margin - gs.cx;
      tp.X = gp.X - spacing - ts.cx;
      break;
    case blGlyphTop:
      gp.Y = margin;
      tp.Y = gp.Y + gs.cy + spacing;
      break;
    case blGlyphBottom:
      gp.Y = h - margin - gs.cy;
      tp.Y = gp.Y - spacing - ts.cy;
      break;
  }
  // A glyph without a caption goes to the top left corner of R, whatever the layout and margin
  // say.
  if (caption.empty()) gp = {0, 0};
  gp = {gp.X + R.Left + Offset.X, gp.Y + R.Top + Offset.Y};
  tp = {tp.X + R.Left + Offset.X, tp.Y + R.Top + Offset.Y};
  if (!glyph->Empty()) {
    if (FHot && FShaded && FEnabled && !FPressed && !FGlyphShadow->Empty()) {
      FGlyphShadow->SetTransparent(true);
      // The shadow is drawn first so that the glyph lies over it. With a caption it sits 2 pixels
      // right and down and shows along those edges.
      const TPoint sp = caption.empty() ? gp : TPoint{gp.X + 2, gp.Y + 2};
      C->Draw(sp.X, sp.Y, FGlyphShadow.get());
    }
    // With tmAuto the transparent colour comes from the bitmap itself, so each glyph may have its
    // own background colour.
    glyph->SetTransparentMode(tmAuto);
    glyph->SetTransparent(true);
    C->Draw(gp.X, gp.Y, glyph);
  }
  if (FShowCaption && !caption.empty()) {
    // Takes back the offset of -1 that Paint gives a hot flat button, so only the glyph lifts and
    // the text stands still.
    if (FHot && FShaded && FFlat && !FPressed) tp = {tp.X + 1, tp.Y + 1};
    C->Brush()->SetStyle(bsClear);
    TRect tr = Rect(tp.X, tp.Y, tp.X + ts.cx, tp.Y + ts.cy);
    if (!FEnabled) {
      // Disabled text is drawn twice, a light copy one pixel right and down and then a dark one
      // over it, which makes it look engraved.
      TRect hr = Rect(tr.Left + 1, tr.Top + 1, tr.Right + 1, tr.Bottom + 1);
      C->Font()->SetColor(clBtnHighlight);
      C->DrawText(caption, hr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
      C->Font()->SetColor(clBtnShadow);
    }
    C->DrawText(caption, tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  }
}

void TPlusGridButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseDown(Button, Shift, X, Y);
  if (Button != mbLeft || !FEnabled) return;
  // The drop-down part is dealt with completely here. It returns without setting FPressed, so the
  // release that follows causes no click. On a button 22 wide it starts at x 10.
  if (FDropDownButton && X >= FWidth - DropDownWidth) {
    FState = bsUp;
    FHot = false;
    Invalidate();
    // The event runs before the menu is looked at, so a handler can still fill or assign it.
    if (OnDropDown) OnDropDown(this);
    if (FDropDownMenu) {
      const TPoint p = ClientToScreen({0, FHeight});
      FDropDownMenu->Popup(p.X, p.Y);
    }
    return;
  }
  // A group button that is down keeps its exclusive look during the press, but FPressed is still
  // set so that MouseUp can let it up.
  if (!FDown || FStyle == tasCheck) {
    FState = bsDown;
    Invalidate();
  }
  FPressed = true;
}

void TPlusGridButton::MouseMove(TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseMove(Shift, X, Y);
  if (!FPressed) return;
  // While the button is held, the down look goes when the pointer leaves and returns when it comes
  // back. A button that is already down keeps its look throughout.
  TButtonState s = FDown ? bsExclusive : bsUp;
  if (X >= 0 && X < FWidth && Y >= 0 && Y <= FHeight) s = FDown ? bsExclusive : bsDown;
  if (FStyle == tasCheck && FDown) s = bsDown;
  if (s != FState) {
    FState = s;
    Invalidate();
  }
}

void TPlusGridButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
  TGraphicControl::MouseUp(Button, Shift, X, Y);
  // Only a left press on the main part sets FPressed, so the release after opening the drop-down
  // menu ends here.
  if (!FPressed) return;
  FPressed = false;
  const bool inside = X >= 0 && X < FWidth && Y >= 0 && Y <= FHeight;
  if (FGroupIndex == 0) {
    FState = bsUp;
    FHot = false;
    if (FStyle == tasCheck) {
      FDown = !FDown;
      FState = FDown ? bsDown : bsUp;
    }
    Invalidate();
  } else if (inside) {
    SetDown(!FDown);
    // SetDown may refuse, so the state is read back from FDown: without AllowAllUp, clicking the
    // button that is down leaves it down.
    FState = FDown ? bsExclusive : bsUp;
    Invalidate();
  } else {
    FState = FDown ? bsExclusive : bsUp;
    Invalidate();
  }
  // Runs after the new state is settled, so a click handler reads the new Down value.
  if (inside) Click();
  // Leaving during a press does not clear FHot, so it is worked out again from where the mouse is
  // now.
  FHot = FFlat && IsMouseInside();
}

void TPlusGridButton::Click() {
  // The action's handler is not copied into OnClick: an OnClick set on the
  // button is the button's own and runs instead of the action.
  if (!OnClick && FActionLink && FActionLink->Action() && !ComponentState().Contains(csDesigning)) {
    FActionLink->Execute(this);
    return;
  }
  TGraphicControl::Click();
}

void TPlusGridButton::WMLButtonDblClk(TMessage& M) {
  // A double click counts only on a button that is down.
  if (FDown) TGraphicControl::WMLButtonDblClk(M);
}

void TPlusGridButton::CMMouseEnter(TMessage& M) {
  TGraphicControl::CMMouseEnter(M);
  FMouseInControl = true;
  // If another control holds the mouse capture, as during a drag, the button does not light up
  // when passed over.
  if (FFlat && FEnabled && !FHot && (!GetCaptureControl() || GetCaptureControl() == this)) {
    FHot = true;
    Invalidate();
  }
}

void TPlusGridButton::CMMouseLeave(TMessage& M) {
  TGraphicControl::CMMouseLeave(M);
  FMouseInControl = false;
  // A pressed button stays hot when the pointer leaves; MouseUp settles it afterwards.
  if (FFlat && FEnabled && FHot && !FPressed) {
    FHot = false;
    Invalidate();
  }
}

void TPlusGridButton::CMEnabledChanged(TMessage& M) {
  TGraphicControl::CMEnabledChanged(M);
  // FMouseInControl is tracked even while disabled, so a button enabled under a resting pointer
  // becomes hot without a new enter message.
  FHot = FEnabled && FFlat && FMouseInControl;
  Invalidate();
}

void TPlusGridButton::CMTextChanged(TMessage& M) {
  TGraphicControl::CMTextChanged(M);
  Invalidate();
}

void TPlusGridButton::CMFontChanged(TMessage& M) {
  TGraphicControl::CMFontChanged(M);
  Invalidate();
}

void TPlusGridButton::CMSysColorChange(TMessage& M) {
  TGraphicControl::CMSysColorChange(M);
  Invalidate();
}

void TPlusGridButton::WndProc(TMessage& M) {
  // The new colours are in place before the base class sees the message, which is passed on in
  // every case.
  if ((M.Msg == WM_THEMECHANGED_ || M.Msg == CM_COLORSCHEMECHANGED) && FAutoThemeAdapt)
    ApplyColorSet(ColorSetForScheme(CurrentThemeColorName()));
  TGraphicControl::WndProc(M);
}

void DrawPopupButtonCaption(TPopupButton* Button, TCanvas* Canvas, const TRect& R) {
  const std::string& caption = Button->Caption();
  // Only a closing tag selects the HTML drawing; a caption with opening tags alone is shown as
  // plain text on one line, shortened with an ellipsis if too long.
  if (caption.find("</") == std::string::npos) {
    TRect r = R;
    Canvas->DrawText(caption, r, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS);
    return;
  }
  THTMLDrawOptions o;
  o.Images = Button->Images();
  o.X = o.Y = 2;
  o.FocusLink = -1;
  o.HoverLink = -1;
  o.ShadowOffset = 2;
  o.BlinkOn = false;
  o.WordWrap = false;
  o.URLColor = 0xFF0000;
  o.ShadowColor = 0x808080;
  DrawHTML(Canvas, caption, R, o);
}
