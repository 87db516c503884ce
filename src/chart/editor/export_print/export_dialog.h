// The export dialog: a chart copied to the clipboard, saved to a file or
// mailed, as a picture, as a native chart file, or as its series' data.
// TGrafExportFormBase serves any chart panel; TGrafExportForm adds what needs
// a chart with series. The panel to export comes through Tag.
#pragma once

#include <memory>
#include <string>

#include "chart/core/engine_axis_panel.h"
#include "chart/core/panel.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/dialogs/commondialogs.h"

class TButton;
class TCheckBox;
class TComboFlat;
class TEdit;
class TGroupBox;
class TLabel;
class TListBox;
class TPageControl;
class TRadioGroup;
class TStringList;
class TTabSheet;
class TUpDown;
class TGrafExportFormat;
class TGrafExportData;

// The export dialog for any chart panel (see the top of this file); the panel comes in Tag.
class TGrafExportFormBase : public TForm {
  ZV_CLASS(TGrafExportFormBase)
public:
  explicit TGrafExportFormBase(TComponent* AOwner);
  ~TGrafExportFormBase() override;

  // The dialog's controls: the picture, native and data pages; the picture format list with its option and
  // size pages.
  TPageControl* PageControl1;
  TTabSheet *TabPicture, *TabNative, *TabData;
  TGroupBox* RGFormat;
  TListBox* LBFormat;
  TPageControl* PageOptions;
  TTabSheet *TabOptions, *TabSize;
  TEdit *EWidth, *EHeight;
  TUpDown *UDWidth, *UDHeight;
  TLabel *Label1, *Label2;
  TCheckBox* CBAspect;
  TCheckBox *CBNativeData, *CBFileSize;
  TLabel *LabelSize, *Label5;
  TComboFlat* CBNativeFormat;
  TLabel* Label3;
  TComboFlat* CBSeries;
  TRadioGroup* RGText;
  TLabel* Label4;
  TComboFlat* CBDelim;
  TEdit* ECustom;
  TLabel* Label6;
  TEdit* EQuotes;
  TGroupBox* GroupBox1;
  TCheckBox *CBLabels, *CBIndex, *CBHeader, *CBColors;
  TButton *BCopy, *BSave, *BSend, *BClose;
  TSaveDialog *SaveDialogPicture, *SaveDialogData, *SaveDialogNative;

  TCustomGrafPanel* Panel() const { return FPanel; }
  // The picture format selected in LBFormat; nil without one.
  TGrafExportFormat* SelectedFormat() const;
  // The data filter entry the Save button preselects.
  TFilterEntry DataFilterIndex() const;
  // The file the last mailed export was written to; it stays in the work
  // folder until the program ends. Empty when that mail failed.
  const std::string& MailedFileName() const { return FMailedFile; }

  // Event handlers, wired in the constructor: FormShow takes the panel from Tag and fills the pages; the others
  // follow the choices and run the copy, save or mail.
  void FormShow(TObject* Sender);
  void RGFormatClick(TObject* Sender);
  void EWidthChange(TObject* Sender);
  void EnableButtons();
  void BCopyClick(TObject* Sender);
  void BSaveClick(TObject* Sender);
  void BSendClick(TObject* Sender);
  void CBFileSizeClick(TObject* Sender);
  void RGTextClick(TObject* Sender);
  void CBDelimChange(TObject* Sender);
  void TabDataResize(TObject* Sender);

  // ---- Virtual operations, in slot order ----
  virtual std::unique_ptr<TGrafExportData> CreateDataExporter() { return nullptr; }
  virtual void SaveNativeFile(const std::string& FileName, bool WithData);
  virtual bool HasData() { return false; }
  virtual std::unique_ptr<TMemoryStream> NativeStream();
  virtual void PrepareDataTab();

protected:
  // A freed panel is forgotten by the dialog and its formats.
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void FreeFormats();
  void SavePicture(const std::string& FileName);
  void SaveData(const std::string& FileName);

  // The format objects listed (owned), the panel (forgotten when freed), and FUpdating while the pages are filled.
  std::unique_ptr<TStringList> FFormats;
  TCustomGrafPanel* FPanel = nullptr;
  bool FUpdating = false;
  double FRatio = 0;
  std::string FMailSubject = "GrafChart";
  TFileFilter FNativeFilter;
  TFileFilter FDataFilter;
  std::string FMailedFile;
};

// The export dialog for a chart with series: native files and the series' data besides pictures.
class TGrafExportForm : public TGrafExportFormBase {
  ZV_CLASS(TGrafExportForm)
public:
  explicit TGrafExportForm(TComponent* AOwner);

  std::unique_ptr<TGrafExportData> CreateDataExporter() override;
  void SaveNativeFile(const std::string& FileName, bool WithData) override;
  bool HasData() override;
  std::unique_ptr<TMemoryStream> NativeStream() override;
  void PrepareDataTab() override;

private:
  TCustomAxisPanel* Chart() const;
};

// The dialog classes with the class registry.
void RegisterExportDialogClasses();
