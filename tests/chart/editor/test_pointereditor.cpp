// The series pointer editor as a series editor page and as a modal window:
// what it loads, the enabling rules, the colour boxes, closing the modal
// window, and the style list drawn through its owner-drawn combo.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "chart/core/golden.h"
#include "chart/editor/series_editors/pointer_editor.h"
#include "chart/series/line_series.h"
#include "dialogtest.h"
#include "support/gui/guitest.h"

using dialogtest::Find;

namespace {

// Runs the pointer editor both as a page, opened through Page, and as the modal window of
// RunPointerEditor. Most checks use the pointer of a three-point line series in a flat chart.
// Controls are changed as a user would change them, and the result is read from the pointer right
// away, because the editor works on the pointer itself and has no separate apply step. That is
// also why closing the modal window, in whatever way, undoes nothing.
class PointerEditorTest : public editorhost::TEditorHostTest {
protected:
  PointerEditorTest()
      : TEditorHostTest(
            {.Form = {40, 40, 640, 420}, .Chart = {0, 0, 300, 200}, .Sheet = {310, 0, 320, 260}, .View3D = false}) {}
  void SetUp() override {
    TEditorHostTest::SetUp();
    Line = Add<TLineSeries>("Line1");
    for (double y : {1.0, 3.0, 2.0}) Line->AddSingleValue(y);
  }
  // The editor as the series page embeds a "Pointer" tab.
  TSeriesPointerEditor* Page(TObject* Element) { return Open<TSeriesPointerEditor>(Element); }

  TLineSeries* Line = nullptr;
};

TEST_F(PointerEditorTest, PageLoadsTheSeriesPointerAndEditsItInPlace) {
  TSeriesPointer* p = Line->Pointer();
  p->SetStyle(psTriangle);
  // The two sizes differ so that a mix-up of horizontal and vertical would show.
  p->SetHorizSize(6);
  p->SetVertSize(3);
  Line->SetColorEachPoint(true);
  TSeriesPointerEditor* page = Page(Line);
  // Compares addresses: the page must hold the series' own pointer, not a copy.
  EXPECT_EQ(page->Pointer(), p);
  EXPECT_EQ(Find<TComboBox>(page, "CBStyle")->ItemIndex(), psTriangle);
  EXPECT_EQ(Find<TUpDown>(page, "UDPointHorizSize")->Position(), 6);
  EXPECT_EQ(Find<TUpDown>(page, "UDPointVertSize")->Position(), 3);
  auto* colorEach = Find<TCheckBox>(page, "CBColorEach");
  EXPECT_TRUE(colorEach->Visible());
  EXPECT_TRUE(colorEach->Checked());

  Find<TComboBox>(page, "CBStyle")->UserSelected(psDiamond);
  Find<TEdit>(page, "SEPointHorizSize")->SetText("9");
  Find<TEdit>(page, "SEPointVertSize")->SetText("8");
  colorEach->SetChecked(false);
  EXPECT_EQ(p->Style(), psDiamond);
  EXPECT_EQ(p->HorizSize(), 9);
  EXPECT_EQ(p->VertSize(), 8);
  EXPECT_FALSE(Line->ColorEachPoint());

  // Hiding the pointer disables what edits its look.
  Find<TCheckBox>(page, "CBDrawPoint")->SetChecked(false);
  EXPECT_FALSE(p->Visible());
  // The controls are looked up by these strings, so the spelling has to match the component names
  // exactly, odd ones included. TControl serves as the common type because the list mixes combos,
  // edits, buttons and check boxes.
  for (const char* name : {"CBStyle", "SEPointHorizSize", "UDPointVertSize", "BPointFillColor", "BPoinPenCol",
                           "CBDefBrushColor", "CBInflate", "CB3dPoint", "CBPoDark"})
    EXPECT_FALSE(Find<TControl>(page, name)->Enabled()) << name;
}

TEST_F(PointerEditorTest, ThreeDBoxesFollowTheChartAndTheStyle) {
  struct Case {
    bool View3D;
    TSeriesPointerStyle Style;
    // The expected state of both boxes, "3D" and "Dark 3D".
    bool Enabled;
  };
  // The boxes are enabled only when the chart is in 3D and the style is the rectangle or one of
  // the two triangles. Circle and star keep them disabled even in 3D.
  const Case cases[] = {
      {false, psRectangle, false}, {false, psTriangle, false},   {false, psCircle, false}, {true, psRectangle, true},
      {true, psTriangle, true},    {true, psDownTriangle, true}, {true, psCircle, false},  {true, psStar, false},
  };
  TSeriesPointerEditor* page = Page(Line);
  auto* box3D = Find<TCheckBox>(page, "CB3dPoint");
  auto* dark = Find<TCheckBox>(page, "CBPoDark");
  // Ticked before the loop because the dark box depends on it as well; unticked, the rows that
  // expect an enabled dark box would fail.
  box3D->SetChecked(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.View3D ? "3D " : "2D ") + std::to_string(c.Style));
    Chart->SetView3D(c.View3D);
    // Picked after the view has changed, so both values of the row are in place when the boxes are
    // checked.
    Find<TComboBox>(page, "CBStyle")->UserSelected(c.Style);
    EXPECT_EQ(box3D->Enabled(), c.Enabled);
    EXPECT_EQ(dark->Enabled(), c.Enabled);
  }
  // "Dark 3D" needs the 3D box ticked.
  box3D->SetChecked(false);
  EXPECT_FALSE(Line->Pointer()->Draw3D());
  EXPECT_FALSE(dark->Enabled());
}

TEST_F(PointerEditorTest, PointerTagHidesColourEachAndFixedSizesHideTheSizeControls) {
  // A pointer with no series behind it. Colouring each point is a setting of the series, so there
  // is nothing for that box to edit.
  TSeriesPointer pointer(nullptr);
  // Set before the page opens, since the size controls are checked right after loading.
  pointer.AllowChangeSize = false;
  TSeriesPointerEditor* page = Page(&pointer);
  EXPECT_EQ(page->Pointer(), &pointer);
  EXPECT_FALSE(Find<TControl>(page, "CBColorEach")->Visible());
  for (const char* name :
       {"Label1", "SEPointHorizSize", "UDPointHorizSize", "Label2", "SEPointVertSize", "UDPointVertSize"})
    EXPECT_FALSE(Find<TControl>(page, name)->Visible()) << name;
}

TEST_F(PointerEditorTest, DefaultColourBoxFollowsBrushAndBorder) {
  TSeriesPointer* p = Line->Pointer();
  p->Brush()->SetColor(clDefault);
  p->Pen()->SetColor(clDefault);
  TSeriesPointerEditor* page = Page(Line);
  auto* box = Find<TCheckBox>(page, "CBDefBrushColor");
  EXPECT_TRUE(box->Checked());
  // Unticking gives the border a colour of its own; the brush stays default.
  box->SetChecked(false);
  EXPECT_EQ(p->Pen()->Color(), clBlack);
  EXPECT_EQ(p->Brush()->Color(), clDefault);
  // Gives the brush a colour of its own too, so that ticking the box has to bring back both: the
  // brush from red and the border from black.
  p->Brush()->SetColor(clRed);
  box->SetChecked(true);
  EXPECT_EQ(p->Brush()->Color(), clDefault);
  EXPECT_EQ(p->Pen()->Color(), clDefault);
}

TEST_F(PointerEditorTest, ModalWindowKeepsTheEditsHoweverItIsClosed) {
  TSeriesPointer* p = Line->Pointer();
  // Shared by the three ways of closing. It checks the layout of the modal window, then moves the
  // style, both sizes and both colours away from the values the loop has set.
  auto change = [&](TCustomForm* f) {
    EXPECT_EQ(f->Caption(), "Pointer");
    EXPECT_TRUE(Find<TControl>(f, "PanelBottom")->Visible());
    EXPECT_FALSE(Find<TControl>(f, "CBInflate")->Visible());
    EXPECT_FALSE(Find<TControl>(f, "CBColorEach")->Visible());
    Find<TComboBox>(f, "CBStyle")->UserSelected(psStar);
    Find<TEdit>(f, "SEPointHorizSize")->SetText("11");
    Find<TEdit>(f, "SEPointVertSize")->SetText("12");
    Find<TCheckBox>(f, "CBDefBrushColor")->SetChecked(true);
    EXPECT_EQ(p->Style(), psStar);  // live while the window is open
    EXPECT_EQ(p->Brush()->Color(), clDefault);
  };
  // The window has no Cancel: its close box and Escape end it as "Close" does.
  const struct {
    const char* Way;
    std::function<int(TCustomForm*)> Close;
  } ways[] = {
      {"Close button",
       [](TCustomForm* f) {
         Find<TButton>(f, "Button1")->Click();
         return f->ModalResult();
       }},
      {"close box",
       [](TCustomForm* f) {
         f->Close();
         // mrNone would not be a result to end the modal run with, so it is passed on as mrCancel.
         return f->ModalResult() == mrNone ? static_cast<int>(mrCancel) : f->ModalResult();
       }},
      {"Escape", [](TCustomForm*) { return static_cast<int>(mrCancel); }},
  };
  for (const auto& way : ways) {
    SCOPED_TRACE(way.Way);
    // Starting values are set again in each pass. The pass before left its edits in the pointer,
    // and without this the later passes would succeed even if nothing had been edited.
    p->SetStyle(psRectangle);
    p->SetHorizSize(4);
    p->SetVertSize(5);
    p->Brush()->SetColor(clGreen);
    p->Pen()->SetColor(clNavy);
    guitest::TModalResponder modal;
    modal.Do([&](TCustomForm* f) {
      change(f);
      return way.Close(f);
    });
    // True is expected after mrCancel as well, since cancelling does not discard the edits.
    EXPECT_TRUE(RunPointerEditor(Host.get(), p));
    EXPECT_EQ(modal.Count(), 1);
    EXPECT_EQ(p->Style(), psStar);
    EXPECT_EQ(p->HorizSize(), 11);
    EXPECT_EQ(p->VertSize(), 12);
    EXPECT_EQ(p->Brush()->Color(), clDefault);
    // Only the default colour box was ticked, yet it must have replaced navy here as well as the
    // green of the brush.
    EXPECT_EQ(p->Pen()->Color(), clDefault);
  }
}

TEST_F(PointerEditorTest, StyleListIsDrawnWithEachShape) {
  TSeriesPointer* p = Line->Pointer();
  p->Brush()->SetColor(clRed);
  // Without a border the line-only shapes still show, in the pointer colour.
  p->Pen()->SetVisible(false);
  TSeriesPointerEditor* page = Page(Line);
  auto* combo = Find<TComboBox>(page, "CBStyle");
  // With no item selected, no row of the list stands out as the current one in the picture.
  combo->SetItemIndex(-1);
  combo->SetDroppedDown(true);
  // Gives the dropped list the chance to open and paint before its picture is taken.
  guitest::ProcessEvents();
  TBitmap list;
  ASSERT_TRUE(guitest::DroppedListPicture(combo, list));
  // Twelve styles in rows of 16 pixels make 192. A style added or a row height changed shows up
  // here as a plain number, beside the mismatch of the golden picture.
  EXPECT_EQ(list.Height(), 12 * 16);
  ExpectMatchesGoldenIn("tests/chart/editor/golden", list, "pointer_styles.png");
  combo->SetDroppedDown(false);
}

}  // namespace
