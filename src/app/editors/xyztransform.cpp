// The XYZ transformation dialog: a 3 x 4 grid of edits, the determinant shown as they change, stored on OK.
#include "app/editors/xyztransform.h"

#include "app/common/formbuilders.h"
#include "app/state/programstate.h"
#include "model/crystal.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/format.h"
#include "platform/ui/controls/typednumbers.h"

TStartUpWindow<TFormTrans> FormTrans;

ZV_CLASS_IMPL_NOPROPS(TFormTrans, TForm)

namespace {

// The labels the boxes stand under and beside, which name them: "Xnew, T".
const char* const kTransformHeads[4] = {"X", "Y", "Z", "T"};
const char* const kTransformRows[3] = {"Xnew", "Ynew", "Znew"};

}  // namespace

// Builds the transformation dialog: a 3 x 4 grid of edits (matrix and
// shift) under column and row headings, the determinant, OK and Cancel.
TFormTrans::TFormTrans(TComponent* AOwner) : TForm(AOwner) {
  SetName("FormTrans");
  SetCaption("XYZ Transformation");
  // First shown beside the window that opened it, then where the user left it.
  SetPosition(poDefaultPosOnly);
  SetBorderStyle(bsDialog);
  // Wide enough for the T column of edits (the rightmost ends at 398).
  SetClientWidth(406);
  SetClientHeight(196);
  const char* names[3][4] = {
      {"edxx", "edxy", "edxz", "edxt"}, {"edyx", "edyy", "edyz", "edyt"}, {"edzx", "edzy", "edzz", "edzt"}};
  for (int c = 0; c < 4; ++c)
    NewSizedLabel(this, this, kTransformHeads[c], 90 + c * 76 + (c == 3 ? 14 : 0) + 26, 10, 12, 16);
  for (int r = 0; r < 3; ++r) {
    NewSizedLabel(this, this, (std::string(kTransformRows[r]) + " =").c_str(), 12, 34 + r * 30, 60, 16);
    NewSizedLabel(this, this, "+", 90 + 3 * 76, 34 + r * 30, 10, 16);
    for (int c = 0; c < 4; ++c) {
      TEdit* e = NewEdit(this, this, names[r][c], 80 + c * 76 + (c == 3 ? 24 : 0), 30 + r * 30, 66, 22);
      if (c < 3) e->OnKeyUp = [this](TObject* s, uint16_t& k, TShiftState sh) { EditKeyUp(s, k, sh); };
      FEdits[r][c] = e;
    }
  }
  edxx = FEdits[0][0], edxy = FEdits[0][1], edxz = FEdits[0][2], edxt = FEdits[0][3];
  edyx = FEdits[1][0], edyy = FEdits[1][1], edyz = FEdits[1][2], edyt = FEdits[1][3];
  edzx = FEdits[2][0], edzy = FEdits[2][1], edzz = FEdits[2][2], edzt = FEdits[2][3];
  NewSizedLabel(this, this, "Determinant = ", 12, 130, 100, 16);
  lbdeter = NewSizedLabel(this, this, "1", 112, 130, 100, 16, "lbdeter");
  btOK = NewButton(this, this, "OK", 214, 160);
  btOK->SetModalResult(mrOk);
  btOK->SetDefault(true);
  btOK->OnClick = [this](TObject* s) { btOKClick(s); };
  btCancel = NewButton(this, this, "Cancel", 302, 160);
  btCancel->SetModalResult(mrCancel);
  btCancel->SetCancel(true);
  OnShow = [this](TObject* s) { FormShow(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
  // Laid out for 96 pixels per inch.
  ScaleToScreen();
}

TFormTrans::~TFormTrans() { FormTrans.Forget(this); }

void TFormTrans::FormShow(TObject*) {
  FWork = std::make_unique<TTransformation>();
  if (Transformation) FWork->Assign(*Transformation);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      FEdits[r][c]->ShowNumber(FWork->Value(r + 1, c + 1), FloatToStrF(FWork->Value(r + 1, c + 1), ffFixed, 4, 4));
  ShowDeterminant();
}

void TFormTrans::FormClose(TObject*, TCloseAction&) { FWork.reset(); }

void TFormTrans::ShowDeterminant() {
  lbdeter->SetCaption(FloatToStrF(FWork ? FWork->Determinant() : 0, ffGeneral, 4, 0));
}

bool TFormTrans::SetValues(bool Report) {
  // All twelve texts are read first: one that is no number leaves the
  // working matrix as it was.
  auto work = std::make_unique<TTransformation>();
  if (FWork) work->Assign(*FWork);
  TTypedNumbers read;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c)
      work->Value(r + 1, c + 1) = read.Real(FEdits[r][c], std::string(kTransformRows[r]) + ", " + kTransformHeads[c]);
  if (!(Report ? read.Check() : read.Ok())) return false;
  FWork = std::move(work);
  return true;
}

void TFormTrans::EditKeyUp(TObject*, uint16_t&, TShiftState) {
  // A text still being typed may be no number for a moment: the key is
  // passed over, and OK reports it.
  if (SetValues(false)) ShowDeterminant();
}

void TFormTrans::btOKClick(TObject*) {
  // A text that cannot be read keeps the dialog open: its OK must not
  // answer the caller, which would apply the old transformation.
  if (!SetValues(true)) {
    SetModalResult(mrNone);
    return;
  }
  if (Transformation) Transformation->Assign(*FWork);
}
