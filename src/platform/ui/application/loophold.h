// What a loop that lets the window system's events through holds.
//
// While ProcessMessages, a nested or a modal loop runs, any handler may run:
// one may free the tool an animation runs, the window a loop fills, the
// chart it draws. The loop names what it holds in a TLoopHold; every pump
// (TApplication::ProcessMessages and HandleMessage) takes one and answers
// whether all of it is still there, and a loop that finds something gone
// touches none of it again. The hold is told through the components' free
// notifications, so nothing that frees a component has to know of it.
#pragma once

#include <initializer_list>
#include <memory>

class TComponent;

class TLoopHold {
public:
  // Holds each of Held (nils are left out).
  TLoopHold(std::initializer_list<TComponent*> Held);
  // A loop that holds nothing of its own (a test's pump, the main loop).
  static const TLoopHold& Nothing();
  ~TLoopHold();
  TLoopHold(const TLoopHold&) = delete;
  TLoopHold& operator=(const TLoopHold&) = delete;

  // Holds one more (nil: nothing).
  void Add(TComponent* Held);
  // Whether everything held is still there: none freed, none being freed.
  bool Kept() const;
  // Whether Held, one of those held, is still there.
  bool Kept(const TComponent* Held) const;

private:
  class TWatch;
  std::unique_ptr<TWatch> FWatch;
};
