// The library's one registration list makes every editor form and editor
// component findable by its class name, whatever the case of the name asked
// for: hosts create them from the names the series, functions and tools give.
#include <gtest/gtest.h>

#include <string>

#include "chart/editor/attribute_editors/axis_increment_dialog.h"
#include "chart/editor/attribute_editors/brush_dialog.h"
#include "chart/editor/attribute_editors/font_editor.h"
#include "chart/editor/attribute_editors/format_editor.h"
#include "chart/editor/attribute_editors/gradient_editor.h"
#include "chart/editor/attribute_editors/legend_symbol_editor.h"
#include "chart/editor/attribute_editors/pen_dialog.h"
#include "chart/editor/attribute_editors/shadow_editor.h"
#include "chart/editor/attribute_editors/shape_editor.h"
#include "chart/editor/common/gallery_panel.h"
#include "chart/editor/common/navigator.h"
#include "chart/editor/export_print/export_dialog.h"
#include "chart/editor/function_editors/period_function_editor.h"
#include "chart/editor/gallery/alternate_gallery.h"
#include "chart/editor/gallery/series_gallery.h"
#include "chart/editor/pages/base_function_editor.h"
#include "chart/editor/pages/base_source_page.h"
#include "chart/editor/pages/function_source_page.h"
#include "chart/editor/pages/general_page.h"
#include "chart/editor/pages/select_list.h"
#include "dialogtest.h"
#include "platform/rtl/strutils.h"

namespace {

class RegistrationTest : public dialogtest::EditorDialogTest {};

TEST_F(RegistrationTest, EditorClassesAreFoundByNameIgnoringCase) {
  const TClassInfo* classes[] = {
      &TPenDialog::StaticClass(),           &TButtonPen::StaticClass(),          &TBrushDialog::StaticClass(),
      &TGrafGradientEditor::StaticClass(),  &TButtonGradient::StaticClass(),     &TGrafShadowEditor::StaticClass(),
      &TGrafFontEditor::StaticClass(),      &TSymbolEditor::StaticClass(),       &TFormGrafShape::StaticClass(),
      &TFormatEditor::StaticClass(),        &TAxisIncrement::StaticClass(),      &TSelectListForm::StaticClass(),
      &TBaseSourceEditor::StaticClass(),    &TBaseFunctionEditor::StaticClass(), &TGrafFunctionEditor::StaticClass(),
      &TGrafFuncEditor::StaticClass(),      &TGalleryChart::StaticClass(),       &TChartGalleryPanel::StaticClass(),
      &TCustomGrafNavigator::StaticClass(), &TChartPageNavigator::StaticClass(), &TFormGrafGeneral::StaticClass(),
      &TGrafGallery::StaticClass(),         &TGrafGalleryForm::StaticClass(),    &TGrafExportForm::StaticClass(),
  };
  for (const TClassInfo* c : classes) {
    const std::string name = c->Name();
    EXPECT_EQ(GetClass(name), c) << name;
    EXPECT_EQ(GetClass(LowerCase(name)), c) << name;
  }
}

}  // namespace
