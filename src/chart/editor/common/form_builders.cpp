// The label and button builders the editor forms lay themselves out with, and firing OnDestroy once.
#include "chart/editor/common/form_builders.h"

namespace editorbuild {

// Only the position is set, no width or height, unlike Make. A null or empty Name leaves the label
// unnamed.
TLabel* MakeLabel(TComponent* Owner, TWinControl* Parent, const char* Name, int Left, int Top,
                  const std::string& Caption, TWinControl* Focus) {
  auto* l = new TLabel(Owner);
  if (Name && *Name) l->SetName(Name);
  l->SetLeft(Left);
  l->SetTop(Top);
  l->SetCaption(Caption);
  l->SetFocusControl(Focus);
  l->SetParent(Parent);
  return l;
}

TButton* MakeOkButton(TComponent* Owner, TWinControl* Parent, const char* Name, int Left, int Top) {
  auto* b = Make<TButton>(Owner, Parent, Name, Left, Top, 75, 25, "OK");
  b->SetDefault(true);
  b->SetModalResult(mrOk);
  return b;
}

TButton* MakeCancelButton(TComponent* Owner, TWinControl* Parent, const char* Name, int Left, int Top) {
  auto* b = Make<TButton>(Owner, Parent, Name, Left, Top, 75, 25, "Cancel");
  b->SetCancel(true);
  b->SetModalResult(mrCancel);
  return b;
}

void SetHelpTopics(std::initializer_list<std::pair<TControl*, int>> Topics) {
  // Each control is dereferenced unchecked, so no entry may be null.
  for (const auto& [control, topic] : Topics) control->SetHelpContext(topic);
}

void FireOnDestroy(TCustomForm* Form) {
  if (!Form->OnDestroy) return;
  // The handler is moved to a local, so it stays alive while it runs even if it assigns OnDestroy.
  TNotifyEvent handler = std::move(Form->OnDestroy);
  // Cleared before the call, since a move need not leave the source empty; a second call, even
  // from inside the handler, then returns at the check above.
  Form->OnDestroy = nullptr;
  handler(Form);
}

}  // namespace editorbuild
