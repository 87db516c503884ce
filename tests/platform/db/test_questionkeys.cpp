// The data grid's question, answered with Escape, Enter, Space and Alt+F4 as
// a person gives them (the box takes the press; the release comes once it is
// gone): the grid ends as after a click on the button the key picks, and the
// window beneath (the grid's, which closes on Escape's release) stays and
// gets no key of the answer. The house check (scripts/question-keys.py) names
// this table for the data layer's questions.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/db/dataset.h"
#include "platform/db/dbgrid.h"
#include "platform/ui/application/forms.h"
#include "platform/ui/controls/stdctrls.h"
#include "support/gui/guitest.h"
#include "support/gui/questionkeys.h"
#include "support/tempdir.h"

namespace {

TEST(DataGridQuestionKeys, EveryQuestionAnsweredByAKeyEndsAsTheButtonThatKeyPicks) {
  guitest::EnsureGui();
  const struct {
    const char* Asker;
    std::function<void(TDBGrid&)> Ask;
  } questions[] = {{"TDBGrid::DeleteRecord", [](TDBGrid& g) { g.DeleteRecord(); }}};
  // One answer from a fresh start: the grid's form over a small table.
  auto answer = [](const std::function<void(TDBGrid&)>& Ask, guitest::TAnswerKey key, guitest::TAnswerWay way) {
    TTempDir dir;
    const std::string f = dir.File("metals.db");
    {
      TDatabase db(f, true);
      db.Execute("create table phases (PhaseNumber integer primary key, PhaseName text)");
      db.Execute("insert into phases values (1, 'Iron'), (2, 'Copper'), (4, 'Aluminium')");
    }
    TQuery query;
    query.SetDatabaseFile(f);
    query.SetSQL("select * from phases order by PhaseName");
    query.Open();
    TForm form(nullptr);
    form.SetBounds(40, 40, 300, 200);
    std::string keys;
    form.SetKeyPreview(true);
    form.OnKeyDown = [&](TObject*, uint16_t& Key, TShiftState) { keys += "down " + std::to_string(Key) + "; "; };
    form.OnKeyUp = [&](TObject*, uint16_t& Key, TShiftState) {
      keys += "up " + std::to_string(Key) + "; ";
      if (Key == VK_ESCAPE) form.Close();
    };
    auto* grid = new TDBGrid(&form);
    grid->SetParent(&form);
    grid->SetBounds(0, 0, 280, 150);
    grid->Columns() = {{"PhaseName", "Name", 90, "", false}};
    grid->ConfirmDelete = true;
    grid->SetDataSource(&query);
    grid->SetRow(2);
    auto* ask = new TButton(&form);
    ask->SetParent(&form);
    ask->SetBounds(10, 160, 75, 25);
    ask->OnClick = [&](TObject*) { Ask(*grid); };
    form.Show();
    EXPECT_TRUE(guitest::ActivateWindow(&form));
    guitest::TAnsweredQuestion a;
    a.Answered = guitest::AnswerQuestion([&] { guitest::Click(ask, 5, 5); }, key, way);
    EXPECT_TRUE(form.Visible()) << guitest::AnswerWayName(way);
    EXPECT_EQ(keys, "") << guitest::AnswerWayName(way);
    for (int r = 1; r < grid->RowCount(); ++r) a.Left += grid->Cells(0, r) + " ";
    grid->SetDataSource(nullptr);
    return a;
  };
  std::vector<guitest::TKeyQuestion> tries;
  for (const auto& q : questions)
    tries.push_back({q.Asker, false, [&answer, &q](guitest::TAnswerKey key, guitest::TAnswerWay way) {
                       return answer(q.Ask, key, way);
                     }});
  guitest::ExpectKeysAnswerAsTheirButtons(tries);
}

}  // namespace
