// The marks-tip tool editor's form: series, what the tip shows, move or click, and delay.
#include "chart/extra/tool_editors/marks_tip_tool_editor.h"

#include "chart/editor/common/form_builders.h"
#include "chart/editor/pages/series_page.h"
#include "chart/series/tools.h"

using namespace editorbuild;

// Sets what a marks tip tool shows, for which series, on which mouse action and after what delay.
// The style names are not written here: FormCreate builds a series page and copies the items of
// its marks style group. FormShow then loads the tool's values with FLoading raised, and the
// handlers write later changes through Writing, which needs both a tool and a finished load.
ZV_CLASS_IMPL_NOPROPS(TMarksTipToolEdit, TSeriesToolEditor)

TMarksTipToolEdit::TMarksTipToolEdit(TComponent* AOwner) : TSeriesToolEditor(AOwner) {
  SetClientWidth(300);
  SetClientHeight(150);
  CBMarkStyle = Make<TComboFlat>(this, this, "CBMarkStyle", 64, 36, 145, 21);
  CBMarkStyle->SetStyle(csDropDownList);
  Label2 = MakeLabel(this, this, "Label2", 8, 40, "S&tyle:", CBMarkStyle);
  RGMouseAction = Make<TRadioGroup>(this, this, "RGMouseAction", 8, 64, 201, 41, "Mouse action:");
  RGMouseAction->SetColumns(2);
  RGMouseAction->Items()->Add("Move");
  RGMouseAction->Items()->Add("Click");
  EDelay = Make<TEdit>(this, this, "EDelay", 64, 116, 49, 21);
  EDelay->SetText("0");
  UDDelay = Make<TUpDown>(this, this, "UDDelay", 113, 116, 15, 21);
  UDDelay->SetMin(0);
  UDDelay->SetMax(30000);
  UDDelay->SetIncrement(50);
  UDDelay->SetThousands(false);
  UDDelay->SetAssociate(EDelay);
  Label3 = MakeLabel(this, this, "Label3", 8, 120, "&Delay:", EDelay);
  Label4 = MakeLabel(this, this, "Label4", 136, 120, "msec.");
  SetHelpTopics({{CBMarkStyle, 1545}, {RGMouseAction, 1544}, {EDelay, 1546}, {UDDelay, 1546}});

  CBMarkStyle->OnChange = [this](TObject*) {
    // An index of -1 means no selection, which must not be cast to a style.
    if (Writing() && CBMarkStyle->ItemIndex() >= 0)
      Tip()->SetStyle(static_cast<TSeriesMarksStyle>(CBMarkStyle->ItemIndex()));
  };
  RGMouseAction->OnClick = [this](TObject*) {
    if (Writing() && RGMouseAction->ItemIndex() >= 0)
      Tip()->SetMouseAction(static_cast<TMarkToolMouseAction>(RGMouseAction->ItemIndex()));
  };
  EDelay->OnChange = [this](TObject*) {
    if (Writing() && FormShowing(this)) Tip()->SetMouseDelay(UDDelay->Position());
  };
  // Comes after the controls are built because FormCreate fills CBMarkStyle.
  FormCreate(this);
}

// The series page is created without an owner, so no other component frees it.
TMarksTipToolEdit::~TMarksTipToolEdit() { delete FSeriesPage; }

void TMarksTipToolEdit::FormCreate(TObject* Sender) {
  TSeriesToolEditor::FormCreate(Sender);
  // A repeated call keeps the first page; building another would lose the pointer to it.
  if (FSeriesPage) return;
  FSeriesPage = new TFormGrafSeries(nullptr);
  // The order copied here must follow TSeriesMarksStyle, as the list index is cast to that type
  // and set from it.
  CBMarkStyle->Items()->Assign(*FSeriesPage->RGMarkStyle->Items());
}

TMarksTipTool* TMarksTipToolEdit::Tip() const { return dynamic_cast<TMarksTipTool*>(FTool); }

void TMarksTipToolEdit::FormShow(TObject* Sender) {
  FLoading = true;
  TSeriesToolEditor::FormShow(Sender);
  if (TMarksTipTool* t = Tip()) {
    // Only the text of entry 0 changes; a tool with no series selects that entry, so here it reads
    // as every series.
    if (CBSeries->Items()->Count() > 0) CBSeries->Items()->Put(0, "(all)");
    CBSeries->SetItemIndex(t->Series() ? CBSeries->Items()->IndexOfObject(t->Series()) : 0);
    CBMarkStyle->SetItemIndex(t->Style());
    // The two choices stand for the values of TMarkToolMouseAction by position, so their order
    // must not change alone.
    RGMouseAction->SetItemIndex(t->MouseAction());
    UDDelay->SetPosition(t->MouseDelay());
  }
  FLoading = false;
}
