// Declarations of what the chart editor's panels and controls publish of the
// platform's control beyond what every control publishes: the pop-up menu,
// the drag mode and the drag and context events, and events held in members.
#pragma once

#include <utility>

#include "platform/ui/application/classes.h"
#include "platform/ui/controls/controls.h"
#include "platform/ui/controls/uitypes.h"
#include "platform/ui/menus/menus.h"

// An event held in a member of T (or of a class T derives from).
template <class T, class Ev, class C>
void PublishMemberEvent(TClassInfo& c, const char* Name, Ev C::*Field) {
  c.Method<T, Ev>(
      Name, [Field](T* o) { return static_cast<bool>(o->*Field); }, [Field](T* o, Ev e) { o->*Field = std::move(e); });
}

// A Boolean held in a member, with its default.
template <class T, class C>
void PublishMemberBoolean(TClassInfo& c, const char* Name, bool C::*Field, bool Default) {
  c.Boolean<T>(
      Name, [Field](T* o) { return o->*Field; }, [Field](T* o, bool v) { o->*Field = v; }, Default);
}

// The drag events.
template <class T>
void PublishDragEvents(TClassInfo& c) {
  PublishMemberEvent<T>(c, "OnDragDrop", &T::OnDragDrop);
  PublishMemberEvent<T>(c, "OnDragOver", &T::OnDragOver);
  PublishMemberEvent<T>(c, "OnEndDrag", &T::OnEndDrag);
  PublishMemberEvent<T>(c, "OnStartDrag", &T::OnStartDrag);
}

// PopupMenu, DragMode, the drag events and OnContextPopup.
template <class T>
void PublishMenuAndDrag(TClassInfo& c) {
  c.template Object<T, TPopupMenu>("PopupMenu", &T::PopupMenu, &T::SetPopupMenu);
  c.Enum<T>(
      "DragMode", DragModeEnumInfo(), [](T* o) { return static_cast<int64_t>(o->DragMode()); },
      [](T* o, int64_t v) { o->SetDragMode(static_cast<TDragMode>(v)); }, dmManual);
  PublishDragEvents<T>(c);
  PublishMemberEvent<T>(c, "OnContextPopup", &T::OnContextPopup);
}
