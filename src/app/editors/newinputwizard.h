// The new-input wizard: a fresh model from the number of histograms (each
// a calculation or a data file on an instrument preset) and of phases (each
// a structure with a number of default atoms, or a Le Bail extraction). The
// main window's New shows it modally and runs Save As after OK.
#pragma once

#include "app/common/startupwindow.h"
#include "app/state/programstate.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/spinedit.h"
#include "platform/ui/controls/stdctrls.h"

// The window described at the top of this file; its one instance is FormNewInput.
class TFormNewInput : public TForm {
  ZV_CLASS(TFormNewInput)
public:
  static constexpr int MaxHistograms = 100;
  static constexpr int MaxPhases = 8;

  explicit TFormNewInput(TComponent* AOwner);
  ~TFormNewInput() override;

  void FormShow(TObject* Sender);
  void seNumberHistogramsChange(TObject* Sender);
  void seHistogramNumberChange(TObject* Sender);
  void seNumberPhasesChange(TObject* Sender);
  void sePhaseNumberChange(TObject* Sender);
  void cbStructureChange(TObject* Sender);
  // "Set": the shown type and instrument for this histogram and all after it.
  void Button1Click(TObject* Sender);
  // Builds the model (and forgets the input file's name, so the new model
  // is never saved over the old file) and closes with OK.
  void ButtonOKClick(TObject* Sender);

  // The stored choices: the rows of the type's and the instrument's boxes
  // and the number of atoms.
  int HistogramType(THistogramNo n) const { return FHistType[n]; }
  int HistogramInstrument(THistogramNo n) const { return FHistInstrument[n]; }
  int PhaseAtoms(TPhaseNo n) const { return FPhaseAtoms[n]; }

  TSpinEdit* seNumberHistograms;
  TSpinEdit* seHistogramNumber;
  TComboBox* cbHistogramtype;
  TComboBox* cbInstruments;
  TButton* Button1;
  TSpinEdit* seNumberPhases;
  TSpinEdit* sePhaseNumber;
  TComboBox* cbStructure;
  TSpinEdit* seAtoms;
  TButton* ButtonOK;
  TButton* Button2;

private:
  void StoreHistogram();
  void StorePhase();
  void ShowPhase(TPhaseNo n);
  TArray1<THistogramNo, int, MaxHistograms> FHistType;
  TArray1<THistogramNo, int, MaxHistograms> FHistInstrument;
  TArray1<TPhaseNo, int, MaxPhases> FPhaseAtoms;
  THistogramNo FCurrentHistogram = THistogramNo(1);
  TPhaseNo FCurrentPhase = TPhaseNo(1);
  // Set while a handler moves a spin edit, whose change comes back to it.
  bool FUpdating = false;
};

// Made on the application at its first need (startupwindow.h).
extern TStartUpWindow<TFormNewInput> FormNewInput;
