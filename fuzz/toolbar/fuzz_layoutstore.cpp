// Mutation driver of the layout store.
//
// Target "layout": the input is a stored layout (INI text); it is loaded into
// a shown form of two docks, a menu bar, two toolbars and a tool window,
// then the form's layout is saved and loaded once more.
// Rules: only the layer's exceptions come out; after a load a floating window
// is no larger than the virtual screen and lies whole on one monitor's work
// area (from its top-left corner where it is larger), a tool window's client
// size is within the screen; a save writes no place or size beyond twice the
// screen's extent.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "fuzzdriver.h"
#include "platform/rtl/inifiles.h"
#include "platform/rtl/stringlist.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/application/syssettings.h"
#include "toolbar/common.h"
#include "toolbar/dock.h"
#include "toolbar/items.h"
#include "toolbar/layout_store.h"
#include "toolbar/tool_window.h"
#include "toolbar/toolbar.h"

namespace {

// A shown form with its docks, bars and tool window, built afresh for each load so that no input
// sees what an earlier one left. Form holds the form; the other pointers are plain and are never
// deleted here, so they must not be used once Form is gone.
struct TLayoutForm {
  std::unique_ptr<TForm> Form = std::make_unique<TForm>(nullptr);
  TTBDock* Top = nullptr;
  TTBDock* Bottom = nullptr;
  std::vector<TTBToolbar*> Bars;
  TTBToolWindow* Status = nullptr;

  // Adds a bar with three items and records it in Bars, which is the list CheckPlaces walks: a
  // toolbar made any other way would go unchecked.
  TTBToolbar* Bar(const std::string& Name, TTBDock* Dock, int Row, bool MenuBar = false) {
    auto* T = new TTBToolbar(Form.get());
    T->SetName(Name);
    T->SetMenuBar(MenuBar);
    for (const char* Caption : {"&File", "Refine", "Plot"}) {
      auto* I = new TTBItem(Form.get());
      I->SetCaption(Caption);
      T->Items()->Add(I);
    }
    // The row comes before the dock, so the bar already has its row when it is docked.
    T->SetDockRow(Row);
    T->SetCurrentDock(Dock);
    T->SetHideWhenInactive(false);  // floating, it shows (and is placed) though the driver is not active
    Bars.push_back(T);
    return T;
  }

  // The names given here are the ones the handwritten seeds and the dictionary use for sections
  // and docks, so a name changed here must be changed there too.
  TLayoutForm() {
    Form->SetName("ZelvoraForm");
    Form->SetBounds(50, 50, 500, 300);
    Top = new TTBDock(Form.get());
    Top->SetName("TBDockTop");
    Top->SetParent(Form.get());
    Bottom = new TTBDock(Form.get());
    Bottom->SetName("TBDockBottom");
    Bottom->SetPosition(dpBottom);
    Bottom->SetParent(Form.get());
    Bar("TBToolbarMenu", Top, 0, true);
    Bar("TBToolbarMain", Top, 1);
    Bar("TBToolbarRietveld", Bottom, 0);
    // Not a TTBToolbar, so it stays out of Bars and CheckPlaces looks at it separately.
    Status = new TTBToolWindow(Form.get());
    Status->SetName("TBToolWindowStatus");
    Status->SetClientAreaSize(120, 40);
    Status->SetDockRow(1);
    Status->SetCurrentDock(Bottom);
    Status->SetHideWhenInactive(false);
    Form->Show();
  }
};

// Feeds the store from Ini. The callbacks capture nothing: the INI file reaches them through the
// untyped last argument, so that must stay a TMemIniFile pointer.
void Load(TComponent* Form, TMemIniFile& Ini) {
  LoadDockablePositions(
      Form,
      [](const std::string& S, const std::string& V, int D, void* St) {
        auto* I = static_cast<TMemIniFile*>(St);
        // A missing value and an empty one both read as empty text, so the parser is told which it
        // is. The mutator makes the empty kind easily, by inserting "DockRow=" before a line end.
        const bool Present = I->ValueExists(S, V);
        return TBParseStoredInteger(Present ? I->ReadString(S, V, "") : "", Present, D);
      },
      [](const std::string& S, const std::string& V, const std::string& D, void* St) {
        return static_cast<TMemIniFile*>(St)->ReadString(S, V, D);
      },
      &Ini);
}

void Save(TComponent* Form, TMemIniFile& Ini) {
  SaveDockablePositions(
      Form,
      [](const std::string& S, const std::string& V, int D, void* St) {
        static_cast<TMemIniFile*>(St)->WriteString(S, V, std::to_string(D));
      },
      [](const std::string& S, const std::string& V, const std::string& D, void* St) {
        static_cast<TMemIniFile*>(St)->WriteString(S, V, D);
      },
      &Ini);
}

// Checks a form after a load. The place rules hold for floating windows only, while the stored
// floating width and client size are checked for docked windows too.
void CheckPlaces(TLayoutForm& F) {
  const TRect Screen = VirtualScreenRect();
  auto CheckFloating = [&](TTBCustomDockableWindow* W, const std::string& Name) {
    if (!W->Floating()) return;
    // With a parent, the window's own bounds would be relative to it, so the parent's rectangle is
    // the one measured.
    const TRect R = W->Parent() ? W->Parent()->BoundsRect() : W->BoundsRect();
    TRect Dummy;
    // The outer rectangle gets 64 pixels of slack: on a screen 1920 wide, 1984 passes and 1985 is
    // a fault. The width and client size checks further down allow none.
    if (R.Width() > Screen.Width() + 64 || R.Height() > Screen.Height() + 64)
      fuzzdriver::Fault(Name + " floats larger than the screen: " + std::to_string(R.Width()) + " x " +
                        std::to_string(R.Height()));
    if (!IntersectRect(Dummy, R, Screen)) fuzzdriver::Fault(Name + " floats off the screen");
    // Whole on one monitor's work area, or where it is larger, from its top-left corner.
    auto Fits = [](int From, int Size, int AreaFrom, int AreaSize) {
      // Tests one axis. In an area from 0 to 1920 a size of 300 may start at 1620 but not at 1621;
      // a size of 2000 may start only at 0.
      return Size > AreaSize ? From == AreaFrom : From >= AreaFrom && From + Size <= AreaFrom + AreaSize;
    };
    // Both axes must fit on the same monitor, so a window straddling two of them is a fault even
    // if all of it is visible.
    bool Whole = false;
    for (const TMonitorInfo& M : Monitors()) {
      const TRect& A = M.WorkareaRect;
      Whole = Whole || (Fits(R.Left, R.Width(), A.Left, A.Width()) && Fits(R.Top, R.Height(), A.Top, A.Height()));
    }
    if (!Whole)
      fuzzdriver::Fault(Name + " floats partly off the screen: " + std::to_string(R.Left) + ", " +
                        std::to_string(R.Top) + ", " + std::to_string(R.Width()) + " x " + std::to_string(R.Height()));
  };
  for (TTBToolbar* T : F.Bars) {
    CheckFloating(T, T->Name());
    if (T->FloatingWidth() > Screen.Width()) fuzzdriver::Fault(T->Name() + "'s floating width is beyond the screen");
  }
  CheckFloating(F.Status, F.Status->Name());
  if (F.Status->StoredClientWidth() > Screen.Width() || F.Status->StoredClientHeight() > Screen.Height())
    fuzzdriver::Fault("the tool window's client size is beyond the screen");
}

// Goes through every section of a saved layout. A key that a section lacks reads as "0" and
// passes.
void CheckSaved(TMemIniFile& Ini) {
  const TRect Screen = VirtualScreenRect();
  // One bound serves both axes, taken from the longer side: a 1920 x 1080 screen gives 3840.
  const long long Bound = 2LL * std::max(Screen.Width(), Screen.Height());
  TStringList Sections;
  Ini.ReadSections(Sections);
  for (int s = 0; s < Sections.Count(); ++s)
    for (const char* V : {"ClientWidth", "ClientHeight", "FloatRightX", "FloatLeft", "FloatTop", "DockPos"}) {
      const std::string Text = Ini.ReadString(Sections.Strings(s), V, "0");
      // Wider than the int that was saved, so that even the lowest int has a magnitude llabs can
      // return.
      const long long Stored = std::atoll(Text.c_str());
      if (std::llabs(Stored) > Bound)
        fuzzdriver::Fault("saved " + Sections.Strings(s) + " " + V + " = " + Text + ", beyond the screen");
    }
}

// Loads the input, checks, saves, checks the saved text, then loads that into a second form and
// checks again. A Fault at any step dumps the original input, not the saved text.
void Run(const std::string& Text) {
  TLayoutForm F;
  fuzzdriver::ExpectLayerErrors([&] {
    TMemIniFile In("");
    In.SetText(Text);
    // A layer exception here does not end the run: whatever the load had applied by then must
    // still pass the checks and be saved. One thrown by a later step ends the run quietly in
    // ExpectLayerErrors.
    try {
      Load(F.Form.get(), In);
    } catch (const Exception&) {
    }
    CheckPlaces(F);
    TMemIniFile Out("");
    Save(F.Form.get(), Out);
    CheckSaved(Out);
    TLayoutForm Again;
    Load(Again.Form.get(), Out);
    CheckPlaces(Again);
  });
}

// The first seed is saved from an untouched form, so it follows the format the store writes; the
// handwritten ones add moved and floating windows.
std::vector<std::string> Seeds() {
  std::vector<std::string> Seeds;
  {
    TLayoutForm F;
    TMemIniFile Out("");
    Save(F.Form.get(), Out);
    Seeds.push_back(Out.Text());
  }
  Seeds.push_back(
      "[TBToolbarMain]\nRev=2000\nVisible=1\nDockedTo=TBDockBottom\nLastDock=TBDockTop\nDockRow=2\nDockPos=37\n"
      "FloatLeft=0\nFloatTop=0\nFloatRightX=0\n"
      "[TBToolbarRietveld]\nRev=2000\nVisible=1\nDockedTo=+\nLastDock=TBDockBottom\nDockRow=0\nDockPos=0\n"
      "FloatLeft=300\nFloatTop=200\nFloatRightX=140\n"
      "[TBToolWindowStatus]\nRev=2000\nVisible=1\nDockedTo=+\nLastDock=TBDockBottom\nDockRow=0\nDockPos=5\n"
      "FloatLeft=100\nFloatTop=100\nClientWidth=240\nClientHeight=90\n");
  // The menu bar left floating, as the store writes it.
  Seeds.push_back(
      "[TBToolbarMenu]\nRev=2000\nVisible=1\nDockedTo=+\nLastDock=TBDockTop\nDockRow=0\nDockPos=0\n"
      "FloatLeft=40\nFloatTop=30\nFloatRightX=140\n");
  return Seeds;
}

}  // namespace

// Initialize comes first because Seeds() already builds and shows a form.
int main(int argc, char** argv) {
  Application->Initialize();
  std::vector<fuzzdriver::TTarget> targets;
  // Some tokens name a component that exists but is no dock, such as DockedTo=ZelvoraForm. The
  // section headers carry their own line breaks, so they open a section even when inserted in the
  // middle of a line.
  targets.push_back({"layout",
                     Seeds(),
                     Run,
                     {"=1048576",
                      "=-1048576",
                      "=2147483647",
                      "=-1",
                      "=255",
                      "=256",
                      "DockedTo=+",
                      "DockedTo=",
                      "DockedTo=TBDockTop",
                      "DockedTo=TBDockBottom",
                      "DockedTo=ZelvoraForm",
                      "LastDock=TBToolbarMain",
                      "Rev=2000",
                      "Rev=1",
                      "Visible=0",
                      "\n[TBToolbarMenu]\n",
                      "\n[TBToolWindowStatus]\n",
                      "ClientWidth=",
                      "ClientHeight=",
                      "FloatRightX=",
                      "FloatLeft=",
                      "FloatTop=",
                      "DockRow=",
                      "DockPos="}});
  return fuzzdriver::Main(argc, argv, "fuzz-layoutstore", targets);
}
