// The control makers of the program's windows.
#include "app/common/formbuilders.h"

namespace {

// Owned by Owner, named when a name is given, on Parent, showing Caption
// and Hint when they are given.
template <class T>
T* Placed(TComponent* Owner, TWinControl* Parent, const std::string& Name, const std::string& Caption = "",
          const std::string& Hint = "") {
  T* c = new T(Owner);
  if (!Name.empty()) c->SetName(Name);
  c->SetParent(Parent);
  if (!Caption.empty()) c->SetCaption(Caption);
  if (!Hint.empty()) c->SetHint(Hint);
  return c;
}

template <class T>
T* Bounded(T* c, int Left, int Top, int Width, int Height) {
  c->SetBounds(Left, Top, Width, Height);
  return c;
}

}  // namespace

TLabel* NewLabel(TComponent* Owner, TWinControl* Parent, const std::string& Caption, int Left, int Top,
                 const std::string& Name) {
  auto* l = Placed<TLabel>(Owner, Parent, Name, Caption);
  l->SetLeft(Left);
  l->SetTop(Top);
  return l;
}

TLabel* NewSizedLabel(TComponent* Owner, TWinControl* Parent, const std::string& Caption, int Left, int Top, int Width,
                      int Height) {
  return Bounded(Placed<TLabel>(Owner, Parent, "", Caption), Left, Top, Width, Height);
}

TEdit* NewEdit(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top, int Width,
               int Height) {
  return Bounded(Placed<TEdit>(Owner, Parent, Name), Left, Top, Width, Height);
}

TCheckBox* NewCheck(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top, int Size) {
  return Bounded(Placed<TCheckBox>(Owner, Parent, Name), Left, Top, Size, Size);
}

TCheckBox* NewCaptionedCheck(TComponent* Owner, TWinControl* Parent, const std::string& Name,
                             const std::string& Caption, int Left, int Top, int Width, const std::string& Hint) {
  return Bounded(Placed<TCheckBox>(Owner, Parent, Name, Caption, Hint), Left, Top, Width, kCheckSize);
}

TComboBox* NewList(TComponent* Owner, TWinControl* Parent, const std::string& Name, int Left, int Top, int Width,
                   std::initializer_list<const char*> Items, int Height) {
  auto* c = Placed<TComboBox>(Owner, Parent, Name);
  c->SetStyle(csDropDownList);
  c->SetBounds(Left, Top, Width, Height);
  for (const char* i : Items) c->Items()->Add(i);
  return c;
}

TGroupBox* NewGroup(TComponent* Owner, TWinControl* Parent, const std::string& Caption, int Left, int Top, int Width,
                    int Height) {
  return Bounded(Placed<TGroupBox>(Owner, Parent, "", Caption), Left, Top, Width, Height);
}

TButton* NewButton(TComponent* Owner, TWinControl* Parent, const std::string& Caption, int Left, int Top, int Width,
                   int Height, const std::string& Hint) {
  return Bounded(Placed<TButton>(Owner, Parent, "", Caption, Hint), Left, Top, Width, Height);
}
