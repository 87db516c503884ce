// The gradient editor: presets, directions and their enabling, the middle
// colour, owner-colour mode, Cancel, the gradient button, the embedded
// form, and the look of the direction gallery (a reviewed picture).
#include <gtest/gtest.h>

#include <memory>

#include "chart/core/golden.h"
#include "chart/editor/attribute_editors/gradient_editor.h"
#include "dialogtest.h"
#include "support/gui/guitest.h"

using dialogtest::Find;

namespace {

// Runs the gradient editor on one gradient held by the fixture and checks both directions of the
// link: controls change the gradient live, and the gradient's state decides what the controls show
// and which are enabled. Most tests go through Run, which shows the editor modally and works its
// controls from inside the modal loop; others open it from a gradient button or embed it in a host
// form. Changes counts the gradient's change notices, so a test that compares counts has to reset
// or note the number first.
class GradientEditorTest : public dialogtest::EditorDialogTest {
protected:
  void SetUp() override {
    EditorDialogTest::SetUp();
    SetCursorPos(5000, 5000);
    // Made visible before the handler is attached, so this change is not counted. Visibility also
    // matters to the tests: outside owner-colour mode an invisible gradient disables the editor's
    // colour controls.
    Gradient.SetVisible(true);
    Gradient.OnChange = [this](TObject*) { ++Changes; };
  }
  // The editor as a dialog on Gradient, shown for Action.
  int Run(std::function<int(TCustomForm*)> Action, bool OwnerColor = false) {
    // The responder has to be in place before ShowModal, which does not return until the dialog
    // closes. Action then runs on the open form, and the value it returns closes the dialog and
    // comes back from Run.
    guitest::TModalResponder modal;
    modal.Do(std::move(Action));
    // The editor has no owner, so the unique_ptr frees it, and only after ShowModal has returned.
    std::unique_ptr<TGrafGradientEditor> editor(CreateGradientEditor(nullptr, &Gradient, OwnerColor, false));
    return editor->ShowModal();
  }
  static void Choose(TCustomForm* f, const char* Combo, int Index) { Find<TComboBox>(f, Combo)->UserSelected(Index); }
  TGrafGradient Gradient;
  int Changes = 0;
};

TEST_F(GradientEditorTest, PresetsAreSortedAndKeepTheirNumbers) {
  Run([&](TCustomForm* f) {
    auto* gallery = Find<TListBox>(f, "Gallery");
    EXPECT_EQ(gallery->Items()->Count(), 17);
    EXPECT_EQ(gallery->Items()->Strings(0), "Ace");
    // Sorting by name moves the presets about, so each row carries its preset number as the item's
    // object: "Ace" stands in row 0 but is preset 3. A row index must not be used as a preset
    // number.
    EXPECT_EQ(reinterpret_cast<intptr_t>(gallery->Items()->Objects(0)), 3);
    const int hot = gallery->Items()->IndexOf("Hot");
    // A middle colour is set first so that the clNone expected below shows that the preset cleared
    // it, and not that there was none to begin with.
    Gradient.SetMidColor(clBlue);
    gallery->SetItemIndex(hot);
    // The handler is called directly because it is the click that applies a preset, while
    // SetItemIndex just selects the row.
    gallery->OnClick(gallery);
    EXPECT_EQ(Gradient.StartColor(), clRed);
    EXPECT_EQ(Gradient.MidColor(), clNone);
    EXPECT_EQ(Gradient.EndColor(), clYellow);
    // The box means "no middle colour", so it is ticked when MidColor is clNone. The Space preset
    // has a middle colour and leaves it unticked.
    EXPECT_TRUE(Find<TCheckBox>(f, "CBMid")->Checked());
    const int space = gallery->Items()->IndexOf("Space");
    gallery->SetItemIndex(space);
    gallery->OnClick(gallery);
    EXPECT_EQ(Gradient.Direction(), gdFromTopLeft);
    EXPECT_EQ(Gradient.MidColor(), TColor(0x800040));
    EXPECT_EQ(Find<TComboBox>(f, "CBDirection")->ItemIndex(), gdFromTopLeft);
    EXPECT_FALSE(Find<TCheckBox>(f, "CBMid")->Checked());
    return mrOk;
  });
}

TEST_F(GradientEditorTest, RadialEnablesTheOffsetsAndNotTheMiddleColour) {
  Run([&](TCustomForm* f) {
    auto enabled = [f](const char* name) { return Find<TControl>(f, name)->Enabled(); };
    EXPECT_TRUE(enabled("CBMid"));
    EXPECT_FALSE(enabled("TrackBar1"));
    Choose(f, "CBDirection", gdRadial);
    EXPECT_EQ(Gradient.Direction(), gdRadial);
    // Radial swaps the two groups: the offset controls come on and the middle colour goes off.
    // Going back to gdTopBottom below reverses both.
    for (const char* c : {"TrackBar1", "TrackBar2", "Label2", "Label3"}) EXPECT_TRUE(enabled(c)) << c;
    for (const char* c : {"CBMid", "BMid"}) EXPECT_FALSE(enabled(c)) << c;
    // The direction gallery follows.
    auto* directions = Find<TChartGalleryPanel>(f, "Directions");
    // Miniatures stand in the order of the direction values, so an index in Charts can be compared
    // with a direction, and ChartAt can be called with one.
    EXPECT_EQ(directions->Charts.IndexOf(directions->SelectedChart), gdRadial);
    Choose(f, "CBDirection", gdTopBottom);
    for (const char* c : {"TrackBar1", "TrackBar2"}) EXPECT_FALSE(enabled(c)) << c;
    for (const char* c : {"CBMid", "BMid"}) EXPECT_TRUE(enabled(c)) << c;
    // A miniature chosen sets the direction and the combo without a change mark.
    directions->SelectChart(directions->ChartAt(gdDiagonalUp));
    EXPECT_EQ(Gradient.Direction(), gdDiagonalUp);
    EXPECT_EQ(Find<TComboBox>(f, "CBDirection")->ItemIndex(), gdDiagonalUp);
    auto* track = Find<TTrackBar>(f, "TrackBar1");
    // Offsets may be negative; the track bar's value reaches the gradient with its sign, and the
    // label shows the same number.
    track->SetPosition(-120);
    EXPECT_EQ(Gradient.RadialX(), -120);
    EXPECT_EQ(Find<TLabel>(f, "LRadialX")->Caption(), "-120");
    return mrOk;
  });
}

TEST_F(GradientEditorTest, UntickingNoMiddleGivesWhite) {
  Run([&](TCustomForm* f) {
    auto* noMiddle = Find<TCheckBox>(f, "CBMid");
    EXPECT_TRUE(noMiddle->Checked());
    // Unticking needs some colour to start from, and white is used. Ticking again drops it and
    // goes back to clNone.
    noMiddle->SetChecked(false);
    EXPECT_EQ(Gradient.MidColor(), clWhite);
    noMiddle->SetChecked(true);
    EXPECT_EQ(Gradient.MidColor(), clNone);
    return mrOk;
  });
}

TEST_F(GradientEditorTest, OwnerColourModeKeepsColoursEnabledAndHidesTheEnd) {
  // An invisible gradient is what tells the two modes apart: owner-colour mode keeps the controls
  // enabled in spite of it, while the ordinary mode in the second run disables them until the
  // Visible box is ticked.
  Gradient.SetVisible(false);
  Run(
      [&](TCustomForm* f) {
        for (const char* c : {"CBDirection", "BStart", "CBMid", "BMid", "Gallery"})
          EXPECT_TRUE(Find<TControl>(f, c)->Enabled()) << c;
        EXPECT_FALSE(Find<TControl>(f, "BEnd")->Visible());
        EXPECT_FALSE(Find<TControl>(f, "BSwap")->Visible());
        return mrOk;
      },
      true);
  // Without it an invisible gradient leaves its colours alone.
  Run([&](TCustomForm* f) {
    for (const char* c : {"CBDirection", "BStart", "BEnd", "BSwap", "Gallery"})
      EXPECT_FALSE(Find<TControl>(f, c)->Enabled()) << c;
    Find<TCheckBox>(f, "CBVisible")->SetChecked(true);
    EXPECT_TRUE(Gradient.Visible());
    EXPECT_TRUE(Find<TControl>(f, "BEnd")->Enabled());
    return mrOk;
  });
}

TEST_F(GradientEditorTest, CancelRestoresTheBalanceAndTellsOnce) {
  Gradient.SetBalance(30);
  // SetBalance has already reached the change handler's gradient, so the count starts afresh here.
  Changes = 0;
  int changesBeforeCancel = -1;
  const int result = Run([&](TCustomForm* f) {
    auto* balance = Find<TScrollBar>(f, "SBBalance");
    EXPECT_EQ(balance->Position(), 30);
    EXPECT_EQ(Find<TLabel>(f, "LabelBalance")->Caption(), "30 %");
    balance->SetPosition(77);
    EXPECT_EQ(Gradient.Balance(), 77);
    EXPECT_EQ(Find<TLabel>(f, "LabelBalance")->Caption(), "77 %");
    // Swapping changes the colours as well as the balance, so Cancel has two kinds of edit to
    // undo. The start colour expected afterwards is white again.
    Find<TButton>(f, "BSwap")->Click();
    changesBeforeCancel = Changes;
    Find<TButton>(f, "BCancel")->Click();
    // Hands back the result that the Cancel click set, so that the responder does not replace it
    // with one of its own.
    return f->ModalResult();
  });
  EXPECT_EQ(result, mrCancel);
  EXPECT_EQ(Gradient.Balance(), 30);
  EXPECT_EQ(Gradient.StartColor(), clWhite);
  // Balance and colours are both put back, yet the owner hears of it once. Restoring property by
  // property with a notice for each would break this.
  EXPECT_EQ(Changes - changesBeforeCancel, 1);
}

TEST_F(GradientEditorTest, ButtonOpensTheEditorAndClicksAfterOk) {
  TForm host(nullptr);
  auto* button = new TButtonGradient(&host);
  button->SetParent(&host);
  button->LinkGradient(&Gradient);
  button->HideEndColor = true;
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  guitest::TModalResponder modal;
  modal.Do([&](TCustomForm* f) {
    EXPECT_FALSE(Find<TControl>(f, "BEnd")->Visible());  // owner-colour mode
    Choose(f, "CBDirection", gdLeftRight);
    return mrOk;
  });
  // Queued as the answer to the second dialog. The first click runs the action above and ends with
  // mrOk, so OnClick fires once; the second ends with mrCancel and the count stays at 1.
  modal.Answer(mrCancel);
  button->Click();
  EXPECT_EQ(Gradient.Direction(), gdLeftRight);
  EXPECT_EQ(clicks, 1);
  button->Click();
  EXPECT_EQ(clicks, 1);
  // The button keeps no pointer to the editor once the dialog has closed.
  EXPECT_EQ(button->Editor(), nullptr);
}

TEST_F(GradientEditorTest, EmbeddedEditorHasNoButtonsAndRebinds) {
  TForm host(nullptr);
  TGrafGradient other;
  other.SetVisible(true);
  other.SetDirection(gdRightLeft);
  auto* editor = new TGrafGradientEditor(&host, &Gradient);
  // A temporary editor without a gradient gives the designed height. The embedded one is shorter
  // by the height of the OK button, whose row it does not show.
  const int designed = TGrafGradientEditor(nullptr).Height();
  EXPECT_FALSE(Find<TControl>(editor, "Panel1")->Visible());
  EXPECT_FALSE(Find<TControl>(editor, "BOk")->Visible());
  EXPECT_EQ(editor->Height(), designed - Find<TControl>(editor, "BOk")->Height());
  editor->BindGradient(&other);
  EXPECT_EQ(editor->TheGradient, &other);
  // Rebinding refills the controls and the preview from the new gradient; gdRightLeft was set on
  // it before for this check.
  EXPECT_EQ(Find<TComboBox>(editor, "CBDirection")->ItemIndex(), gdRightLeft);
  EXPECT_EQ(editor->Preview()->Gradient()->Direction(), gdRightLeft);
  editor->BindGradient(nullptr);  // binds nothing
  EXPECT_EQ(editor->TheGradient, nullptr);
}

TEST_F(GradientEditorTest, EmbeddedEditorFillsItsHostAndSpacesItsPresetPage) {
  TForm host(nullptr);
  host.SetBounds(10, 10, 500, 400);
  auto* sheet = new TPanel(&host);
  sheet->SetBevelOuter(bvNone);
  sheet->SetParent(&host);
  sheet->SetBounds(20, 10, 420, 330);
  auto* editor = new TGrafGradientEditor(&host, &Gradient);
  EXPECT_EQ(editor->Align(), alClient);
  editor->SetParent(sheet);
  editor->Show();
  host.Show();
  // The second size is narrower but taller than the first, so the editor has to follow its host
  // both when shrinking and when growing.
  for (const TSize size : {TSize{420, 330}, TSize{380, 360}}) {
    sheet->SetBounds(20, 10, size.cx, size.cy);
    const TRect client = sheet->ClientRect();
    EXPECT_EQ(editor->Left(), client.Left);
    EXPECT_EQ(editor->Top(), client.Top);
    EXPECT_EQ(editor->Width(), client.Right - client.Left);
    EXPECT_EQ(editor->Height(), client.Bottom - client.Top);
  }
  // The "Default" page: the presets on the left, the preview beside them,
  // both kept off the edges and apart by flat spacer panels.
  auto* pages = Find<TPageControl>(editor, "PageControl1");
  auto* page = Find<TTabSheet>(editor, "TabSheet3");
  pages->SetActivePage(page);
  const struct {
    const char* Name;
    TAlign Align;
  } spacers[] = {{"Panel3", alLeft}, {"Panel4", alTop}, {"Panel5", alBottom}, {"Panel6", alLeft}, {"Panel7", alRight}};
  for (const auto& c : spacers) {
    SCOPED_TRACE(c.Name);
    auto* panel = Find<TPanel>(editor, c.Name);
    EXPECT_EQ(panel->Parent(), page);
    EXPECT_EQ(panel->Align(), c.Align);
    EXPECT_EQ(panel->BevelOuter(), bvNone);
    // A spacer's thickness is its width when it is aligned left or right and its height when
    // aligned top or bottom; the other dimension comes from the page.
    EXPECT_GT(c.Align == alLeft || c.Align == alRight ? panel->Width() : panel->Height(), 0);
  }
  auto* gallery = Find<TControl>(editor, "Gallery");
  TControl* preview = editor->Preview();
  EXPECT_EQ(preview->Parent(), page);
  EXPECT_GT(gallery->Left(), 0);
  EXPECT_GT(gallery->Top(), 0);
  // The preview may start no earlier than the gallery's right edge plus the width of the spacer
  // between them. The strict comparisons below keep it off the right and bottom edges too.
  EXPECT_GE(preview->Left(), gallery->Left() + gallery->Width() + Find<TPanel>(editor, "Panel3")->Width());
  EXPECT_GT(preview->Width(), 0);
  EXPECT_GT(preview->Height(), 0);
  EXPECT_LT(preview->Left() + preview->Width(), page->ClientWidth());
  EXPECT_LT(preview->Top() + preview->Height(), page->ClientHeight());
}

TEST_F(GradientEditorTest, DirectionGalleryLooksAsReviewed) {
  // Three clearly different colours make a wrong order or a missing middle visible in the picture.
  Gradient.SetStartColor(clNavy);
  Gradient.SetMidColor(clWhite);
  Gradient.SetEndColor(clRed);
  Gradient.SetDirection(gdFromCenter);
  Run([&](TCustomForm* f) {
    // The gallery's tab is brought to the front and its miniatures are laid out before the picture
    // is taken, so the image does not depend on an earlier layout.
    Find<TPageControl>(f, "PageControl1")->SetActivePage(Find<TTabSheet>(f, "TabSheet4"));
    auto* directions = Find<TChartGalleryPanel>(f, "Directions");
    directions->LayoutCharts();
    TBitmap picture;
    EXPECT_TRUE(guitest::ControlPicture(directions, picture));
    ExpectMatchesGoldenIn("tests/chart/editor/golden", picture, "gradient_directions.png");
    return mrOk;
  });
}

}  // namespace
