// Declarations of what the grid's controls publish of the platform's
// control, shared by the classes that publish the same ones.
#pragma once

#include <utility>

#include "platform/ui/application/classes.h"
#include "platform/ui/controls/controls.h"
#include "platform/ui/controls/uitypes.h"
#include "platform/ui/menus/menus.h"

// An event held in a member of T (or of a class T derives from).
template <class T, class Ev, class C>
void PublishEvent(TClassInfo& c, const char* Name, Ev C::*Field) {
  c.Method<T, Ev>(
      Name, [Field](T* o) { return static_cast<bool>(o->*Field); }, [Field](T* o, Ev e) { o->*Field = std::move(e); });
}

// PopupMenu, DragMode and the drag events.
template <class T>
void PublishMenuAndDrag(TClassInfo& c) {
  c.Object<T, TPopupMenu>("PopupMenu", &T::PopupMenu, &T::SetPopupMenu);
  c.Enum<T>(
      "DragMode", DragModeEnumInfo(), [](T* o) { return static_cast<int64_t>(o->DragMode()); },
      [](T* o, int64_t v) { o->SetDragMode(static_cast<TDragMode>(v)); }, dmManual);
  PublishEvent<T>(c, "OnDragDrop", &T::OnDragDrop);
  PublishEvent<T>(c, "OnDragOver", &T::OnDragOver);
  PublishEvent<T>(c, "OnEndDrag", &T::OnEndDrag);
  PublishEvent<T>(c, "OnStartDrag", &T::OnStartDrag);
}

// An edit's border and the above.
template <class T>
void PublishEditBorderMenuAndDrag(TClassInfo& c) {
  c.Enum<T>("BorderStyle", BorderStyleEnumInfo(), &T::BorderStyle, &T::SetBorderStyle, bsSingle);
  PublishMenuAndDrag<T>(c);
}

// The platform combo box's own: its look, its list and its events.
template <class T>
void PublishComboProperties(TClassInfo& c) {
  PublishMenuAndDrag<T>(c);
  c.Integer<T>("MaxLength", &T::MaxLength, &T::SetMaxLength, 0);
  PublishEvent<T>(c, "OnChange", &T::OnChange);
  PublishEvent<T>(c, "OnDropDown", &T::OnDropDown);
  PublishEvent<T>(c, "OnDrawItem", &T::OnDrawItem);
  PublishEvent<T>(c, "OnMeasureItem", &T::OnMeasureItem);
}

// The control's caption, published as Text.
template <class T>
void PublishCaptionAsText(TClassInfo& c) {
  c.String<T>(
      "Text", [](T* o) { return o->Text(); }, [](T* o, const std::string& v) { o->SetText(v); });
}
