// The string grid as data: creation and its defaults, the settings objects,
// the published properties, typed cell access, selections and headers.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "grid/plusgrid.h"
#include "grid/plusgrid_sort.h"
#include "grid/support/grid_utilities.h"
#include "platform/rtl/casterror.h"
#include "platform/rtl/formatsettings.h"
#include "platform/ui/application/forms.h"
#include "support/gui/guitest.h"
#include "support/testlocale.h"

namespace {

// Number of TCountedGraphic objects alive. It is global, so a test that uses it sets it to zero
// first.
int gLive = 0;
// Counts itself in on construction and out on destruction, which lets a test see whether the grid
// frees the graphics it was given.
struct TCountedGraphic : TCellGraphic {
  TCountedGraphic() { ++gLive; }
  ~TCountedGraphic() override { --gLive; }
};

std::unique_ptr<TPlusStringGrid> PlusgridNewGrid(int cols = 5, int rows = 10) {
  auto g = std::make_unique<TPlusStringGrid>(nullptr);
  g->SetColCount(cols);
  g->SetRowCount(rows);
  return g;
}

// Runs fn and returns the message of the grid error it raises. If nothing is raised, the fixed
// text makes the caller's comparison fail visibly. Exceptions of other types pass through.
std::string ErrorText(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const EPlusGridError& e) {
    return e.what();
  }
  return "(no error)";
}

TEST(PlusGridCreation, NewGridHasItsDefaults) {
  TPlusStringGrid g(nullptr);
  struct Case {
    const char* prop;
    const char* value;
  };
  // Values are compared as the text GetPropValue produces: enumerations and most colours by name,
  // booleans as True or False, the selection colour as a decimal number.
  const Case cases[] = {
      {"FixedCols", "1"},
      {"FixedRows", "1"},
      {"ColCount", "5"},
      {"RowCount", "10"},
      {"DefaultRowHeight", "21"},
      {"FixedRowHeight", "21"},
      {"FloatFormat", "%.2f"},
      {"Look", "glXP"},
      {"Version", "3.5.1.1"},
      {"SelectionColor", "15387318"},
      {"SelectionColorTo", "clNone"},
      {"ActiveCellColor", "clGray"},
      {"EnableHTML", "True"},
      {"ShowSelection", "True"},
      {"EnhRowColMove", "True"},
      {"ScrollBars", "ssBoth"},
      {"DefaultEditor", "edNormal"},
      {"URLColor", "clBlue"},
      {"VAlignment", "vtaTop"},
      {"IntelliZoom", "True"},
      {"FilterActive", "False"},
  };
  for (const Case& c : cases) EXPECT_EQ(GetPropValue(&g, c.prop), c.value) << c.prop;
  EXPECT_EQ(g.Width(), 400);
  EXPECT_EQ(g.Height(), 250);
  EXPECT_EQ(g.FixedFont()->Name(), "Tahoma");
  EXPECT_TRUE(g.FixedFont()->Style().Contains(fsBold));
  EXPECT_TRUE(g.ActiveCellFont()->Style().Contains(fsBold));
  EXPECT_EQ(g.CheckTrue(), "Y");
  EXPECT_EQ(g.CheckFalse(), "N");
  EXPECT_EQ(g.PasswordChar(), '*');
  EXPECT_EQ(g.GetVersionNr(), 0x03050101);
  EXPECT_EQ(g.MaxRowCountSet(), 10);
  EXPECT_EQ(g.DisplRowCount(), 10);
}

TEST(PlusGridCreation, ArrowWindowsOnlyAtRunTimeAndClassRegistered) {
  TPlusStringGrid run(nullptr);
  for (int d = 0; d < 4; ++d) {
    ASSERT_NE(run.ArrowWindow(d), nullptr);
    EXPECT_FALSE(run.ArrowWindow(d)->Visible());
  }
  TForm designer(nullptr);
  // The flag has to be set before the grid is constructed, because the grid decides about its
  // arrow windows while it is being created and learns of the designer through its owner.
  designer.SetDesigning(true);
  auto* designed = new TPlusStringGrid(&designer);
  EXPECT_EQ(designed->ArrowWindow(0), nullptr);
  // The remaining setup still takes place in the designer; only the arrow windows are left out.
  EXPECT_EQ(designed->ActiveCellFont()->Name(), "Tahoma");
  EXPECT_NE(FindClass("TPlusStringGrid"), nullptr);
  EXPECT_NE(GridEditDoneMessage(), 0u);
}

TEST(PlusGridCreation, WritingVersionChangesNothing) {
  TPlusStringGrid g(nullptr);
  // The write is accepted without an error, but the value is dropped.
  SetPropValue(&g, "Version", "9.9.9.9");
  EXPECT_EQ(g.Version(), "3.5.1.1");
  EXPECT_EQ(g.GetVersionString(), "3.5.1.1 Apr, 2007") << "the number, then the release date";
  EXPECT_FALSE(IsDefaultPropertyValue(&g, *GetPropInfo(&g, "Version"))) << "Version has no default and is written";
}

TEST(PlusGridCreation, PropertiesSetAsAFormResourceDoes) {
  TPlusStringGrid g(nullptr);
  // Each value arrives as text under its published name, and the settings objects are reached
  // through the grid's own instances.
  SetPropValue(&g, "ColCount", "3");
  SetPropValue(&g, "RowCount", "4");
  SetPropValue(g.Navigation(), "AllowInsertRow", "True");
  SetPropValue(g.MouseActions(), "RowSelect", "True");
  SetPropValue(g.PrintSettings(), "DateFormat", "yyyy-mm-dd");
  SetPropValue(g.CellNode(), "NodeType", "cnFlat");
  EXPECT_EQ(g.ColCount(), 3);
  EXPECT_EQ(g.RowCount(), 4);
  EXPECT_TRUE(g.Navigation()->AllowInsertRow());
  EXPECT_TRUE(g.MouseActions()->RowSelect());
  EXPECT_EQ(g.PrintSettings()->DateFormat(), "yyyy-mm-dd");
  EXPECT_EQ(g.CellNode()->NodeType(), cnFlat);
  // Reading the object property gives the grid's own instance, not a copy.
  EXPECT_EQ(GetObjectProp(&g, "Navigation"), g.Navigation());
  // Untouched settings keep their defaults and are not written.
  EXPECT_TRUE(IsDefaultPropertyValue(&g, *GetPropInfo(&g, "FixedRows")));
  // Three columns differ from the default of five, so this property is one to write.
  EXPECT_FALSE(IsDefaultPropertyValue(&g, *GetPropInfo(&g, "ColCount")));
}

TEST(PlusGridCreation, EventsBindThroughTheirNames) {
  TPlusStringGrid g(nullptr);
  int fired = 0;
  const TPropInfo* p = GetPropInfo(&g, "OnRowUpdate");
  ASSERT_NE(p, nullptr);
  // The handler travels in a std::any, which gives back only the exact type it holds. The lambda
  // is therefore wrapped in TRowChangedEvent first; a bare lambda would be a different type.
  p->SetMethod(&g, std::any(TRowChangedEvent([&](TObject*, int, int) { ++fired; })));
  g.SetCurrentRow(3);
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(p->HasMethod(&g));
  for (const char* name : {"OnGetCellColor", "OnCustomCellDraw", "OnOleDropFile", "OnGetEditWideText", "OnPrintStart",
                           "OnCanEditCell", "OnCellsChanged", "OnFilterProgress", "OnSaveCell", "OnLoadCell",
                           "OnRowDisjunctSelect", "OnClipboardBeforePasteCell"})
    EXPECT_TRUE(IsPublishedProp(&g, name)) << name;
}

TEST(PlusGridCreation, FixedRowsAndColsAlways) {
  auto g = PlusgridNewGrid();
  // Zero is accepted as long as the "always" flags are off. Setting the flags then brings back one
  // fixed row and one fixed column without another call.
  g->SetFixedRows(0);
  g->SetFixedCols(0);
  EXPECT_EQ(g->FixedRows(), 0);
  g->SetFixedRowAlways(true);
  g->SetFixedColAlways(true);
  EXPECT_EQ(g->FixedRows(), 1);
  EXPECT_EQ(g->FixedCols(), 1);
}

TEST(PlusGridCreation, LoadedTakesOverTheFormSettings) {
  TPlusStringGrid g(nullptr);
  SetPropValue(&g, "ColCount", "3");
  SetPropValue(&g, "RowCount", "7");
  SetPropValue(&g, "DefaultRowHeight", "18");
  g.ColumnHeaders()->Add("A");
  TGridOptions o = g.Options();
  // The option is set the way a stored form could carry it. Loaded moves it out of Options and
  // into Navigation's AlwaysEdit.
  o.Include(goAlwaysShowEditor);
  g.SetOptions(o);
  // No form resource is read here, so the test calls Loaded itself, after all properties are set.
  // Loaded takes the row height 18 and the row count 7 as the grid's original values.
  g.Loaded();
  EXPECT_TRUE(g.WasLoaded());
  EXPECT_FALSE(g.Options().Contains(goAlwaysShowEditor));
  EXPECT_TRUE(g.Navigation()->AlwaysEdit());
  EXPECT_EQ(g.OrgDefaultRowHeight(), 18);
  EXPECT_EQ(g.MaxRowCountSet(), 7);
  EXPECT_EQ(g.AlwaysFixedRows(), 1);
  EXPECT_EQ(g.FixedCols(), 1);
  EXPECT_EQ(g.Cells(0, 0), "A");
  EXPECT_EQ(g.FloatFormat(), "%.2f");
  EXPECT_EQ(g.Look(), glXP);
}

TEST(PlusGridCreation, FixedColWidthEqualToDefaultLeavesFixedColumns) {
  auto g = PlusgridNewGrid();
  g->SetColWidths(0, 30);
  // A width equal to the default column width is not applied, so column 0 keeps its 30. The 50
  // below differs from the default and is applied.
  g->SetFixedColWidth(g->DefaultColWidth());
  EXPECT_EQ(g->ColWidths(0), 30);
  g->SetFixedColWidth(50);
  EXPECT_EQ(g->ColWidths(0), 50);
  EXPECT_EQ(g->FixedColWidth(), 50);
}

TEST(PlusGridCreation, GrownAndShrunkGridLeaksNoRecord) {
  gLive = 0;
  {
    auto g = PlusgridNewGrid(3, 100);
    // The grid takes over each graphic; the test never deletes one.
    for (int r = 0; r < 100; ++r) g->SetCellGraphic(1, r, new TCountedGraphic);
    g->GetCellProperties(2, 99)->SetBrushColor(clRed);
    EXPECT_EQ(gLive, 100);
    // Rows 5 to 99 go, and their 95 graphics must be freed at once, not only when the grid is
    // destroyed. Row 99 also carries a properties object.
    g->SetRowCount(5);
    EXPECT_EQ(gLive, 5);
    g->HideRows(2, 3);
    EXPECT_EQ(gLive, 5) << "hidden rows keep their records";
  }
  // The grid was destroyed at the end of the block, together with the rows that were still hidden.
  EXPECT_EQ(gLive, 0);
}

TEST(PlusGridCreation, AssignCopiesFromAnotherGridOnly) {
  auto a = PlusgridNewGrid(3, 4);
  a->SetCells(1, 1, "x");
  a->GetCellProperties(1, 1)->SetBrushColor(clRed);
  // The merge covers columns 1 and 2 of rows 2 and 3, which is why cell (2, 3) is checked in the
  // copy.
  a->MergeCells({1, 2}, 2, 2);
  a->Navigation()->SetAdvanceOnEnter(true);
  a->SetActiveCellColor(clYellow);
  a->Grouping()->SetMergeHeader(true);
  a->SearchFooter()->SetShowClose(false);
  a->Bands()->SetPrimaryColor(clAqua);
  a->Sorting().SortSettings()->SetShow(true);
  // The target starts as 5 by 10, so a result of 3 by 4 can only come from the source.
  auto b = PlusgridNewGrid();
  b->Assign(a.get());
  EXPECT_TRUE(b->Grouping()->MergeHeader());
  EXPECT_FALSE(b->SearchFooter()->ShowClose());
  EXPECT_EQ(b->Bands()->PrimaryColor(), clAqua);
  EXPECT_TRUE(b->Sorting().SortSettings()->Show());
  EXPECT_EQ(b->ColCount(), 3);
  EXPECT_EQ(b->RowCount(), 4);
  EXPECT_EQ(b->Cells(1, 1), "x");
  EXPECT_EQ(b->GetCellProperties(1, 1)->BrushColor(), clRed);
  EXPECT_TRUE(b->IsMergedCell(2, 3));
  EXPECT_TRUE(b->Navigation()->AdvanceOnEnter());
  EXPECT_EQ(b->ActiveCellColor(), clYellow);

  // A source that is not a grid is ignored without an exception, and the earlier copy stays in
  // place. TPrintSettings differs: it raises.
  TNavigation notAGrid;
  b->Assign(&notAGrid);
  EXPECT_EQ(b->ColCount(), 3);
  EXPECT_EQ(b->Cells(1, 1), "x");
}

TEST(PlusGridCreation, ReferencedComponentsAreForgottenWhenFreed) {
  auto g = PlusgridNewGrid();
  auto* pc = new TPictureContainer(nullptr);
  auto* il = new TImageList(nullptr);
  g->SetPictureContainer(pc);
  g->SetGridImages(il);
  EXPECT_EQ(GetObjectProp(g.get(), "PictureContainer"), pc);
  // The test owns both components and frees them while the grid still refers to them. The grid has
  // to clear its pointers by itself, or the getters would return dead objects.
  delete pc;
  delete il;
  EXPECT_EQ(g->PictureContainer(), nullptr);
  EXPECT_EQ(g->GridImages(), nullptr);
}

TEST(PlusGridCreation, GridFollowsItsFormAndLeavesItsOnResizeAlone) {
  auto* form = new TForm(nullptr);
  form->SetBounds(0, 0, 600, 400);
  int formResizes = 0;
  // The handler is in place before the grid begins to follow the form, so it shows whether the
  // grid leaves it working.
  form->OnResize = [&](TObject*) { ++formResizes; };
  auto* g = new TPlusStringGrid(form);
  g->SetParent(form);
  g->SetBounds(10, 10, 300, 200);
  g->SetSizeWithForm(true);
  // The form grows by 50 and loses 20 in height. The grid changes by the same amounts: 300 to 350
  // and 200 to 180.
  form->SetBounds(0, 0, 650, 380);
  EXPECT_GE(formResizes, 1);
  EXPECT_EQ(g->Width(), 350);
  EXPECT_EQ(g->Height(), 180);
  // A size that would make the grid vanish is not followed.
  form->SetBounds(0, 0, 200, 100);
  // Following the change of -450 by -280 would make both sides negative.
  EXPECT_EQ(g->Width(), 350);
  ASSERT_TRUE(form->OnResize);
  // The grid goes before its form. The next resize must not reach the deleted grid, yet must still
  // reach the form's handler.
  delete g;
  int before = formResizes;
  form->SetBounds(0, 0, 700, 500);
  EXPECT_GT(formResizes, before) << "the form's own handler still runs";
  new TPlusStringGrid(form);  // freed with the form
  delete form;
}

// ---------------------------------------------------------------------------
// Settings objects

TEST(PlusGridSettings, NavigationAssignCopiesAndLeavesSource) {
  TNavigation a, b;
  a.SetAllowInsertRow(true);
  a.SetAllowCtrlEnter(false);
  a.SetHomeEndKey(heFirstLastRow);
  b.Assign(&a);
  EXPECT_TRUE(b.AllowInsertRow());
  EXPECT_FALSE(b.AllowCtrlEnter());
  EXPECT_EQ(b.HomeEndKey(), heFirstLastRow);
  EXPECT_TRUE(a.AllowInsertRow());
  TCellNode other;
  b.Assign(&other);
  EXPECT_TRUE(b.AllowInsertRow()) << "another class of source changes nothing";
}

TEST(PlusGridSettings, MouseActionsAssignSkipsTwoSettings) {
  TMouseActions a, b;
  // HotmailRowSelect and SizeFixedRow are not copied, whereas the neighbouring SizeFixedCol is. A
  // change that makes Assign copy every field would fail here.
  a.SetHotmailRowSelect(true);
  a.SetSizeFixedRow(true);
  a.SetSizeFixedCol(true);
  a.SetWheelAction(waScroll);
  b.Assign(&a);
  EXPECT_FALSE(b.HotmailRowSelect());
  EXPECT_FALSE(b.SizeFixedRow());
  EXPECT_TRUE(b.SizeFixedCol());
  EXPECT_EQ(b.WheelAction(), waScroll);
}

TEST(PlusGridSettings, PrintSettingsAssignCopiesContentsAndRefusesOthers) {
  TPrintSettings a, b;
  a.TitleLines()->Add("line");
  a.Font()->SetName("Courier");
  a.SetPageNumSep("-");
  b.Assign(&a);
  EXPECT_EQ(b.TitleLines()->Count(), 1);
  EXPECT_EQ(b.Font()->Name(), "Courier");
  // The contents are copied but the font objects stay separate, so a later change to one does not
  // show in the other.
  EXPECT_NE(b.Font(), a.Font());
  EXPECT_EQ(b.PageNumSep(), "-");
  // Another class of source is the class library's invalid typecast and
  // changes nothing.
  TNavigation n;
  EXPECT_THROW(b.Assign(&n), EInvalidCast);
  EXPECT_EQ(b.PageNumSep(), "-");
}

TEST(PlusGridSettings, DefaultsOfTheObjects) {
  // The objects are created without a grid, so these defaults come from their own constructors.
  TCellNode n;
  EXPECT_EQ(n.NodeIndent(), 12);
  EXPECT_EQ(n.TreeColor(), clGray);
  EXPECT_EQ(n.NodeType(), cnXP);
  TColumnSize cs;
  EXPECT_EQ(cs.StretchColumn(), -1);
  EXPECT_EQ(cs.Location(), clRegistry);
  THTMLSettings h;
  EXPECT_EQ(h.Width(), 100);
  EXPECT_EQ(h.BorderSize(), 1);
  TPrintSettings p;
  EXPECT_EQ(p.DateFormat(), "dd/mm/yyyy");
  EXPECT_EQ(p.Borders(), pbSingle);
  TMouseActions m;
  EXPECT_TRUE(m.AutoSizeColOnDblClick());
  TNavigation nav;
  EXPECT_TRUE(nav.SkipFixedCells());
  EXPECT_TRUE(nav.AllowClipboardRowGrow());
}

TEST(PlusGridSettings, GridSetterCopiesIntoOwnedObject) {
  auto g = PlusgridNewGrid();
  TNavigation n;
  n.SetAdvanceOnEnter(true);
  TNavigation* owned = g->Navigation();
  // The source is a local object. The grid copies its values and keeps its own instance; holding
  // on to the pointer would leave it dangling after the test.
  g->SetNavigation(&n);
  EXPECT_EQ(g->Navigation(), owned);
  EXPECT_TRUE(owned->AdvanceOnEnter());
  TColumnSize cs;
  cs.SetSave(true);
  cs.SetKey("k");
  g->SetColumnSize(&cs);
  EXPECT_TRUE(g->ColumnSize()->Save());
  EXPECT_EQ(g->ColumnSize()->Key(), "k");
}

// Counts repaint requests and does not pass them on, so nothing is painted.
struct TRepaintCounter : TPlusStringGrid {
  using TPlusStringGrid::TPlusStringGrid;
  int Repaints = 0;
  void Repaint() override { ++Repaints; }
};

// Every look is painted at once: the grid repaints when it is set.
TEST(PlusGridSettings, SettingTheLookRepaints) {
  struct TInvalidateCounter : TPlusStringGrid {
    using TPlusStringGrid::TPlusStringGrid;
    int Invalidates = 0;
    // Unlike the counter above, this one hands the call on to the grid after counting it.
    void Invalidate() override {
      ++Invalidates;
      TPlusStringGrid::Invalidate();
    }
  } g(nullptr);
  // The grid starts as glXP and each entry differs from the one before, so every step is a real
  // change of look.
  for (TGridLook look : {glStandard, glSoft, glClassic, glQRB, glXP, glListView}) {
    const int before = g.Invalidates;
    g.SetLook(look);
    EXPECT_EQ(g.Look(), look);
    EXPECT_GT(g.Invalidates, before) << look;
  }
}

TEST(PlusGridSettings, NodeSettersRepaintOnlyOnChange) {
  TRepaintCounter g(nullptr);
  // Both values are the defaults already, so the setters see no change and must not repaint.
  g.CellNode()->SetTreeColor(clGray);
  g.CellNode()->SetNodeIndent(12);
  EXPECT_EQ(g.Repaints, 0);
  g.CellNode()->SetTreeColor(clRed);
  g.CellNode()->SetShowTree(false);
  g.CellNode()->SetNodeType(cnLeaf);
  // Three settings changed, with one repaint for each.
  EXPECT_EQ(g.Repaints, 3);
  g.CellNode()->SetColor(clBlue);  // stored only
  EXPECT_EQ(g.Repaints, 3);
}

TEST(PlusGridSettings, ModifiedColourTellsItsOwner) {
  TShowModified alone;
  int told = 0;
  // The sender passed to the handler is the colour object itself, which here has no grid behind
  // it.
  alone.OnChange = [&](TObject* who) {
    EXPECT_EQ(who, &alone);
    ++told;
  };
  alone.SetColor(clLime);
  alone.SetEnabled(true);
  EXPECT_EQ(told, 1) << "only the colour is told";
  EXPECT_EQ(alone.Color(), clLime);
}

TEST(PlusGridSettings, DisjunctSelectionsExclusiveOnlyInTheDesigner) {
  auto run = PlusgridNewGrid();
  // At run time row and column selection may be on together. In the designer, switching on cell
  // selection below switches row selection off again.
  run->MouseActions()->SetDisjunctRowSelect(true);
  run->MouseActions()->SetDisjunctColSelect(true);
  EXPECT_TRUE(run->MouseActions()->DisjunctRowSelect());
  TForm designer(nullptr);
  designer.SetDesigning(true);
  auto* g = new TPlusStringGrid(&designer);
  g->MouseActions()->SetDisjunctRowSelect(true);
  g->MouseActions()->SetDisjunctCellSelect(true);
  EXPECT_FALSE(g->MouseActions()->DisjunctRowSelect());
  EXPECT_TRUE(g->MouseActions()->DisjunctCellSelect());
}

TEST(PlusGridSettings, NewCellGraphicAndCheckBox) {
  TCellGraphic g;
  EXPECT_EQ(g.CellType, ctNone);
  EXPECT_FALSE(g.CellCreated);
  // The first argument is the checked state. The second chooses the type: false gives ctCheckBox,
  // true gives ctDataCheckBox.
  g.SetCheckBox(true, false, vaCenter, haBeforeText, true);
  EXPECT_EQ(g.CellType, ctCheckBox);
  EXPECT_TRUE(g.CellBoolean);
  EXPECT_EQ(g.CellHAlign, haBeforeText);
  EXPECT_EQ(g.CellVAlign, vaCenter);
  EXPECT_TRUE(g.CellTransparent);
  // A second call on the same graphic replaces both the type and the state set by the first.
  g.SetCheckBox(false, true, vaTop, haLeft, false);
  EXPECT_EQ(g.CellType, ctDataCheckBox);
  EXPECT_FALSE(g.CellBoolean);
}

TEST(PlusGridSettings, PictureSizeByStretchMode) {
  struct Case {
    int w, h, mode, margin;
    TPoint size;
  };
  // Mode 0 keeps the picture's size, 1 fills the cell, and 2 scales in proportion, up or down.
  // Modes 3 and 4 act like 1 and 2 but leave a smaller picture as it is. The margin comes off the
  // cell first: 50 x 25 in mode 4 with margin 20 has 40 x 40 to fit, factor 0.8, giving 40 x 20.
  // An empty picture gives 0 x 0, with no division by its size.
  const Case cases[] = {
      {100, 50, 0, 0, {100, 50}}, {100, 50, 1, 0, {60, 60}}, {100, 50, 2, 0, {60, 30}}, {100, 50, 3, 0, {60, 60}},
      {100, 50, 4, 0, {60, 30}},  {40, 20, 2, 0, {60, 30}},  {40, 20, 3, 0, {40, 20}},  {40, 20, 4, 0, {40, 20}},
      {100, 50, 1, 10, {50, 50}}, {30, 90, 2, 0, {20, 60}},  {0, 0, 2, 0, {0, 0}},      {25, 10, 2, 0, {60, 24}},
      {50, 25, 4, 20, {40, 20}},  {5, 3, 2, 0, {60, 36}},
  };
  for (const Case& c : cases) {
    TCellGraphic g;
    auto* pic = new TFilePicture;
    pic->SetWidth(c.w);
    pic->SetHeight(c.h);
    g.CellType = ctFilePicture;
    g.CellContent = pic;
    // CellCreated marks the content as belonging to the graphic, so the test does not delete the
    // picture.
    g.CellCreated = true;
    // For a picture cell, CellAngle holds the stretch mode and CellIndex the margin.
    g.CellAngle = c.mode;
    g.CellIndex = c.margin;
    EXPECT_EQ(g.GetPictureSize(60, 60), c.size) << c.w << "x" << c.h << " mode " << c.mode;
  }
  TCellGraphic other;
  other.CellType = ctCheckBox;
  EXPECT_EQ(other.GetPictureSize(60, 60), (TPoint{0, 0}));
}

TEST(PlusGridSettings, HalvesRoundToEven) {
  TCellGraphic g;
  auto* pic = new TFilePicture;
  g.CellType = ctFilePicture;
  g.CellContent = pic;
  g.CellCreated = true;
  // Mode 2 scales in proportion, which is what produces the fractional sides below.
  g.CellAngle = 2;
  pic->SetWidth(4);
  pic->SetHeight(2);
  // 4 x 2 into 5 x 5: factor 1.25 -> (5, 2.5) -> 2 (even).
  EXPECT_EQ(g.GetPictureSize(5, 5), (TPoint{5, 2}));
  pic->SetWidth(4);
  pic->SetHeight(6);
  // 4 x 6 into 14 x 9: factor 1.5 -> (6, 9).
  EXPECT_EQ(g.GetPictureSize(14, 9), (TPoint{6, 9}));
  pic->SetWidth(2);
  pic->SetHeight(4);
  // 2 x 4 into 7 x 20: factor 3.5 -> (7, 14).
  EXPECT_EQ(g.GetPictureSize(7, 20), (TPoint{7, 14}));
  pic->SetWidth(6);
  pic->SetHeight(5);
  // 6 x 5 into 3 x 10: factor 0.5 -> (3, 2.5) -> 2.
  EXPECT_EQ(g.GetPictureSize(3, 10), (TPoint{3, 2}));
  pic->SetWidth(6);
  pic->SetHeight(7);
  // 6 x 7 into 3 x 10: factor 0.5 -> (3, 3.5) -> 4.
  EXPECT_EQ(g.GetPictureSize(3, 10), (TPoint{3, 4}));
}

TEST(PlusGridSettings, CellGraphicAssignLeavesContent) {
  TCellGraphic a, b;
  a.CellType = ctButton;
  a.CellText = "Go";
  a.CellIndex = 5;
  a.CellValue = 2.5;
  a.CellVariant = 3;
  // CellCreated stays false here, so a does not own what it points to.
  a.CellContent = &b;  // not owned, and not copied
  b.Assign(&a);
  EXPECT_EQ(b.CellType, ctButton);
  EXPECT_EQ(b.CellText, "Go");
  EXPECT_EQ(b.CellIndex, 5);
  EXPECT_DOUBLE_EQ(b.CellValue, 2.5);
  EXPECT_EQ(b.CellContent, nullptr);
  // The variant is left out of the copy just as the content is, while text, index and value are
  // taken over.
  EXPECT_EQ(b.CellVariant, 0);
  // b is declared after a and is destroyed first. Clearing the pointer keeps a from referring to a
  // dead object when its own turn comes.
  a.CellContent = nullptr;
}

// ---------------------------------------------------------------------------
// Typed access

TEST(PlusGridTyped, GetCellFloatTable) {
  auto g = PlusgridNewGrid();
  struct Case {
    const char* text;
    double value;
  };
  // Thousands separators and a trailing unit are dropped, and brackets mean a negative number.
  // Text with no number in it gives 0 without an error.
  const Case cases[] = {
      {"1,234.5", 1234.5}, {"12.5 mm", 12.5}, {"(3)", -3},      {"", 0}, {"-", 0},
      {"abc", 0},          {"1e3", 1000},     {"-0.25", -0.25},
  };
  for (const Case& c : cases) {
    g->SetCells(1, 1, c.text);
    EXPECT_DOUBLE_EQ(g->GetCellFloat({1, 1}), c.value) << c.text;
  }
  // A second decimal point cannot be read as a number, so this text raises where "abc" gives 0.
  g->SetCells(1, 1, "1.2.3");
  EXPECT_EQ(ErrorText([&] { g->GetCellFloat({1, 1}); }), "Cell does not contain a float value");
  EXPECT_EQ(g->Cells(1, 1), "1.2.3") << "nothing changes when it raises";
}

TEST(PlusGridTyped, GetCellIntTable) {
  auto g = PlusgridNewGrid();
  struct Case {
    const char* text;
    int value;
  };
  // Leading blanks are allowed, and "$", "0x" and "x" each introduce a hexadecimal number: $1F is
  // 31. Empty text and a lone minus sign give 0.
  const Case cases[] = {{"42", 42}, {"  -7", -7}, {"", 0}, {"-", 0}, {"$1F", 31}, {"0x10", 16}, {"x0A", 10}};
  for (const Case& c : cases) {
    g->SetCells(2, 2, c.text);
    EXPECT_EQ(g->GetCellInt({2, 2}), c.value) << c.text;
  }
  // Integers are read more strictly than floats: trailing characters and plain words raise here.
  // So do a prefix without digits and a number too large for an int.
  for (const char* bad : {"12.5", "12a", "abc", "0x", "99999999999"}) {
    g->SetCells(2, 2, bad);
    EXPECT_EQ(ErrorText([&] { g->GetCellInt({2, 2}); }), "Cell does not contain integer value") << bad;
  }
}

TEST(PlusGridTyped, FloatsAndDatesWrittenWithoutTheProcessLocale) {
  // The locale object lives until the end of the test, so everything below is written and read
  // under it. Numbers must still have a decimal point.
  TScopedLocale comma;
  auto g = PlusgridNewGrid();
  g->SetCellFloat({1, 1}, 3.14159);
  EXPECT_EQ(g->Cells(1, 1), "3.14");
  // The new format governs the next write, so -2.5 becomes "-2.500" and reads back unchanged.
  g->SetFloatFormat("%.3f");
  g->SetCellFloat({1, 2}, -2.5);
  EXPECT_EQ(g->Cells(1, 2), "-2.500");
  EXPECT_DOUBLE_EQ(g->GetCellFloat({1, 2}), -2.5);
  g->SetCellInt({1, 3}, -17);
  EXPECT_EQ(g->GetCellInt({1, 3}), -17);
  g->SetCellDate({1, 4}, EncodeDate(2024, 2, 29));
  EXPECT_EQ(g->Cells(1, 4), DateToStr(EncodeDate(2024, 2, 29)));
}

TEST(PlusGridTyped, CoveredCellReadsTheBaseCell) {
  auto g = PlusgridNewGrid();
  g->SetCells(1, 1, "2.5");
  // The merge covers (2, 2), a cell without text of its own, so the value read there has to come
  // from the base cell (1, 1).
  g->MergeCells({1, 1}, 2, 2);
  EXPECT_DOUBLE_EQ(g->GetCellFloat({2, 2}), 2.5);
}

TEST(PlusGridTyped, WideCellsKeepTheirEncoding) {
  auto g = PlusgridNewGrid();
  // The lambda lies outside Latin-1, so a conversion to single bytes on the way would lose it.
  const std::u16string w = u"\u00c5ngstr\u00f6m \u03bb";
  g->SetWideCell({1, 1}, w);
  EXPECT_TRUE(g->IsWideTextCell({1, 1}));
  EXPECT_EQ(g->GetWideCell({1, 1}), w);
  g->SetCells(1, 2, "plain");
  EXPECT_FALSE(g->IsWideTextCell({1, 2}));
  // Reading a cell with ordinary text as wide also works, and does not make it a wide cell.
  EXPECT_EQ(g->GetWideCell({1, 2}), u"plain");
}

TEST(PlusGridTyped, CurrentRowReportsOnce) {
  auto g = PlusgridNewGrid();
  std::vector<std::pair<int, int>> log;
  g->OnRowUpdate = [&](TObject*, int o, int n) { log.emplace_back(o, n); };
  g->SetCurrentRow(3);
  // Setting the same row again reports nothing, so three calls give two entries. The first reports
  // -1 as the old row, as no row was recorded before.
  g->SetCurrentRow(3);
  g->SetCurrentRow(5);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], std::make_pair(-1, 3));
  EXPECT_EQ(log[1], std::make_pair(3, 5));
  EXPECT_EQ(g->GetCurrentRow(), 5);
}

TEST(PlusGridTyped, RangesCoveredByTransfers) {
  auto g = PlusgridNewGrid(6, 8);
  // The grid now has a header row, a footer row, and one fixed column on each side. Without them,
  // columns 1 to 4 and rows 1 to 6 remain, that is 4 by 6.
  g->SetFixedFooters(1);
  g->SetFixedRightCols(1);
  EXPECT_EQ(g->GetFirstCol(), 0);
  EXPECT_EQ(g->GetLastRow(), 7);
  EXPECT_EQ(g->GetRowCountCovered(), 8);
  g->SetIncludeFixedCells(false);
  EXPECT_EQ(g->GetFirstCol(), 1);
  EXPECT_EQ(g->GetFirstRow(), 1);
  EXPECT_EQ(g->GetLastCol(), 4);
  EXPECT_EQ(g->GetLastRow(), 6);
  EXPECT_EQ(g->GetColCountCovered(), 4);
  EXPECT_EQ(g->GetRowCountCovered(), 6);
}

// ---------------------------------------------------------------------------
// Headers, selections, marks, merging, hooks

TEST(PlusGridCells, ColumnHeadersReachRowZeroOnlyWithFixedRows) {
  auto g = PlusgridNewGrid(3, 4);
  g->ColumnHeaders()->Add("A");
  // The doubled backslash puts a literal backslash and "n" into the header text; the grid turns
  // this pair into its own line break.
  g->ColumnHeaders()->Add("two\\nlines");
  EXPECT_EQ(g->Cells(0, 0), "A");
  EXPECT_EQ(g->Cells(1, 0), "two\rlines") << "the cell line break";
  auto h = PlusgridNewGrid(3, 4);
  h->SetFixedRows(0);
  TStringList list;
  list.Add("X");
  h->SetColumnHeaders(&list);
  // The list itself is kept; only the transfer into row 0 is left out, as that row is ordinary
  // data here.
  EXPECT_EQ(h->ColumnHeaders()->Count(), 1);
  EXPECT_EQ(h->Cells(0, 0), "");
  g->RowHeaders()->Add("r0");
  g->RowHeaders()->Add("r1");
  // Entries are matched to rows from row 0 on, so the second one stands in row 1.
  EXPECT_EQ(g->Cells(0, 1), "r1");
}

TEST(PlusGridCells, DisjunctRowSelection) {
  auto g = PlusgridNewGrid(3, 6);
  g->MouseActions()->SetDisjunctRowSelect(true);
  std::vector<int> selected;
  bool veto = false;
  g->OnRowDisjunctSelect = [&](TObject*, int, bool, bool& allow) { allow = !veto; };
  g->OnRowDisjunctSelected = [&](TObject*, int r) { selected.push_back(r); };
  g->SetRowSelect(2, true);
  g->SetRowSelect(4, true);
  // Selecting a row twice leaves the count at 2 but still reports it, which explains the final 2
  // in the list of reported rows.
  g->SetRowSelect(2, true);
  EXPECT_TRUE(g->GetRowSelect(2));
  EXPECT_FALSE(g->GetRowSelect(3));
  EXPECT_EQ(g->RowSelectCount(), 2);
  EXPECT_EQ(g->SelectedRows(), (std::vector<int>{2, 4}));
  veto = true;
  g->SetRowSelect(4, false);
  EXPECT_TRUE(g->GetRowSelect(4));
  EXPECT_EQ(selected, (std::vector<int>{2, 4, 2})) << "a vetoed change reports nothing";
  veto = false;
  g->HideRow(1);
  // With one row hidden only five are displayed, but index 5 is still accepted. The limit counts
  // hidden rows as well, so 6 is the first invalid index.
  EXPECT_NO_THROW(g->GetRowSelect(5));
  EXPECT_EQ(ErrorText([&] { g->GetRowSelect(6); }), "Invalid row accessed");
  EXPECT_EQ(ErrorText([&] { g->SetRowSelect(-1, true); }), "Invalid row accessed");
  EXPECT_EQ(ErrorText([&] { g->GetColSelect(3); }), "Invalid column accessed");
  g->ClearRowSelect();
  EXPECT_EQ(g->RowSelectCount(), 0);
  EXPECT_TRUE(g->SelectedRows().empty());
}

TEST(PlusGridCells, RangeSelectionCountsWithoutDisjunct) {
  auto g = PlusgridNewGrid(4, 8);
  // The members are left, top, right and bottom: columns 1 to 2 and rows 2 to 5, hence four
  // selected rows.
  g->SetSelection(TGridRect{1, 2, 2, 5});
  EXPECT_EQ(g->RowSelectCount(), 4);
  EXPECT_TRUE(g->GetRowSelect(3));
  EXPECT_FALSE(g->GetRowSelect(6));
  // The plain range becomes a selection of the columns it spans, 1 and 2.
  g->SelectToColSelect(true);
  EXPECT_TRUE(g->GetColSelect(1));
  EXPECT_TRUE(g->GetColSelect(2));
  EXPECT_FALSE(g->GetColSelect(3));
}

TEST(PlusGridCells, RowModifiedMarks) {
  auto g = PlusgridNewGrid();
  // Row 50 lies outside the ten rows; asking about it gives false, not an error.
  EXPECT_FALSE(g->GetRowModified(50));
  g->SetRowModified(4, true);
  EXPECT_TRUE(g->GetRowModified(4));
  EXPECT_FALSE(g->GetRowModified(3));
}

TEST(PlusGridCells, MergedColumnsMergeRunsOfEqualCells) {
  auto g = PlusgridNewGrid(3, 7);
  const char* a[] = {"h", "x", "x", "x", "y", "y", "z"};
  const char* b[] = {"h", "1", "1", "2", "3", "3", "3"};
  for (int r = 0; r < 7; ++r) {
    g->SetCells(1, r, a[r]);
    g->SetCells(2, r, b[r]);
  }
  // Adding the column merges its cells at once, so the texts have to be in place first.
  g->MergedColumns()->AddValue(1);
  // The span counts the rows beyond the first: three equal cells in rows 1 to 3 give 2. The single
  // "z" in row 6 is not merged at all.
  EXPECT_EQ(g->GetCellSpan(1, 1).Y, 2);
  EXPECT_EQ(g->GetCellSpan(1, 4).Y, 1);
  EXPECT_FALSE(g->IsMergedCell(1, 6));
  g->MergedColumns()->AddValue(2);
  // Column 2 merges only inside the runs of column 1.
  EXPECT_EQ(g->GetCellSpan(2, 1).Y, 1);
  // The 3s fill rows 4 to 6, but column 1 changes from "y" to "z" at row 6. The merge stops at row
  // 5, with span 1.
  EXPECT_EQ(g->GetCellSpan(2, 4).Y, 1);
  EXPECT_FALSE(g->IsMergedCell(2, 6));
  g->MergedColumns()->Clear();
  g->MergedColumns()->AddValue(2);
  EXPECT_FALSE(g->IsMergedCell(1, 1)) << "a change splits the earlier merges";
  // With column 1 out of the list nothing divides the 3s, so rows 4 to 6 merge with span 2.
  EXPECT_EQ(g->GetCellSpan(2, 4).Y, 2);
}

TEST(PlusGridCells, SizingEdgesOfFixedCells) {
  auto g = PlusgridNewGrid(4, 6);
  TGridOptions o = g->Options();
  o.Include(goRowSizing);
  o.Include(goColSizing);
  g->SetOptions(o);
  TRect r0 = g->CellRect(0, 2);  // a row header
  TRect h = g->CellRect(2, 0);   // a column header
  TRect n = g->CellRect(2, 3);   // a normal cell
  // An empty rectangle would mean the cell is not in view, and the points derived from it below
  // would test nothing.
  ASSERT_FALSE(r0.IsEmpty());
  struct Case {
    int x, y;
    bool edge;
  };
  // A row header reacts near its top and bottom, a column header near its left and right, and
  // neither in the middle. A normal cell does not react even at its border.
  const Case cases[] = {
      {r0.Left + 5, r0.Bottom - 1, true},
      {r0.Left + 5, r0.Top + 1, true},
      {r0.Left + 5, (r0.Top + r0.Bottom) / 2, false},
      {h.Right - 1, h.Top + 5, true},
      {h.Left + 2, h.Top + 5, true},
      {(h.Left + h.Right) / 2, h.Top + 5, false},
      {n.Right - 1, n.Top + 2, false},
  };
  for (const Case& c : cases) EXPECT_EQ(g->IsSizingEdge(c.x, c.y), c.edge) << c.x << "," << c.y;
  EXPECT_FALSE(g->IsSizingEdge(-50, -50));
}

// Keeps every rectangle it is told of, in order, so a test can check both the number of calls and
// their contents.
struct TRecorder : TGridChangeListener {
  std::vector<TRect> Seen;
  void CellsChanged(TPlusStringGrid*, const TRect& R) override { Seen.push_back(R); }
};

TEST(PlusGridCells, CellsChangedReachesEventAndListeners) {
  auto g = PlusgridNewGrid();
  TRecorder rec;
  std::vector<TRect> events;
  g->OnCellsChanged = [&](TObject*, TRect R) { events.push_back(R); };
  g->AddChangeListener(&rec);
  g->CellsChanged(TRect(1, 2, 3, 4));
  // The listener is passed as a pointer, and rec is destroyed before the grid, so it has to be
  // taken off the list first. The next change then reaches only the event.
  g->RemoveChangeListener(&rec);
  g->CellsChanged(TRect(0, 0, 1, 1));
  EXPECT_EQ(events.size(), 2u);
  ASSERT_EQ(rec.Seen.size(), 1u);
  EXPECT_EQ(rec.Seen[0], TRect(1, 2, 3, 4));
}

TEST(PlusGridCells, EditPermissionAndRowHooks) {
  auto g = PlusgridNewGrid();
  std::vector<std::pair<int, int>> asked;
  // The event passes the row before the column, while cells are written as {column, row}. The log
  // swaps them back to match. The flag arrives as true, so the handler only has to refuse.
  g->OnCanEditCell = [&](TObject*, int ARow, int ACol, bool& can) {
    asked.emplace_back(ACol, ARow);
    if (ACol == 2) can = false;
  };
  EXPECT_FALSE(g->IsCellEditable({1, 3})) << "nothing is editable without goEditing";
  TGridOptions o = g->Options();
  g->SetOptions(o.Include(goEditing));
  // Cleared so that the log holds only the questions asked while editing is switched on.
  asked.clear();
  EXPECT_TRUE(g->IsCellEditable({1, 3}));
  EXPECT_FALSE(g->IsCellEditable({2, 3}));
  g->GetCellProperties(3, 3)->SetReadOnly(true);
  EXPECT_FALSE(g->IsCellEditable({3, 3}));
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{1, 3}, {2, 3}})) << "read-only cells ask no one";
  g->OnCanInsertRow = [](TObject*, int ARow, bool& can) { can = ARow != 4; };
  EXPECT_TRUE(g->CanInsertRow(3));
  EXPECT_FALSE(g->CanInsertRow(4));
  // With no handler assigned, adding a row is allowed.
  EXPECT_TRUE(g->CanAddRow());
  g->OnCanAddRow = [](TObject*, bool& can) { can = false; };
  EXPECT_FALSE(g->CanAddRow());
  // No edit is under way here, so the call has nothing to end and must simply return.
  g->EndCellEdit();
}

TEST(PlusGridCells, CellColourHookOrder) {
  auto g = PlusgridNewGrid();
  g->GetCellProperties(1, 1)->SetBrushColor(clRed);
  g->GetCellProperties(1, 1)->SetFontColor(clBlue);
  TBrush brush;
  TFont font;
  brush.SetColor(clWhite);
  // The cell's own colours replace the white that the brush came in with.
  g->DoGetCellColor({1, 1}, TGridDrawState{}, &brush, &font);
  EXPECT_EQ(brush.Color(), clRed);
  EXPECT_EQ(font.Color(), clBlue);
  g->OnGetCellColor = [](TObject*, int, int, TGridDrawState, TBrush* b, TFont*) { b->SetColor(clLime); };
  g->DoGetCellColor({1, 1}, TGridDrawState{}, &brush, &font);
  EXPECT_EQ(brush.Color(), clLime) << "the event fires last";
}

}  // namespace
