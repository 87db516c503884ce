// The library's one registration list makes every editor form and editor
// component findable by its class name, whatever the case of the name asked
// for: hosts create them from the names the series, functions and tools give.
// Where the rows' order shows, the table states it, and its check finds a row
// out of place.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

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
#include "chart/editor/export_print/export_formats.h"
#include "chart/editor/function_editors/period_function_editor.h"
#include "chart/editor/gallery/alternate_gallery.h"
#include "chart/editor/gallery/series_gallery.h"
#include "chart/editor/pages/base_function_editor.h"
#include "chart/editor/pages/base_source_page.h"
#include "chart/editor/pages/function_source_page.h"
#include "chart/editor/pages/general_page.h"
#include "chart/editor/pages/select_list.h"
#include "chart/editor/registration.h"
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

void Nothing() {}

// The check the compiler makes of the library's table, on small tables.
TEST(RegistrationOrder, TheFirstRowOutOfPlaceIsFound) {
  struct TCase {
    const char* What;
    std::vector<TEditorUnit> Units;
    int Expected;
  };
  const TCase cases[] = {
      {"no rows", {}, -1},
      {"in order",
       {{"a", Nothing, nullptr}, {"b", Nothing, nullptr, "a"}, {"c", Nothing, Nothing, "a"}, {"d", Nothing, nullptr}},
       -1},
      {"after a later unit", {{"a", Nothing, nullptr, "b"}, {"b", Nothing, nullptr}}, 0},
      {"after itself", {{"a", Nothing, nullptr}, {"b", Nothing, nullptr, "b"}}, 1},
      {"after a unit no row has", {{"a", Nothing, nullptr}, {"b", Nothing, nullptr, "z"}}, 1},
      {"a name twice", {{"a", Nothing, nullptr}, {"b", Nothing, nullptr}, {"a", Nothing, nullptr}}, 2},
  };
  for (const TCase& c : cases) EXPECT_EQ(FirstUnitOutOfOrder(c.Units), c.Expected) << c.What;
}

// Registered row by row from none, each unit that adds a picture format
// names the one that added the format before it: the order the export
// dialog shows is the table's data, not a row's chance place.
TEST_F(RegistrationTest, EachPictureFormatsRowNamesTheRowOfTheFormatBefore) {
  UnregisterChartEditorUnits();
  ASSERT_TRUE(ExportFormatClasses().empty());
  std::vector<const TEditorUnit*> adders;
  for (const TEditorUnit& u : ChartEditorUnits()) {
    const std::size_t before = ExportFormatClasses().size();
    u.Register();
    if (ExportFormatClasses().size() != before) adders.push_back(&u);
  }
  const std::vector<TClass> formats = ExportFormatClasses();
  for (auto u = ChartEditorUnits().rbegin(); u != ChartEditorUnits().rend(); ++u)
    if (u->Unregister) u->Unregister();
  RegisterChartEditorUnits();
  EXPECT_EQ(ExportFormatClasses(), formats);
  ASSERT_GE(adders.size(), 2u);
  for (std::size_t k = 1; k < adders.size(); ++k)
    EXPECT_STREQ(adders[k]->After, adders[k - 1]->Name) << adders[k]->Name;
}

// Each unit of the series library registers its types once however often it
// starts, again after its end, and its end takes out what its start put in
// and nothing when it did not start; the library's exit ends every unit,
// leaving the standard types that stay for the whole run.
TEST_F(RegistrationTest, EachSeriesUnitsEndUndoesItsStartAndTheExitEndsThemAll) {
  const auto counts = [] { return std::pair{SeriesTypeRegistry()->Count(), ToolTypeRegistry()->Count()}; };
  int ended = 0;
  for (const TSeriesLibraryUnit& u : SeriesLibraryUnits()) {
    if (!u.Unregister) continue;
    SCOPED_TRACE(u.Name);
    ++ended;
    u.Unregister();
    const auto without = counts();
    u.Unregister();  // an end without a start
    EXPECT_EQ(counts(), without);
    u.Register();
    const auto with = counts();
    EXPECT_NE(with, without);
    u.Register();  // a second start
    EXPECT_EQ(counts(), with);
    u.Unregister();
    EXPECT_EQ(counts(), without);
    u.Register();
    EXPECT_EQ(counts(), with);
  }
  EXPECT_GE(ended, 11);
  UnregisterChartEditorUnits();
  EXPECT_EQ(ToolTypeRegistry()->Count(), 0);
  for (int i = 0; i < SeriesTypeRegistry()->Count(); ++i) {
    const TGrafSeriesType* t = SeriesTypeRegistry()->TypeAt(i);
    EXPECT_EQ(*t->GalleryPage, GrafMsgStandard) << *t->Description;
  }
  RegisterChartEditorUnits();
  EXPECT_GT(ToolTypeRegistry()->Count(), 0);
}

}  // namespace
