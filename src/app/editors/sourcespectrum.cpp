// The incident-spectrum dialog: the a0 .. a8 edits of a time-of-flight histogram beside a plot of their curve.
#include "app/editors/sourcespectrum.h"

#include <cmath>

#include "app/common/formbuilders.h"
#include "app/common/mainlink.h"
#include "app/components/helpnotice.h"
#include "app/editors/pagefields.h"
#include "app/state/programstate.h"
#include "model/inputcolumns.h"
#include "model/rietclass.h"
#include "platform/rtl/brkapart.h"
#include "platform/rtl/positions.h"
#include "platform/ui/controls/typednumbers.h"

ZV_CLASS_IMPL_NOPROPS(TFormSpectrum, TForm)

// Builds the incident-spectrum dialog: the coefficient edits of the TOF
// spectrum beside a chart of the curve they give, and its buttons.
TFormSpectrum::TFormSpectrum(TComponent* AOwner) : TForm(AOwner) {
  SetName("FormSpectrum");
  SetCaption("Incident Spectrum");
  // First shown beside the window that opened it, then where the user left it.
  SetPosition(poDefaultPosOnly);
  SetClientWidth(560);
  SetClientHeight(330);
  // The chart takes what the window grows by; the buttons keep to the bottom.
  SetMinWidth(560);
  SetMinHeight(330);
  SetKeyPreview(true);
  NewSizedLabel(this, this, "TOF Incident Spectrum", 8, 6, 150, 16);
  for (int i = 0; i < 9; ++i) {
    NewSizedLabel(this, this, "a" + std::to_string(i) + ":", 8, 33 + 26 * i, 24, 16);
    auto* e = NewEdit(this, this, "Edita" + std::to_string(i), 34, 30 + 26 * i, 100, 21);
    e->OnExit = [this](TObject*) { PlotSpectrum(); };
    // Return replots the curve and keeps the dialog open: it does not
    // reach the default button, which would store and close.
    e->OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
      if (key != VK_RETURN) return;
      PlotSpectrum();
      key = 0;
    };
    At(Edits, i) = e;
  }
  Chart1 = NewChart(this, this, "Chart1", "TChart");
  Chart1->SetBounds(144, 6, 410, 280);
  Chart1->SetAnchors({akLeft, akTop, akRight, akBottom});
  Chart1->Legend()->SetVisible(false);
  // The curve is made again should it ever be freed under the window.
  auto makeCurve = [this] {
    auto* s = new TLineSeries(this);
    s->Pointer()->SetVisible(false);
    s->SetParentChart(Chart1);
    return static_cast<TChartSeries*>(s);
  };
  Series1.Set(makeCurve(), this, makeCurve);
  ButtonOK = NewButton(this, this, "OK", 300, 296);
  ButtonCancel = NewButton(this, this, "Cancel", 380, 296);
  ButtonHelp = NewButton(this, this, "Help", 460, 296);
  for (TButton* b : {ButtonOK, ButtonCancel, ButtonHelp}) b->SetAnchors({akLeft, akBottom});
  ButtonOK->OnClick = [this](TObject* s) { ButtonOKClick(s); };
  ButtonHelp->OnClick = [this](TObject*) { ShowNoHelp(this); };
  ButtonOK->SetDefault(true);
  ButtonCancel->SetModalResult(mrCancel);
  ButtonCancel->SetCancel(true);
  OnShow = [this](TObject* s) { FormShow(s); };
  OnDeactivate = [this](TObject* s) { FormDeactivate(s); };
  OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
}

void TFormSpectrum::FormShow(TObject*) {
  THistogram* h = Model ? Model->Histogram(THistogramNo::Of(static_cast<int>(Tag()))) : nullptr;
  if (!h) return;
  for (int i = 0; i < 9; ++i)
    At(Edits, i)->ShowNumber(At(h->IncidentSpectrum.Spectrum, i + 1),
                             ShortestFloat(At(h->IncidentSpectrum.Spectrum, i + 1)));
  PlotSpectrum();
}

double TFormSpectrum::SpectrumValue(const std::array<double, 9>& a, double t) {
  if (t == 0) return 0;
  const double l = t * 0.001, l2 = l * l;
  return a[0] + a[1] * std::exp(-a[2] / l2) / (l2 * l2 * l) + a[3] * std::exp(-a[4] * l2) +
         a[5] * std::exp(-a[6] * l2 * l) + a[7] * std::exp(-a[8] * l2 * l2);
}

void TFormSpectrum::PlotSpectrum() {
  Series1->RemoveAllPoints();
  THistogram* h = Model ? Model->Histogram(THistogramNo::Of(static_cast<int>(Tag()))) : nullptr;
  if (!h) return;
  std::array<double, 9> a{};
  // The curve of the numbers as typed; none while one of them is no number (OK says which).
  for (int i = 0; i < 9; ++i) {
    const TTypedNumber n = BoxNumber(At(Edits, i), TNumberRule::Single());
    if (!n.Ok) return;
    At(a, i) = n.Value;
  }
  const TValueListGrowStepFor growStep(100);
  for (int i = 1; i <= 100; ++i) {
    const double t = h->Start.Value() + i * (static_cast<double>(h->Stop.Value()) - h->Start.Value()) / 100;
    const double y = SpectrumValue(a, t);
    // 1/lambda^5 and the exponentials overflow at short times of flight;
    // such points are left out rather than drawn at infinity.
    if (std::isfinite(y)) Series1->AddXYPoint(t, y);
  }
}

void TFormSpectrum::ButtonOKClick(TObject*) {
  THistogram* h = Model ? Model->Histogram(THistogramNo::Of(static_cast<int>(Tag()))) : nullptr;
  if (!h) {
    SetModalResult(mrOk);
    return;
  }
  if (RefuseModelEditDuringRun()) return;
  // Each as the input file keeps it.
  TTypedNumbers f;
  const TInputFileColumns file(*Model);
  std::array<float, 9> a{};
  for (int i = 0; i < 9; ++i)
    At(a, i) = f.Real(At(Edits, i), "a" + std::to_string(i),
                      TNumberRule::Single().KeptAs(file.Of(At(h->IncidentSpectrum.Spectrum, i + 1))));
  if (!f.Check()) return;
  for (int i = 0; i < 9; ++i) At(h->IncidentSpectrum.Spectrum, i + 1) = At(a, i);
  SetModalResult(mrOk);
}

void TFormSpectrum::FormDeactivate(TObject*) { LastActiveControl = ActiveControl(); }

void TFormSpectrum::FormClose(TObject*, TCloseAction&) { LastActiveControl = nullptr; }
