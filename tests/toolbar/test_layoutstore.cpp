// Saving and restoring the window layout through the reader and writer
// callbacks, against an INI text written here by hand.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/rtl/inifiles.h"
#include "platform/rtl/registry.h"
#include "platform/ui/application/classes.h"
#include "toolbar/layout_store.h"

namespace {

// Checks saving and restoring dockable windows with fakes held in memory, so the results can be
// compared as INI text, plain fields and a list of logged calls. SaveToIni and LoadFromIni fit a
// TMemIniFile to the store's callbacks by passing it through the untyped Store pointer. TMainForm
// builds the docks and windows, and their creation order fixes both the section order and the
// update order that the tests expect. The fakes log into the vector gLog points to; a test sets
// the pointer before loading and clears it before that vector goes out of scope. The registry test
// makes the same round trip through a real key, which it deletes before and after.
std::vector<std::string>* gLog = nullptr;
void Log(const std::string& S) {
  if (gLog) gLog->push_back(S);
}

// The component name is what the store writes as DockedTo and looks up again on load. With Drag
// false the dock is refused as a target on load and may stay unnamed on save.
class TFakeDock : public TComponent, public TTBPositionDock {
public:
  TFakeDock(TComponent* Owner, const std::string& N, bool Drag = true) : TComponent(Owner), Drag(Drag) { SetName(N); }
  bool Drag;
  bool AllowDrag() const override { return Drag; }
  void BeginUpdate() override { Log("begin " + Name()); }
  void EndUpdate() override { Log("end " + Name()); }
};

class TFakeWindow : public TComponent, public TTBPositionWindow {
public:
  TFakeWindow(TComponent* Owner, const std::string& N) : TComponent(Owner) { SetName(N); }
  bool Vis = true;
  // With Dock null and Float false the window counts as neither docked nor floating, and saving
  // skips it. A test must set one of the two to get a section.
  TComponent* Dock = nullptr;
  bool Float = false;
  TComponent* Last = nullptr;
  bool UseLast = true;
  // Pos starts at -1, so a test that expects DockPos=0 has to set it, while DockRow=0 comes out
  // without any setup.
  int Row = 0, Pos = -1;
  TPoint FloatPos{0, 0};
  int Arranged = 0;
  bool MovedOnScreen = false;

  bool PositionVisible() const override { return Vis; }
  void SetPositionVisible(bool V) override { Vis = V; }
  TComponent* CurrentDockComponent() const override { return Dock; }
  bool Floating() const override { return Float; }
  TComponent* LastDockComponent() const override { return Last; }
  void SetLastDockComponent(TComponent* D) override { Last = D; }
  bool UseLastDock() const override { return UseLast; }
  int StoredDockRow() const override { return Row; }
  void SetStoredDockRow(int V) override { Row = V; }
  int StoredDockPos() const override { return Pos; }
  void SetStoredDockPos(int V) override { Pos = V; }
  TPoint FloatingPosition() const override { return FloatPos; }
  void SetFloatingPosition(TPoint P) override { FloatPos = P; }
  void DockInto(TComponent* D) override {
    Dock = D;
    // A test that loads a docked window can therefore not tell from Last whether LastDock was
    // read; the floating window shows that, because MakeFloating leaves Last alone.
    Last = D;  // docking makes the dock the last one
    Float = false;
    Log("dock " + Name() + " " + D->Name());
  }
  void MakeFloating() override {
    Dock = nullptr;
    // Nothing is logged here, so a window that is restored as floating leaves no entry between the
    // docks' begin and end lines.
    Float = true;
  }
  void MoveOnScreen(bool) override { MovedOnScreen = true; }
  void Arrange() override { ++Arranged; }
};

// A toolbar writes its floating width after the common values.
class TFakeToolbar : public TFakeWindow {
public:
  using TFakeWindow::TFakeWindow;
  int FloatingWidth = 0;
  void SaveExtraPosition(const TTBWritePositionData& D) override {
    // Uses the same callback and Store as the common values, so the number lands in the window's
    // own section, behind FloatTop.
    D.WriteIntProc(Name(), "FloatRightX", FloatingWidth, D.Store);
  }
  void LoadExtraPosition(const TTBReadPositionData& D) override {
    // The default is 0, not the current width: a section without FloatRightX resets the width.
    // TFakeToolWindow below passes its current size instead and so keeps it.
    FloatingWidth = D.ReadIntProc(Name(), "FloatRightX", 0, D.Store);
  }
};

// A tool window writes its client size.
class TFakeToolWindow : public TFakeWindow {
public:
  using TFakeWindow::TFakeWindow;
  int CW = 100, CH = 50;
  void SaveExtraPosition(const TTBWritePositionData& D) override {
    D.WriteIntProc(Name(), "ClientWidth", CW, D.Store);
    D.WriteIntProc(Name(), "ClientHeight", CH, D.Store);
  }
  void LoadExtraPosition(const TTBReadPositionData& D) override {
    CW = D.ReadIntProc(Name(), "ClientWidth", CW, D.Store);
    CH = D.ReadIntProc(Name(), "ClientHeight", CH, D.Store);
  }
};

void SaveToIni(TComponent* Form, TMemIniFile& Ini) {
  // The lambdas capture nothing; the INI file reaches them as the last argument, St. The pointer
  // passed in and the cast inside must name the same type, TMemIniFile, or the cast back from
  // void* is not valid.
  SaveDockablePositions(
      Form,
      [](const std::string& S, const std::string& V, int D, void* St) {
        // Integers go in as decimal text, so -40 is stored as the three characters "-40", the form
        // the expected text uses.
        static_cast<TMemIniFile*>(St)->WriteString(S, V, std::to_string(D));
      },
      [](const std::string& S, const std::string& V, const std::string& D, void* St) {
        static_cast<TMemIniFile*>(St)->WriteString(S, V, D);
      },
      &Ini);
}

void LoadFromIni(TComponent* Form, TMemIniFile& Ini) {
  LoadDockablePositions(
      Form,
      [](const std::string& S, const std::string& V, int D, void* St) {
        auto* Ini = static_cast<TMemIniFile*>(St);
        // A missing value and an empty one both produce an empty string here, so the flag carries
        // the difference to the parser. D is the fallback: with D = 7, both a missing DockPos and
        // "DockPos=" read as 7.
        const bool Present = Ini->ValueExists(S, V);
        return TBParseStoredInteger(Present ? Ini->ReadString(S, V, "") : "", Present, D);
      },
      [](const std::string& S, const std::string& V, const std::string& D, void* St) {
        return static_cast<TMemIniFile*>(St)->ReadString(S, V, D);
      },
      &Ini);
}

// Form is declared first because the initializers below use it as owner, and members are
// initialized in declaration order. The raw pointers are owned by Form and die with it. Reordering
// the windows changes the section order in kSaved, and reordering the docks changes the expected
// log.
struct TMainForm {
  std::unique_ptr<TComponent> Form = std::make_unique<TComponent>(nullptr);
  TFakeDock* Top = new TFakeDock(Form.get(), "TBDock1");
  TFakeDock* Bottom = new TFakeDock(Form.get(), "TBDockBottom");
  TFakeToolbar* Main = new TFakeToolbar(Form.get(), "TBToolbarMain");
  TFakeToolbar* Menu = new TFakeToolbar(Form.get(), "TBToolbarMenu");
  TFakeToolbar* Rietveld = new TFakeToolbar(Form.get(), "TBToolbarRietveld");
  TFakeToolWindow* Status = new TFakeToolWindow(Form.get(), "TBToolWindowStatus");
};

// Sections follow the creation order in TMainForm, with a blank line between them and none at the
// end. DockedTo=+ stands for a floating window; its LastDock still names the dock it would return
// to. The extra values of each window class come last in its section.
const char* const kSaved =
    "[TBToolbarMain]\n"
    "Rev=2000\nVisible=1\nDockedTo=TBDock1\nLastDock=TBDock1\nDockRow=1\nDockPos=0\nFloatLeft=0\nFloatTop=0\n"
    "FloatRightX=0\n"
    "\n"
    "[TBToolbarMenu]\n"
    "Rev=2000\nVisible=1\nDockedTo=TBDock1\nLastDock=TBDock1\nDockRow=0\nDockPos=0\nFloatLeft=0\nFloatTop=0\n"
    "FloatRightX=0\n"
    "\n"
    "[TBToolbarRietveld]\n"
    "Rev=2000\nVisible=0\nDockedTo=+\nLastDock=TBDockBottom\nDockRow=2\nDockPos=37\nFloatLeft=-40\n"
    "FloatTop=300\nFloatRightX=120\n"
    "\n"
    "[TBToolWindowStatus]\n"
    "Rev=2000\nVisible=1\nDockedTo=TBDockBottom\nLastDock=TBDockBottom\nDockRow=0\nDockPos=5\nFloatLeft=0\n"
    "FloatTop=0\nClientWidth=240\nClientHeight=90\n";

TEST(ToolbarLayoutStore, SavesEveryWindowInOrderWithExactText) {
  TMainForm M;
  M.Main->Dock = M.Top;
  M.Main->Last = M.Top;
  M.Main->Row = 1;
  M.Main->Pos = 0;
  M.Menu->Dock = M.Top;
  M.Menu->Last = M.Top;
  M.Menu->Pos = 0;
  // A hidden, floating window with a last dock and a negative coordinate covers the values the
  // docked windows leave at zero.
  M.Rietveld->Float = true;
  M.Rietveld->Vis = false;
  M.Rietveld->Last = M.Bottom;
  M.Rietveld->Row = 2;
  M.Rietveld->Pos = 37;
  M.Rietveld->FloatPos = {-40, 300};
  M.Rietveld->FloatingWidth = 120;
  M.Status->Dock = M.Bottom;
  M.Status->Last = M.Bottom;
  M.Status->Pos = 5;
  M.Status->CW = 240;
  M.Status->CH = 90;
  // Neither docked nor floating (placed inside another window): not saved.
  new TFakeToolbar(M.Form.get(), "TBInner");
  TMemIniFile Ini("");
  SaveToIni(M.Form.get(), Ini);
  // Comparing the whole text checks section order, value order and the absence of a TBInner
  // section in one step.
  EXPECT_EQ(Ini.Text(), kSaved);
}

TEST(ToolbarLayoutStore, LoadsIntoAFreshWindowWithOneLayoutPerDock) {
  std::vector<std::string> L;
  gLog = &L;
  TMainForm M;
  TMemIniFile Ini("");
  Ini.SetText(kSaved);
  LoadFromIni(M.Form.get(), Ini);
  // The log is switched off before the second half of the test and before L is destroyed.
  gLog = nullptr;

  EXPECT_EQ(M.Main->Dock, M.Top);
  EXPECT_EQ(M.Main->Row, 1);
  EXPECT_EQ(M.Main->Pos, 0);
  EXPECT_EQ(M.Menu->Dock, M.Top);
  EXPECT_EQ(M.Status->Dock, M.Bottom);
  EXPECT_EQ(M.Status->Pos, 5);
  EXPECT_EQ(M.Status->CW, 240);
  EXPECT_EQ(M.Status->CH, 90);
  EXPECT_TRUE(M.Rietveld->Float);
  EXPECT_FALSE(M.Rietveld->Vis);
  // The extra parentheses are needed: the preprocessor would otherwise split the braced point at
  // its comma into a further macro argument.
  EXPECT_EQ(M.Rietveld->FloatPos, (TPoint{-40, 300}));
  EXPECT_TRUE(M.Rietveld->MovedOnScreen);
  EXPECT_EQ(M.Rietveld->Last, M.Bottom);
  EXPECT_EQ(M.Rietveld->FloatingWidth, 120);
  EXPECT_EQ(M.Main->Arranged, 1);
  // Every dock is in update mode while the windows move, and leaves it last
  // to first.
  const std::vector<std::string> Expected = {"begin TBDock1",
                                             "begin TBDockBottom",
                                             "dock TBToolbarMain TBDock1",
                                             "dock TBToolbarMenu TBDock1",
                                             "dock TBToolWindowStatus TBDockBottom",
                                             "end TBDockBottom",
                                             "end TBDock1"};
  EXPECT_EQ(L, Expected);

  // Saving what was loaded gives the same text back.
  TMemIniFile Again("");
  // Works on the restored fields, so a value that load dropped or changed shows up as a difference
  // in the text.
  SaveToIni(M.Form.get(), Again);
  EXPECT_EQ(Again.Text(), kSaved);
}

TEST(ToolbarLayoutStore, SectionsThatDoNotApply) {
  struct TCase {
    const char* What;
    const char* Section;
    // The window starts visible and five of the six sections store Visible=0 or 1 against that, so
    // this separates a section that is ignored from one whose visibility alone is used.
    bool Visible;  // expected afterwards (was true)
    bool Moved;
  };
  // Each section stores DockRow=3 while the window starts at row 0, so the row tells whether the
  // position was applied. With an unknown dock the window is hidden but stays in TBDock1 at row 0;
  // with Rev=1999 even Visible=0 is ignored.
  const TCase Cases[] = {
      {"unknown dock: visibility only", "Rev=2000\nVisible=0\nDockedTo=tbdockNowhere\nDockRow=3\n", false, false},
      {"dock name in other case", "Rev=2000\nVisible=1\nDockedTo=tbdockbottom\nDockRow=3\n", true, true},
      {"dock without dragging", "Rev=2000\nVisible=0\nDockedTo=TBDockFixed\nDockRow=3\n", false, false},
      {"empty DockedTo: visibility only", "Rev=2000\nVisible=0\nDockRow=3\n", false, false},
      {"other revision", "Rev=1999\nVisible=0\nDockedTo=TBDockBottom\nDockRow=3\n", true, false},
      {"no revision", "Visible=0\nDockedTo=TBDockBottom\nDockRow=3\n", true, false},
  };
  for (const auto& C : Cases) {
    TMainForm M;
    // This dock exists and its name matches, so the refusal in the third case comes from AllowDrag
    // and not from a failed lookup.
    new TFakeDock(M.Form.get(), "TBDockFixed", false);
    M.Main->Dock = M.Top;
    TMemIniFile Ini("");
    Ini.SetText(std::string("[TBToolbarMain]\n") + C.Section);
    LoadFromIni(M.Form.get(), Ini);
    EXPECT_EQ(M.Main->Vis, C.Visible) << C.What;
    EXPECT_EQ(M.Main->Dock, C.Moved ? static_cast<TComponent*>(M.Bottom) : M.Top) << C.What;
    EXPECT_EQ(M.Main->Row, C.Moved ? 3 : 0) << C.What;
  }
}

TEST(ToolbarLayoutStore, StoredValuesThatAreNotNumbersReadAsTheirDefaults) {
  struct TCase {
    const char* Line;
    bool Visible;
    // Expected row and position after the load. A value that does not parse falls back to what the
    // window had, so DockRow=abc gives 4. 2147483648 is one above the largest 32-bit signed
    // integer and also gives 4. Numbers that parse but lie outside the row range are clamped
    // instead: -3 becomes 0 and 100000 becomes kTBMaxDockRow.
    int Row, Pos;
    // Each coordinate falls back by itself: FloatLeft=1e3 with FloatTop=40 gives (0, 40).
    // Hexadecimal is not accepted, so 0x10 gives 0, not 16.
    TPoint FloatPos;
  };
  // The window was visible at row 4, position 7, and floated at (0, 0).
  const TCase Cases[] = {
      {"DockedTo=TBDockBottom\nVisible=abc", true, 4, 7, {0, 0}},
      {"DockedTo=TBDockBottom\nVisible=0\nDockRow=abc", false, 4, 7, {0, 0}},
      {"DockedTo=TBDockBottom\nDockRow=2147483648", true, 4, 7, {0, 0}},
      {"DockedTo=TBDockBottom\nDockRow=3\nDockPos=12x", true, 3, 7, {0, 0}},
      {"DockedTo=TBDockBottom\nDockRow=3.0\nDockPos=", true, 4, 7, {0, 0}},
      // Rows are bounded so that a damaged store cannot make a dock huge.
      {"DockedTo=TBDockBottom\nDockRow=-3", true, 0, 7, {0, 0}},
      {"DockedTo=TBDockBottom\nDockRow=100000", true, kTBMaxDockRow, 7, {0, 0}},
      {"DockedTo=+\nFloatLeft=1e3\nFloatTop=40", true, 4, 7, {0, 40}},
      {"DockedTo=+\nFloatLeft=99999999999\nFloatTop=0x10", true, 4, 7, {0, 0}},
  };
  for (const TCase& C : Cases) {
    TMainForm M;
    M.Main->Dock = M.Top;
    M.Main->Row = 4;
    M.Main->Pos = 7;
    TMemIniFile Ini("");
    // The second section is well formed and belongs to a later window; the Menu checks below prove
    // that a bad value does not end the load.
    Ini.SetText(std::string("[TBToolbarMain]\nRev=2000\n") + C.Line +
                "\n[TBToolbarMenu]\nRev=2000\nVisible=0\nDockedTo=TBDockBottom\nDockRow=1\n");
    LoadFromIni(M.Form.get(), Ini);
    // rfind with start position 0 can match only at the beginning, which makes this a prefix test.
    const bool Floats = std::string(C.Line).rfind("DockedTo=+", 0) == 0;
    EXPECT_EQ(M.Main->Float, Floats) << C.Line;
    // MakeFloating sets Dock to null, so the dock is compared only for the docked cases.
    if (!Floats) {
      EXPECT_EQ(M.Main->Dock, M.Bottom) << C.Line;
    }
    EXPECT_EQ(M.Main->Vis, C.Visible) << C.Line;
    EXPECT_EQ(M.Main->Row, C.Row) << C.Line;
    EXPECT_EQ(M.Main->Pos, C.Pos) << C.Line;
    EXPECT_EQ(M.Main->FloatPos, C.FloatPos) << C.Line;
    EXPECT_EQ(M.Menu->Dock, M.Bottom) << C.Line;
    EXPECT_EQ(M.Menu->Row, 1) << C.Line;
    EXPECT_FALSE(M.Menu->Vis) << C.Line;
  }
  // A revision that is not a number is not 2000: the section is not used.
  TMainForm M;
  M.Main->Dock = M.Top;
  TMemIniFile Ini("");
  Ini.SetText("[TBToolbarMain]\nRev=2000x\nVisible=0\nDockedTo=TBDockBottom\n");
  LoadFromIni(M.Form.get(), Ini);
  // The section would both move and hide the window, so the unchanged dock and visibility show
  // that neither part was used.
  EXPECT_EQ(M.Main->Dock, M.Top);
  EXPECT_TRUE(M.Main->Vis);
}

TEST(ToolbarLayoutStore, SavingAWindowInAnUnnamedDockRaisesAndStops) {
  TMainForm M;
  // Dragging is allowed by default, and that is what makes the missing name an error here.
  auto* Unnamed = new TFakeDock(M.Form.get(), "");
  M.Main->Dock = M.Top;
  M.Menu->Dock = Unnamed;
  M.Rietveld->Dock = M.Top;
  TMemIniFile Ini("");
  try {
    SaveToIni(M.Form.get(), Ini);
    // Reached only if the save returns normally. The try block is used so that the message can be
    // compared as well as the type.
    ADD_FAILURE() << "no error";
  } catch (const Exception& E) {
    EXPECT_EQ(E.Message(), "Cannot save dockable window's position because DockedTo's Name property not set");
  }
  // Main comes before Menu and its section stays in the store after the error. Menu has no section
  // at all, so the name is checked before its first value is written; Rietveld comes later and is
  // not reached.
  EXPECT_EQ(Ini.ReadString("TBToolbarMain", "DockedTo", "?"), "TBDock1");
  EXPECT_FALSE(Ini.SectionExists("TBToolbarMenu"));
  EXPECT_FALSE(Ini.SectionExists("TBToolbarRietveld"));

  // A dock that does not allow dragging needs no name: DockedTo is empty.
  TMainForm N;
  N.Main->Dock = new TFakeDock(N.Form.get(), "", false);
  TMemIniFile Ini2("");
  SaveToIni(N.Form.get(), Ini2);
  // The fallback "?" tells a stored empty value from a missing one.
  EXPECT_EQ(Ini2.ReadString("TBToolbarMain", "DockedTo", "?"), "");
}

TEST(ToolbarLayoutStore, RegistryRoundTripAndAValueOfTheWrongKind) {
  const std::string Key = "Software\\ZelvoraTest\\Toolbars";
  // Removes what a previous run may have left: a failing ASSERT below returns from the test before
  // the final DeleteKey.
  TRegistry().DeleteKey(Key);
  {
    // A missing key restores nothing.
    TMainForm M;
    M.Main->Dock = M.Top;
    LoadToolbarPositionsFromRegistry(M.Form.get(), HKEY_CURRENT_USER, Key);
    EXPECT_EQ(M.Main->Dock, M.Top);
  }
  {
    TMainForm M;
    M.Main->Dock = M.Bottom;
    M.Main->Pos = 12;
    // Rietveld comes after Menu in creation order, so its section is there to show that the load
    // stops before reaching it.
    M.Rietveld->Float = true;
    M.Rietveld->FloatPos = {5, 6};
    M.Rietveld->Last = M.Top;
    SaveToolbarPositionsToRegistry(M.Form.get(), HKEY_CURRENT_USER, Key);
  }
  TRegistry R;
  ASSERT_TRUE(R.OpenKey(Key + "\\TBToolbarMain", false));
  EXPECT_EQ(R.ReadString("DockPos"), "12");  // integers are stored as text
  R.CloseKey();
  // A number stored as binary data ends the load with the registry's read
  // error: the windows before it are restored, those after it are not, and
  // the docks still leave their update mode.
  ASSERT_TRUE(R.OpenKey(Key + "\\TBToolbarMenu", true));
  // Opening with true created this key, since Menu was neither docked nor floating in the save
  // above. Rev and DockedTo are written as valid text so that the load accepts the section and
  // gets as far as DockRow.
  R.WriteInteger("DockRow", 3);
  R.WriteString("Rev", "2000");
  R.WriteString("DockedTo", "TBDockBottom");
  R.CloseKey();

  std::vector<std::string> L;
  gLog = &L;
  TMainForm M;
  EXPECT_THROW(LoadToolbarPositionsFromRegistry(M.Form.get(), HKEY_CURRENT_USER, Key), Exception);
  // Cleared after the throw has been caught, so the end calls made while the exception passed
  // through the loader are in L.
  gLog = nullptr;
  EXPECT_EQ(M.Main->Dock, M.Bottom);
  EXPECT_EQ(M.Main->Pos, 12);
  // The error comes before Menu is docked, so it keeps the null dock of a fresh form.
  EXPECT_EQ(M.Menu->Dock, nullptr);
  EXPECT_FALSE(M.Rietveld->Float);
  // An assertion, because L.size() - 2 is unsigned and would wrap round to a huge index with fewer
  // than two entries.
  ASSERT_GE(L.size(), 2u);
  EXPECT_EQ(L[L.size() - 2], "end TBDockBottom");
  EXPECT_EQ(L.back(), "end TBDock1");
  TRegistry().DeleteKey(Key);
}

}  // namespace
