// The string grid's search footer panel (TPlusStringGrid::SearchPanel).
#pragma once

#include <string>

#include "platform/ui/controls/extctrls.h"

class TEdit;
class TCheckBox;
class TPlusGridButton;

// The search strip at the grid's bottom: close button, text box, find next,
// find previous, highlight toggle and match-case box.
class TSearchPanel : public TCustomPanel {
  ZV_CLASS(TSearchPanel)
public:
  explicit TSearchPanel(TComponent* AOwner);
  TColor ColorTo() const { return FColorTo; }
  void SetColorTo(TColor v);
  TPlusGridButton* CloseButton() const { return FClose; }
  TEdit* SearchEdit() const { return FEdit; }
  TPlusGridButton* FindNextButton() const { return FNext; }
  TPlusGridButton* FindPrevButton() const { return FPrev; }
  TPlusGridButton* HighlightButton() const { return FHighlight; }
  TCheckBox* MatchCaseBox() const { return FMatchCase; }
  // Captions and hints as the grid last applied them; put on the buttons
  // when the window is made and at once when it exists.
  void SetTexts(const std::string& Next, const std::string& Prev, const std::string& Highlight,
                const std::string& MatchCase, const std::string& HintClose, const std::string& HintNext,
                const std::string& HintPrev, const std::string& HintHighlight);
  // Shows the buttons that are switched on and places the match-case box.
  void ArrangeControls(bool ShowClose, bool ShowNext, bool ShowPrev, bool ShowHighlight, bool ShowMatchCase);
  TNotifyEvent OnForwardClick, OnBackwardClick, OnEditChange, OnExitClick, OnHighlightClick;

protected:
  void Paint() override;
  void CreateWnd() override;

private:
  void EditChanged();
  void ApplyTexts();
  TColor FColorTo = clNone;
  TPlusGridButton *FClose, *FNext, *FPrev, *FHighlight;
  TEdit* FEdit;
  TCheckBox* FMatchCase;
  std::string FTexts[8];
};
