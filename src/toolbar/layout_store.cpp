// Saving and restoring the dockable windows' places, through callbacks or under a registry key.
#include "toolbar/layout_store.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <vector>

#include "platform/rtl/exceptions.h"
#include "platform/ui/application/classes.h"
#include "toolbar/common.h"

// Walks the components of a form and, for each named dockable window, moves its place between the
// window and a section of a store bearing the window's name. The core loader and saver reach the
// store only through callbacks, and the registry functions supply callbacks that work on a root
// key and path passed as the untyped Store pointer. DockedTo ties the two directions together: "+"
// means floating, a name means that dock, and empty text means only the visibility is restored.
// Loading runs inside a batch update of the form's docks, and sections with another revision
// number are skipped.
const char* const kTBPositionNoDockName =
    "Cannot save dockable window's position because DockedTo's Name property not set";

namespace {

const char* const kRev = "Rev";
// Loading accepts only this exact number, so changing it makes stored sections of the old number
// be passed over until the next save.
constexpr int kRevision = 2000;

bool SameNameText(const std::string& A, const std::string& B) {
  if (A.size() != B.size()) return false;
  for (size_t I = 0; I < A.size(); ++I)
    if (std::tolower(static_cast<unsigned char>(A[I])) != std::tolower(static_cast<unsigned char>(B[I]))) return false;
  return true;
}

// The first match in component order wins, ignoring case. A non-null result is known to be a
// TTBPositionDock, so callers may cast it without a further check.
TComponent* FindDockNamed(TComponent* Form, const std::string& Name) {
  for (int I = 0; I < Form->ComponentCount(); ++I) {
    TComponent* C = Form->Components(I);
    if (dynamic_cast<TTBPositionDock*>(C) && SameNameText(C->Name(), Name)) return C;
  }
  return nullptr;
}

}  // namespace

int TBParseStoredInteger(const std::string& Text, bool Present, int Default) {
  if (!Present || Text.empty()) return Default;
  long long V = 0;
  const char* B = Text.data();
  const char* E = B + Text.size();
  auto [P, Ec] = std::from_chars(B, E, V);
  // The whole text must be consumed: "12px" stops at the p and gives Default, as does 1048577, one
  // above the limit of 1048576. The range check also makes the narrowing to int lossless.
  if (Ec != std::errc() || P != E || V > kTBMaxStoredCoordinate || V < -kTBMaxStoredCoordinate) return Default;
  return static_cast<int>(V);
}

void LoadDockablePositions(TComponent* Form, const TTBPositionReadIntProc& ReadIntProc,
                           const TTBPositionReadStringProc& ReadStringProc, void* Store) {
  std::vector<TTBPositionDock*> Docks;
  for (int I = 0; I < Form->ComponentCount(); ++I)
    if (auto* D = dynamic_cast<TTBPositionDock*>(Form->Components(I))) {
      D->BeginUpdate();
      Docks.push_back(D);
    }
  // Ends the updates when the function is left, also when a callback throws, so that no dock stays
  // locked. It goes in reverse order of the BeginUpdate calls.
  struct TEndUpdates {
    std::vector<TTBPositionDock*>& Docks;
    ~TEndUpdates() {
      for (auto It = Docks.rbegin(); It != Docks.rend(); ++It) (*It)->EndUpdate();
    }
  } EndUpdates{Docks};

  const TTBReadPositionData Data{ReadIntProc, ReadStringProc, Store};
  for (int I = 0; I < Form->ComponentCount(); ++I) {
    TComponent* C = Form->Components(I);
    auto* W = dynamic_cast<TTBPositionWindow*>(C);
    if (!W || C->Name().empty()) continue;
    const std::string& Sec = C->Name();
    // A missing section reads as 0 here, so a window that was never saved keeps its present place
    // and visibility.
    if (ReadIntProc(Sec, kRev, 0, Store) != kRevision) continue;
    // Applied before the dock is looked up, so the visibility is restored even when the stored
    // dock is gone or no longer allows dragging.
    W->SetPositionVisible(ReadIntProc(Sec, "Visible", W->PositionVisible() ? 1 : 0, Store) != 0);
    const std::string DockedTo = ReadStringProc(Sec, "DockedTo", "", Store);
    if (DockedTo.empty()) continue;
    TComponent* Target = nullptr;
    if (DockedTo != "+") {
      Target = FindDockNamed(Form, DockedTo);
      if (!Target || !dynamic_cast<TTBPositionDock*>(Target)->AllowDrag()) continue;  // the designed place stays
    }
    // Places far beyond the virtual screen are taken back to within a screen
    // of it (a window off every monitor is then moved onto one), so a damaged
    // store can neither lose a window nor make a dock huge; the next save
    // writes what the window then has.
    const TRect Screen = VirtualScreenRect();
    W->SetStoredDockRow(std::clamp(ReadIntProc(Sec, "DockRow", W->StoredDockRow(), Store), 0, kTBMaxDockRow));
    W->SetStoredDockPos(
        std::clamp(ReadIntProc(Sec, "DockPos", W->StoredDockPos(), Store), -Screen.Width(), Screen.Width()));
    // With a screen from 0 to 1920, a stored 9000 becomes 1920 and -9000 becomes -1920.
    const int FloatLeft =
        std::clamp(ReadIntProc(Sec, "FloatLeft", 0, Store), Screen.Left - Screen.Width(), Screen.Right);
    const int FloatTop =
        std::clamp(ReadIntProc(Sec, "FloatTop", 0, Store), Screen.Top - Screen.Height(), Screen.Bottom);
    W->LoadExtraPosition(Data);
    // Set for docked windows too, since the saver writes the floating place whatever the window's
    // state.
    W->SetFloatingPosition({FloatLeft, FloatTop});
    if (Target) {
      W->DockInto(Target);
    } else {
      W->MakeFloating();
      W->MoveOnScreen(true);
      // The last dock matters only to a floating window. If no dock of that name is found, the
      // present one is kept.
      if (W->UseLastDock())
        if (TComponent* Last = FindDockNamed(Form, ReadStringProc(Sec, "LastDock", "", Store)))
          W->SetLastDockComponent(Last);
    }
    W->Arrange();
    W->ExtraPositionLoaded(Data);
    // A place from a larger or another monitor layout may leave part of the
    // window off the screen, now that it has its size.
    if (!Target) W->PlaceRestored();
  }
}

void SaveDockablePositions(TComponent* Form, const TTBPositionWriteIntProc& WriteIntProc,
                           const TTBPositionWriteStringProc& WriteStringProc, void* Store) {
  const TTBWritePositionData Data{WriteIntProc, WriteStringProc, Store};
  for (int I = 0; I < Form->ComponentCount(); ++I) {
    TComponent* C = Form->Components(I);
    auto* W = dynamic_cast<TTBPositionWindow*>(C);
    if (!W || C->Name().empty()) continue;
    std::string DockedTo;
    if (W->Floating()) {
      DockedTo = "+";
    } else if (TComponent* Dock = W->CurrentDockComponent()) {
      // A dock that does not allow dragging leaves DockedTo empty, which the loader takes as
      // leaving the window where it is.
      if (dynamic_cast<TTBPositionDock*>(Dock)->AllowDrag()) {
        // Raised before anything is written for this window, but windows earlier in component
        // order have been stored by then.
        if (Dock->Name().empty()) throw Exception(kTBPositionNoDockName);
        DockedTo = Dock->Name();
      }
    } else {
      continue;  // inside some other window: not ours to place
    }
    const std::string LastDock = W->LastDockComponent() ? W->LastDockComponent()->Name() : std::string();
    const std::string& Sec = C->Name();
    WriteIntProc(Sec, kRev, kRevision, Store);
    WriteIntProc(Sec, "Visible", W->PositionVisible() ? 1 : 0, Store);
    WriteStringProc(Sec, "DockedTo", DockedTo, Store);
    WriteStringProc(Sec, "LastDock", LastDock, Store);
    WriteIntProc(Sec, "DockRow", W->StoredDockRow(), Store);
    WriteIntProc(Sec, "DockPos", W->StoredDockPos(), Store);
    WriteIntProc(Sec, "FloatLeft", W->FloatingPosition().X, Store);
    WriteIntProc(Sec, "FloatTop", W->FloatingPosition().Y, Store);
    W->SaveExtraPosition(Data);
  }
}

namespace {

struct TRegStore {
  HKEY Root;
  std::string Path;
};

// Present tells a missing value from one stored as empty text, as both return an empty string. The
// key is opened anew for each value.
std::string RegRead(const TRegStore& S, const std::string& Section, const std::string& Value, bool& Present) {
  TRegistry R;
  R.SetAccess(KEY_QUERY_VALUE);
  R.SetRootKey(S.Root);
  Present = false;
  if (!R.OpenKeyReadOnly(S.Path + "\\" + Section) || !R.ValueExists(Value)) return {};
  Present = true;
  return R.ReadString(Value);  // a value of another kind raises the read error
}

void RegWrite(const TRegStore& S, const std::string& Section, const std::string& Value, const std::string& Data) {
  TRegistry R;
  R.SetRootKey(S.Root);
  if (!R.OpenKey(S.Path + "\\" + Section, true)) throw ERegistryException("Failed to create key " + Section);
  R.WriteString(Value, Data);
  R.CloseKey();
}

}  // namespace

void LoadToolbarPositionsFromRegistry(TComponent* Form, HKEY RootKey, const std::string& BaseRegistryKey) {
  TRegistry R;
  R.SetAccess(KEY_QUERY_VALUE);
  R.SetRootKey(RootKey);
  // Leaves before the docks are locked or a window is touched.
  if (!R.OpenKeyReadOnly(BaseRegistryKey)) return;
  R.CloseKey();
  // Lives on the stack and is handed on by address, which works because the callbacks run only
  // during the call below.
  TRegStore S{RootKey, BaseRegistryKey};
  LoadDockablePositions(
      Form,
      [](const std::string& Sec, const std::string& V, int Def, void* St) {
        bool Present = false;
        const std::string T = RegRead(*static_cast<TRegStore*>(St), Sec, V, Present);
        return TBParseStoredInteger(T, Present, Def);
      },
      [](const std::string& Sec, const std::string& V, const std::string& Def, void* St) {
        bool Present = false;
        const std::string T = RegRead(*static_cast<TRegStore*>(St), Sec, V, Present);
        // Text stored as empty is returned as empty, not replaced by the default, unlike integers,
        // where empty text gives the default.
        return Present ? T : Def;
      },
      &S);
}

void SaveToolbarPositionsToRegistry(TComponent* Form, HKEY RootKey, const std::string& BaseRegistryKey) {
  {
    // Makes the base key first, so a failure is raised before any window is stored, and the key
    // exists even when the form has no windows to save.
    TRegistry R;
    R.SetRootKey(RootKey);
    if (!R.OpenKey(BaseRegistryKey, true)) throw ERegistryException("Failed to create key " + BaseRegistryKey);
    R.CloseKey();
  }
  TRegStore S{RootKey, BaseRegistryKey};
  SaveDockablePositions(
      Form,
      [](const std::string& Sec, const std::string& V, int Data, void* St) {
        // Integers are stored as decimal text, which is why one RegRead serves both kinds and
        // loading parses them with TBParseStoredInteger.
        RegWrite(*static_cast<TRegStore*>(St), Sec, V, std::to_string(Data));
      },
      [](const std::string& Sec, const std::string& V, const std::string& Data, void* St) {
        RegWrite(*static_cast<TRegStore*>(St), Sec, V, Data);
      },
      &S);
}
