// The bitmap picture format and its options (colour depth, monochrome).
#pragma once

#include "chart/core/editor_controls.h"
#include "chart/editor/export_print/export_formats.h"
#include "platform/ui/controls/stdctrls.h"

// The bitmap format's page in the export dialog's options: colour depth and monochrome.
class TBMPOptions : public TForm {
  ZV_CLASS(TBMPOptions)
public:
  explicit TBMPOptions(TComponent* AOwner);

  // The colour depth list and the monochrome box.
  TLabel* Label1;
  // "Default" (the device's format), then 1, 4, 8, 15, 16, 24 and 32 bits.
  TComboFlat* CBColors;
  TCheckBox* CBMono;

  void FormShow(TObject* Sender);
  void CBMonoClick(TObject* Sender);
};

// The bitmap picture format ("bmp") of the export dialog; its options come from TBMPOptions.
class TBMPExportFormat : public TGrafExportFormat {
  ZV_CLASS(TBMPExportFormat)
public:
  TBMPExportFormat() = default;

  void CopyPicture() override;
  std::string DescriptionText() override;
  std::string FileExtension() override { return "bmp"; }
  TFileFilter FilterText() override;
  TGraphicFactory GraphicClass() override;
  void WritePicture(TStream& Stream) override;
  TForm* OptionsForm(bool Create) override;

  // The picture at Width x Height in the chosen format, drawn by the panel.
  std::unique_ptr<TBitmap> Bitmap();
  TBMPOptions* Options() const { return static_cast<TBMPOptions*>(FOptions.get()); }
};

// Adds the format to the export formats' list, and takes it out again.
void RegisterBitmapExportFormat();
void UnregisterBitmapExportFormat();
