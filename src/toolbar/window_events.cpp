// Registering the toolbar library's handlers for window events, with shared watches counted per user.
#include "toolbar/window_events.h"

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "platform/ui/application/windowevents.h"

namespace {

// One user's registration of a handler. Types records which hook types this record has already
// been counted for, so a release gives back exactly what was taken.
struct THookUserData {
  THookUserData* Prev = nullptr;  // older record
  TObject* User = nullptr;
  THookTypes Types = 0;
};

// One entry per distinct handler, however many users registered it. An event therefore calls the
// handler once, not once per user.
struct THookProcData {
  THookHandler Handler = nullptr;
  THookCodes Codes;
  THookUserData* Last = nullptr;  // newest record of the chain
};

// Both arrays are indexed by hook type, and a zero handle means no watch is installed. RefCount
// counts user records, not users: one user registering two handlers for hcGetMessage brings
// RefCount[2] to 2.
struct THookInfo {
  uintptr_t Handles[kHookTypeCount] = {};
  int RefCount[kHookTypeCount] = {};
  ~THookInfo();
};

// Plain pointers, made and freed with their first and last watch: nothing
// of them is destroyed when the thread ends, where the exit's handlers may
// still reach them.
thread_local THookInfo* tHookInfo = nullptr;
thread_local std::vector<THookProcData*>* tHandlers = nullptr;

// These message numbers only carry the event kind from ForwardWindowEvent to CallWndProcHook,
// which turns them back into hook codes.
constexpr WPARAM kWmActivate = 0x0006, kWmActivateApp = 0x001C, kWmWindowPosChanged = 0x0047;

// One watch per hook type, each passing on only the events of its type.
void ForwardWindowEvent(TWindowEventKind Kind, HWND Wnd, WPARAM WParam, LPARAM LParam) {
  switch (Kind) {
    case wekActivate: CallWndProcHook(kWmActivate, Wnd, WParam, LParam); break;
    case wekActivateApp: CallWndProcHook(kWmActivateApp, Wnd, WParam, LParam); break;
    case wekWindowPosChanged: CallWndProcHook(kWmWindowPosChanged, Wnd, WParam, LParam); break;
    default: break;
  }
}

void ForwardDestroyWindow(TWindowEventKind Kind, HWND Wnd, WPARAM, LPARAM) {
  if (Kind == wekDestroyWindow) CBTDestroyWindowHook(Wnd);
}

void ForwardGetMessage(TWindowEventKind Kind, HWND, WPARAM WParam, LPARAM LParam) {
  if (Kind == wekGetMessage) GetMessageHook(WParam, LParam);
}

uintptr_t DefaultInstall(int HookType) {
  switch (HookType) {
    case 0: return AddWindowEventProc(ForwardWindowEvent);
    case 1: return AddWindowEventProc(ForwardDestroyWindow);
    default: return AddWindowEventProc(ForwardGetMessage);
  }
}

void DefaultRemove(int, uintptr_t Handle) { RemoveWindowEventProc(Handle); }

// One installer serves all threads, while the counts and handlers are kept per thread.
THookInstaller gInstaller{DefaultInstall, DefaultRemove};

// Watches set up are taken down with the last user's release.
THookInfo::~THookInfo() {
  for (int T = 0; T < kHookTypeCount; ++T)
    if (Handles[T] != 0) gInstaller.Remove(T, Handles[T]);
}

// Counted is the Types field of the user's record. A type already marked there is not counted
// again, so repeated registrations by one user still need a single release.
void AddHookTypes(THookTypes Types, THookTypes& Counted) {
  if (!tHookInfo) tHookInfo = new THookInfo;
  for (int T = 0; T < kHookTypeCount; ++T)
    if ((Types & (1u << T)) && !(Counted & (1u << T))) {
      ++tHookInfo->RefCount[T];
      Counted |= 1u << T;
    }
  // Installing waits until all counts are recorded: if Install throws, the record still shows what
  // has to be released. Testing Counted rather than Types also retries a type whose earlier
  // install left no handle.
  for (int T = 0; T < kHookTypeCount; ++T)
    if ((Counted & (1u << T)) && tHookInfo->Handles[T] == 0) tHookInfo->Handles[T] = gInstaller.Install(T);
}

void ReleaseHookTypes(THookTypes Types, bool Forced) {
  if (!tHookInfo) return;
  for (int T = 0; T < kHookTypeCount; ++T) {
    if (!(Types & (1u << T))) continue;
    if (!Forced && tHookInfo->RefCount[T] > 0) --tHookInfo->RefCount[T];
    if ((Forced || tHookInfo->RefCount[T] == 0) && tHookInfo->Handles[T] != 0) {
      const uintptr_t H = tHookInfo->Handles[T];
      // The handle is cleared before Remove runs, so InstalledHook already reports 0 during that
      // call.
      tHookInfo->Handles[T] = 0;
      gInstaller.Remove(T, H);
    }
  }
  // The registry goes only when no type has a count or a handle left.
  for (int T = 0; T < kHookTypeCount; ++T)
    if (tHookInfo->RefCount[T] != 0 || tHookInfo->Handles[T] != 0) return;
  delete std::exchange(tHookInfo, nullptr);
}

THookProcData* FindProcData(THookHandler Handler) {
  if (!tHandlers) return nullptr;
  for (auto* D : *tHandlers)
    if (D->Handler == Handler) return D;
  return nullptr;
}

template <class F>
void CallHandlers(THookCode Code, F&& Call) {
  if (!tHandlers) return;
  // The count is taken once, so a handler registered during the event is first called at the next
  // one.
  const size_t Count = tHandlers->size();
  for (size_t I = 0; I < Count; ++I) {
    try {
      // The list may shrink while handlers run.
      if (!tHandlers || I >= tHandlers->size()) break;
      THookProcData* D = (*tHandlers)[I];
      // D is not touched after the call, because the handler may unregister itself and free it.
      if (D->Codes.Contains(Code)) Call(D->Handler);
    } catch (...) {
      // One failing handler must not stop the others.
    }
  }
}

}  // namespace

// Bit N stands for hook type N: hcActivateApp with hcDestroyWindow gives 1 | 2 = 3, and hcActivate
// with hcActivateApp gives just 1, as they share a watch.
THookTypes HookTypesForCodes(THookCodes Codes) {
  THookTypes R = 0;
  if (Codes.Contains(hcActivate) || Codes.Contains(hcActivateApp) || Codes.Contains(hcWindowPosChanged)) R |= 1u << 0;
  if (Codes.Contains(hcDestroyWindow)) R |= 1u << 1;
  if (Codes.Contains(hcGetMessage)) R |= 1u << 2;
  return R;
}

void RegisterHookHandler(TObject* User, THookHandler Handler, THookCodes Codes) {
  if (!tHandlers) tHandlers = new std::vector<THookProcData*>;
  THookUserData* Rec = nullptr;
  if (THookProcData* D = FindProcData(Handler)) {
    for (THookUserData* U = D->Last; U; U = U->Prev)
      if (U->User == User) {
        AddHookTypes(HookTypesForCodes(Codes), U->Types);
        return;
      }
    // The record is linked before its types are counted, so UnregisterHookHandler can find it even
    // if installing throws.
    Rec = new THookUserData{D->Last, User, 0};
    D->Last = Rec;
    AddHookTypes(HookTypesForCodes(Codes), Rec->Types);
    return;
  }
  // The smart pointers own both records until push_back has succeeded; if it throws, nothing leaks
  // and the list is unchanged.
  auto RecOwned = std::make_unique<THookUserData>();
  RecOwned->User = User;
  auto Data = std::make_unique<THookProcData>();
  Data->Handler = Handler;
  Data->Codes = Codes;
  Data->Last = RecOwned.get();
  tHandlers->push_back(Data.get());
  Rec = RecOwned.release();
  Data.release();
  AddHookTypes(HookTypesForCodes(Codes), Rec->Types);
}

// Drops the user's record for this handler and all types counted in it. An unknown handler or user
// is ignored.
void UnregisterHookHandler(TObject* User, THookHandler Handler) {
  if (!tHandlers) return;
  THookProcData* D = FindProcData(Handler);
  if (!D) return;
  THookUserData* Newer = nullptr;
  THookUserData* U = D->Last;
  while (U && U->User != User) {
    Newer = U;
    U = U->Prev;
  }
  if (!U) return;
  // Three cases: a newer record is linked past this one, the next older becomes the newest, or,
  // with no record left, the handler's entry goes too.
  if (Newer) Newer->Prev = U->Prev;
  else if (U->Prev) D->Last = U->Prev;
  else {
    tHandlers->erase(std::find(tHandlers->begin(), tHandlers->end(), D));
    delete D;
  }
  const THookTypes Types = U->Types;
  delete U;
  ReleaseHookTypes(Types, false);
  if (tHandlers && tHandlers->empty()) delete std::exchange(tHandlers, nullptr);
}

// Returns the previous installer so that the caller can restore it. Swap only while no watch is
// installed, since handles are removed through the installer set at that moment.
THookInstaller SetHookInstaller(THookInstaller Installer) {
  THookInstaller Old = gInstaller;
  gInstaller = Installer;
  return Old;
}

// Messages other than these three reach no handler.
void CallWndProcHook(unsigned Msg, HWND Wnd, WPARAM WParam, LPARAM LParam) {
  THookCode Code;
  if (Msg == kWmActivate) Code = hcActivate;
  else if (Msg == kWmActivateApp) Code = hcActivateApp;
  else if (Msg == kWmWindowPosChanged) Code = hcWindowPosChanged;
  else return;
  CallHandlers(Code, [&](THookHandler H) { H(Code, Wnd, WParam, LParam); });
}

void CBTDestroyWindowHook(HWND Wnd) {
  CallHandlers(hcDestroyWindow, [&](THookHandler H) { H(hcDestroyWindow, Wnd, 0, 0); });
}

void GetMessageHook(WPARAM WParam, LPARAM LParam) {
  CallHandlers(hcGetMessage, [&](THookHandler H) { H(hcGetMessage, 0, WParam, LParam); });
}

// HookType must be below kHookTypeCount, as it is not checked. The answers here concern the
// calling thread only.
uintptr_t InstalledHook(int HookType) { return tHookInfo ? tHookInfo->Handles[HookType] : 0; }
int HookRefCount(int HookType) { return tHookInfo ? tHookInfo->RefCount[HookType] : 0; }
bool HookRegistryExists() { return tHookInfo != nullptr || tHandlers != nullptr; }
