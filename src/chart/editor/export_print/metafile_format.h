// The metafile picture format (enhanced or old-format) and its option.
#pragma once

#include "chart/editor/export_print/export_formats.h"
#include "platform/gfx/metafile.h"
#include "platform/ui/controls/stdctrls.h"

// The metafile format's page in the export dialog's options: enhanced or old format.
class TEMFOptions : public TForm {
  ZV_CLASS(TEMFOptions)
public:
  explicit TEMFOptions(TComponent* AOwner);
  TCheckBox* CBEnhanced;
};

// Two filter entries: enhanced (its own index) and old-format (the next).
class TEMFExportFormat : public TGrafExportFormat {
  ZV_CLASS(TEMFExportFormat)
public:
  TEMFExportFormat() = default;

  void CopyPicture() override;
  TFilterEntry FilterIndexOf() override;
  void CountFilters(int& Counter) override;
  // The second entry switches the enhanced option off.
  bool OwnsFilterIndex(TFilterEntry Entry) override;
  std::string DescriptionText() override;
  std::string FileExtension() override { return Enhanced() ? "emf" : "wmf"; }
  TFileFilter FilterText() override;
  TGraphicFactory GraphicClass() override;
  void WritePicture(TStream& Stream) override;
  TForm* OptionsForm(bool Create) override;

  // The options' check box; true while there are no options.
  bool Enhanced() const;
  std::unique_ptr<TMetafile> Metafile();
  TEMFOptions* Options() const { return static_cast<TEMFOptions*>(FOptions.get()); }
};

// Adds the format to the export formats' list, and takes it out again.
void RegisterMetafileExportFormat();
void UnregisterMetafileExportFormat();
