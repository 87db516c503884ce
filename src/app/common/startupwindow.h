// The windows of the start-up list, each made on its first need instead of
// before the main window shows: the first window comes sooner and the program
// holds only the windows that were used. A window of the list is reached only
// through its TStartUpWindow, whose one maker makes it on the application.
#pragma once

#include <stdexcept>
#include <vector>

#include "platform/ui/application/forms.h"

// A place of the start-up list, whatever its window's class: each place
// enters the list as the program starts, so the list is every place there is.
class TStartUpPlace {
public:
  TStartUpPlace(const TStartUpPlace&) = delete;
  TStartUpPlace& operator=(const TStartUpPlace&) = delete;
  // The window, made now when it is not yet.
  virtual TCustomForm* Window() = 0;
  // The window where it is made, else nil.
  virtual TCustomForm* MadeWindow() const = 0;

protected:
  TStartUpPlace();
  ~TStartUpPlace() = default;
};

// Whether the windows of the start-up list are to be had: from the start of
// the program (CreateStartUpWindows) until its windows go. While they are, a
// window asked for is made; past them, one not made is nil, as a freed one is.
class TStartUpWindows {
public:
  static void Open() { FOpen = true; }
  static void Close() { FOpen = false; }
  static bool IsOpen() { return FOpen; }
  // Every place of the list.
  static const std::vector<TStartUpPlace*>& Places() { return List(); }
  // Every window of the list, each made where it is not yet, in the order of
  // the places.
  static std::vector<TCustomForm*> MakeAll();
  // Every window of the list that is made, freed as the application frees
  // them.
  static void FreeAll();

private:
  friend class TStartUpPlace;
  static std::vector<TStartUpPlace*>& List() {
    static std::vector<TStartUpPlace*> places;
    return places;
  }
  static inline bool FOpen = false;
};

inline TStartUpPlace::TStartUpPlace() { TStartUpWindows::List().push_back(this); }

inline std::vector<TCustomForm*> TStartUpWindows::MakeAll() {
  std::vector<TCustomForm*> windows;
  for (TStartUpPlace* p : Places()) windows.push_back(p->Window());
  return windows;
}

inline void TStartUpWindows::FreeAll() {
  for (TStartUpPlace* p : Places()) delete p->MadeWindow();
}

template <class T>
class TStartUpWindow final : public TStartUpPlace {
public:
  TStartUpWindow() = default;

  // The window, made now when it is not yet: a command that shows or fills
  // it.
  T* operator->() { return Get(); }
  T& operator*() { return *Get(); }
  T* Get() {
    if (!FWindow) Make();
    return FWindow;
  }
  // The window where it is made, else nil: what only a made window can hold
  // (changes, a question, a place on the screen) is asked here, and asking
  // makes none.
  T* Made() const { return FWindow; }
  TCustomForm* Window() override { return Get(); }
  TCustomForm* MadeWindow() const override { return FWindow; }
  // Whether the window is there or to be had; asking makes none.
  explicit operator bool() const { return FWindow || TStartUpWindows::IsOpen(); }
  // What is done to the window as it is made (the macro window's links to the
  // main window).
  void SetOnMade(void (*OnMade)(T&)) { FOnMade = OnMade; }
  // A window made apart (a test's own, with an owner of its choosing) put in
  // the empty place as the made one; it leaves the place as it goes.
  T* StandIn(T* Window) {
    if (FWindow) throw std::logic_error("a start-up window stands in a place that holds one");
    FWindow = Window;
    return Window;
  }

private:
  // The window forgets itself as it goes.
  friend T;
  void Forget(const T* Window) {
    if (FWindow == Window) FWindow = nullptr;
  }
  void Make() {
    // Set before its OnCreate runs, as the start-up list always set it. A
    // window of the list comes after the main window and is never the
    // application's main form (whose close ends the program), even where
    // there is none (a test's, or past the main window's end).
    const bool hadMain = Application->MainForm() != nullptr;
    Application->CreateForm(FWindow);
    if (!hadMain && Application->MainForm() == FWindow) Application->SetMainForm(nullptr);
    if (FOnMade) FOnMade(*FWindow);
  }

  T* FWindow = nullptr;
  void (*FOnMade)(T&) = nullptr;
};
