// Tests of the SQLite data layer and of the grid bound to a query.
#include <gtest/gtest.h>

#include <functional>
#include <sqlite3.h>
#include <unistd.h>

#include "platform/db/dataset.h"
#include "platform/db/dbgrid.h"
#include "platform/rtl/fileutils.h"
#include "platform/rtl/typednumber.h"
#include "platform/ui/application/messages.h"
#include "support/dialogresponder.h"
#include "support/gui/guitest.h"
#include "support/tempdir.h"

namespace {

// A file with a table of three metals and their atoms.
std::string MakeFile(const TTempDir& dir) {
  const std::string f = dir.File("metals.db");
  TDatabase db(f, true);
  db.Execute("create table phases (PhaseNumber integer primary key, PhaseName text, A real)");
  db.Execute("create table atoms (PhaseNumber integer, AtomName text, x real)");
  db.Execute("insert into phases values (1, 'Iron', 2.8665), (2, 'Copper', 3.6149), (4, 'Aluminium', 4.0495)");
  db.Execute("insert into atoms values (1, 'Fe1', 0), (2, 'Cu1', 0), (4, 'Al1', 0), (4, 'Al2', 0.5)");
  return f;
}

TEST(DataLayer, OrderedParameterisedQueriesAndAMasterWithItsDetail) {
  TTempDir dir;
  const std::string f = MakeFile(dir);
  TQuery master, detail;
  master.SetDatabaseFile(f);
  master.SetSQL("select * from phases order by PhaseName");
  detail.SetDatabaseFile(f);
  detail.SetSQL("select AtomName, x from atoms where phasenumber = :phasenumber order by AtomName");
  detail.SetMaster(&master);
  master.Open();
  detail.Open();
  ASSERT_EQ(master.RecordCount(), 3);
  EXPECT_EQ(master.FieldByName("phasename").AsString(), "Aluminium") << "field names ignore case";
  EXPECT_EQ(detail.RecordCount(), 2);
  master.Next();
  EXPECT_EQ(master.FieldByName("PhaseName").AsString(), "Copper");
  ASSERT_EQ(detail.RecordCount(), 1) << "the detail follows the master's row";
  EXPECT_EQ(detail.FieldByName("AtomName").AsString(), "Cu1");
  // A parameter set by hand, for a query without a master.
  TQuery one;
  one.SetDatabaseFile(f);
  one.SetSQL("select * from phases where phasenumber = :phasenumber");
  one.ParamByName("PhaseNumber") = 4;
  one.Open();
  ASSERT_EQ(one.RecordCount(), 1);
  EXPECT_DOUBLE_EQ(one.FieldByName("A").AsFloat(), 4.0495);
  EXPECT_THROW(one.FieldByName("Volume"), EDatabaseError);
}

TEST(DataLayer, RowsAreEditedAppendedPostedAndDeletedInTheFile) {
  TTempDir dir;
  const std::string f = MakeFile(dir);
  TTable table(f, "phases");
  table.Open();
  table.Last();
  EXPECT_EQ(table.FieldByName("PhaseNumber").AsInteger(), 4);
  table.Edit();
  table.SetField("A", 4.05);
  table.Post();
  table.Append();
  table.SetField("PhaseNumber", 7);
  table.SetField("PhaseName", "Gold");
  table.Post();
  EXPECT_EQ(table.FieldByName("PhaseName").AsString(), "Gold") << "the posted row is current";
  table.First();
  table.Delete();
  // Read back from the file by another query.
  TQuery check;
  check.SetDatabaseFile(f);
  check.SetSQL("select PhaseName, A from phases order by PhaseNumber");
  check.Open();
  ASSERT_EQ(check.RecordCount(), 3);
  EXPECT_EQ(check.Value(0, 0).AsString(), "Copper");
  EXPECT_DOUBLE_EQ(check.Value(1, 1).AsFloat(), 4.05);
  EXPECT_EQ(check.Value(2, 0).AsString(), "Gold");
  EXPECT_TRUE(check.Value(2, 1).IsNull());
  // A query over two tables cannot be written.
  TQuery joined;
  joined.SetDatabaseFile(f);
  joined.SetSQL("select * from phases, atoms");
  EXPECT_FALSE(joined.CanModify());
}

TEST(DataLayer, AFileThatIsMissingLockedOrDamagedGivesOneClearError) {
  TTempDir dir;
  const std::string good = MakeFile(dir);
  const std::string damaged = dir.Write("damaged.db", std::string("SQLite format 3") + std::string(2000, '\x7f'));
  const std::string text = dir.Write("text.db", "PhaseNumber;PhaseName\n1;Iron\n");
  const std::string bare = dir.File("bare.db");
  { TDatabase made(bare, true); }
  TDatabase holder(good, false);
  holder.Execute("begin exclusive");
  struct Case {
    std::string File;
    const char* Fragment;
  } cases[] = {
      {dir.File("none.db"), "does not exist"},   {bare, "holds no table phases"},
      {good, "is locked by another program"},    {damaged, "is damaged or is not a database"},
      {text, "is damaged or is not a database"},
  };
  for (const Case& c : cases) {
    TQuery q;
    q.SetDatabaseFile(c.File);
    q.SetSQL("select * from phases");
    try {
      q.Open();
      ADD_FAILURE() << c.File;
    } catch (const EDatabaseError& e) {
      EXPECT_NE(e.Message().find(c.Fragment), std::string::npos) << e.Message();
      EXPECT_NE(e.Message().find(c.File), std::string::npos) << e.Message();
    }
    EXPECT_FALSE(q.Active());
  }
  holder.Execute("rollback");
  // A write that fails inside a transaction leaves nothing of it.
  TDatabase db(good, false);
  db.StartTransaction();
  db.Execute("insert into phases values (9, 'Lead', 4.95)");
  EXPECT_THROW(db.Execute("insert into nothing values (1)"), EDatabaseError);
  db.Rollback();
  TQuery q;
  q.SetDatabaseFile(good);
  q.SetSQL("select * from phases where PhaseNumber = 9");
  q.Open();
  EXPECT_EQ(q.RecordCount(), 0);
}

// Locks are SQLite's, where other programs look for them: a transaction
// of SQLite's own file system keeps ours out, and ours keeps it out.
TEST(DataLayer, ItsLocksAndThoseOfOtherProgramsKeepEachOtherOut) {
  TTempDir dir;
  const std::string f = MakeFile(dir);
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open_v2(f.c_str(), &other, SQLITE_OPEN_READWRITE, nullptr), SQLITE_OK);
  for (const char* held : {"begin exclusive", "begin immediate"}) {
    SCOPED_TRACE(held);
    ASSERT_EQ(sqlite3_exec(other, held, nullptr, nullptr, nullptr), SQLITE_OK);
    try {
      TDatabase db(f, false);
      db.Execute("insert into phases values (7, 'Zinc', 2.66)");
      ADD_FAILURE() << "written past the other's lock";
    } catch (const EDatabaseError& e) {
      EXPECT_NE(e.Message().find("is locked by another program"), std::string::npos) << e.Message();
    }
    ASSERT_EQ(sqlite3_exec(other, "rollback", nullptr, nullptr, nullptr), SQLITE_OK);
  }
  {
    TDatabase db(f, false);
    db.StartTransaction();
    db.Execute("insert into phases values (7, 'Zinc', 2.66)");
    EXPECT_EQ(sqlite3_exec(other, "insert into phases values (8, 'Tin', 5.83)", nullptr, nullptr, nullptr),
              SQLITE_BUSY);
    db.Commit();
  }
  EXPECT_EQ(sqlite3_exec(other, "insert into phases values (8, 'Tin', 5.83)", nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(other);
  TQuery q;
  q.SetDatabaseFile(f);
  q.SetSQL("select PhaseName from phases where PhaseNumber > 4 order by PhaseNumber");
  q.Open();
  ASSERT_EQ(q.RecordCount(), 2);
  EXPECT_EQ(q.Value(1, 0).AsString(), "Tin");
}

// A link at the name of a file of the database's own (its journal, its
// log) is never followed, whether it leads to a file or to none yet: the
// open is refused, saying why, and what it leads to is left alone.
TEST(DataLayer, ALinkAtTheNameOfItsJournalIsNotFollowed) {
  for (const char* at : {"metals.db-journal", "metals.db-wal"}) {
    for (const bool live : {true, false}) {
      SCOPED_TRACE(std::string(at) + (live ? ", to a file" : ", to none yet"));
      TTempDir dir;
      const std::string f = MakeFile(dir);
      if (std::string(at).ends_with("wal")) TDatabase(f, false).Execute("pragma journal_mode = wal");
      if (live) dir.Write("elsewhere/target", "kept\n");
      ASSERT_EQ(::symlink(dir.File("elsewhere/target").c_str(), dir.File(at).c_str()), 0);
      try {
        TDatabase db(f, false);
        db.Execute("insert into phases values (7, 'Zinc', 2.66)");
        ADD_FAILURE() << "written through the link";
      } catch (const EDatabaseError& e) {
        EXPECT_NE(e.Message().find(dir.File(at) + ": it is a symbolic link, which is not followed there."),
                  std::string::npos)
            << e.Message();
      }
      EXPECT_EQ(FileExists(dir.File("elsewhere/target")), live);
      if (live) {
        EXPECT_EQ(TTempDir::Read(dir.File("elsewhere/target")), "kept\n");
      }
    }
  }
}

TEST(DataGrid, ShowsTheQueryAndPostsWhatIsTyped) {
  guitest::EnsureGui();
  TTempDir dir;
  const std::string f = MakeFile(dir);
  TQuery q;
  q.SetDatabaseFile(f);
  q.SetSQL("select * from phases order by PhaseName");
  q.Open();
  TDBGrid grid(nullptr);
  grid.SetOptions({goFixedHorzLine, goHorzLine, goEditing});
  grid.Columns() = {{"PhaseName", "Name", 90, "", false}, {"A", "a", 60, "##0.###", true}};
  grid.SetDataSource(&q);
  EXPECT_EQ(grid.RowCount(), 4);
  EXPECT_EQ(grid.Cells(0, 0), "Name");
  EXPECT_EQ(grid.Cells(0, 1), "Aluminium");
  EXPECT_EQ(grid.Cells(1, 2), "3.615");
  // Choosing a row makes its record current.
  grid.SetRow(3);
  EXPECT_EQ(q.FieldByName("PhaseName").AsString(), "Iron");
  // Typed text is posted when another row is chosen.
  grid.SetEditText(CellOfGrid(1, 3), "2.87");
  grid.SetRow(1);
  TQuery check;
  check.SetDatabaseFile(f);
  check.SetSQL("select A from phases where PhaseName = 'Iron'");
  check.Open();
  EXPECT_DOUBLE_EQ(check.FieldByName("A").AsFloat(), 2.87);
  // Text in a number field is refused by name and nothing is written.
  TDialogResponder answers;
  grid.SetEditText(CellOfGrid(1, 1), "4.0x");
  EXPECT_FALSE(grid.PostEdits());
  EXPECT_TRUE(answers.Saw("\"4.0x\" in a is not a number."));
  EXPECT_EQ(grid.Cells(1, 1), "4.05");
  grid.SetDataSource(nullptr);
}

// Text typed into a grid is posted before anything changes the rows it
// shows (the query read again, another current row, the master's current
// row moved or its row posted): stored, or refused by the field's name.
TEST(DataGrid, WhatIsTypedIsPostedBeforeTheRowsShownChange) {
  guitest::EnsureGui();
  const struct {
    const char* What;
    const char* Typed;
    std::function<void(TQuery& Master, TQuery& Detail)> Change;
    double X;  // Al2's x, as stored
    std::vector<std::string> Said;
  } cases[] = {
      {"the detail read again", "0.25", [](TQuery&, TQuery& d) { d.Open(); }, 0.25, {}},
      {"another current row of the detail", "0.25", [](TQuery&, TQuery& d) { d.SetRecNo(0); }, 0.25, {}},
      {"the master's next row", "0.25", [](TQuery& m, TQuery&) { m.Next(); }, 0.25, {}},
      {"the master's row posted",
       "0.25",
       [](TQuery& m, TQuery&) {
         m.Edit();
         m.SetField("A", 4.05);
         m.Post();
       },
       0.25,
       {}},
      {"no number, the master's next row",
       "0.2x",
       [](TQuery& m, TQuery&) { m.Next(); },
       0.5,
       {"\"0.2x\" in x is not a number."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TTempDir dir;
    const std::string f = MakeFile(dir);
    TQuery master, detail;
    master.SetDatabaseFile(f);
    master.SetSQL("select * from phases order by PhaseName");
    detail.SetDatabaseFile(f);
    detail.SetSQL("select AtomName, x from atoms where phasenumber = :phasenumber order by AtomName");
    detail.SetMaster(&master);
    master.Open();
    detail.Open();
    TDBGrid grid(nullptr);
    grid.SetOptions({goFixedHorzLine, goHorzLine, goEditing});
    grid.Columns() = {{"AtomName", "Name", 60, "", false}, {"x", "x", 60, "0.#####", true}};
    grid.SetDataSource(&detail);
    grid.SetRow(2);
    ASSERT_EQ(grid.Cells(0, 2), "Al2");
    TDialogResponder answers;
    {
      TStringGrid::TUserText user(&grid);
      grid.SetEditText(CellOfGrid(1, 2), c.Typed);
    }
    c.Change(master, detail);
    EXPECT_EQ(answers.Texts(), c.Said);
    TQuery check;
    check.SetDatabaseFile(f);
    check.SetSQL("select x from atoms where AtomName = 'Al2'");
    check.Open();
    EXPECT_DOUBLE_EQ(check.FieldByName("x").AsFloat(), c.X);
    grid.SetDataSource(nullptr);
  }
}

// A row is posted whole when one of its cells was typed: a number as the
// grid shows it (also typed again as shown) keeps its stored value, which
// its text rounds (once 3.6149 was written back as the "3.615" shown, and a
// comma desktop refused that text as a thousands-grouped number); a number
// typed is read as its user reads it on each desktop.
TEST(DataGrid, APostedRowKeepsTheNumbersItShowsAndReadsTheOneTyped) {
  guitest::EnsureGui();
  const std::string twoWays =
      "\"1.000\" in a could be 1000 or 1: type it with \",\" as the decimal separator and without thousands "
      "separators.";
  const struct {
    char Desktop;
    int Col;
    const char* Typed;
    std::string Name;  // Copper's, as posted
    double A;          // Copper's, as posted
    std::string Said;
  } cases[] = {
      {'.', 0, "Cuprum", "Cuprum", 3.6149, ""}, {',', 0, "Cuprum", "Cuprum", 3.6149, ""},
      {'.', 1, "1.000", "Copper", 1, ""},       {',', 1, "1.000", "Copper", 3.6149, twoWays},
      {',', 1, "3,5", "Copper", 3.5, ""},       {'.', 1, "3.615", "Copper", 3.6149, ""},
      {',', 1, "3.615", "Copper", 3.6149, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(1, c.Desktop) + " desktop, " + c.Typed);
    SetDesktopDecimalSeparator(c.Desktop);
    TTempDir dir;
    const std::string f = MakeFile(dir);
    TQuery q;
    q.SetDatabaseFile(f);
    q.SetSQL("select * from phases order by PhaseName");
    q.Open();
    TDBGrid grid(nullptr);
    grid.SetOptions({goFixedHorzLine, goHorzLine, goEditing});
    grid.Columns() = {{"PhaseName", "Name", 90, "", false}, {"A", "a", 60, "##0.###", true}};
    grid.SetDataSource(&q);
    ASSERT_EQ(grid.Cells(1, 2), "3.615");
    grid.SetRow(2);
    TDialogResponder answers;
    {
      // As the in-place editor stores the user's text.
      TStringGrid::TUserText user(&grid);
      grid.SetEditText(CellOfGrid(c.Col, 2), c.Typed);
    }
    EXPECT_EQ(grid.PostEdits(), c.Said.empty());
    EXPECT_EQ(answers.Texts(), c.Said.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.Said});
    TQuery check;
    check.SetDatabaseFile(f);
    check.SetSQL("select PhaseName, A from phases where PhaseNumber = 2");
    check.Open();
    EXPECT_EQ(check.FieldByName("PhaseName").AsString(), c.Name);
    EXPECT_DOUBLE_EQ(check.FieldByName("A").AsFloat(), c.A);
    grid.SetDataSource(nullptr);
  }
  SetDesktopDecimalSeparator(0);
}

// Ctrl+Delete deletes the current record; a grid that confirms asks first.
TEST(DataGrid, CtrlDeleteDeletesTheCurrentRecordAskingWhenItConfirms) {
  guitest::EnsureGui();
  const struct {
    const char* What;
    bool Confirm;
    int Answer;    // 0: not asked
    bool Editing;  // pressed in the cell's editor
    std::vector<std::string> Left;
  } cases[] = {{"without asking", false, 0, false, {"Aluminium", "Iron"}},
               {"asked and confirmed", true, mrOk, false, {"Aluminium", "Iron"}},
               {"asked and cancelled", true, mrCancel, false, {"Aluminium", "Copper", "Iron"}},
               {"in the cell's editor", true, mrOk, true, {"Aluminium", "Iron"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.What);
    TTempDir dir;
    const std::string f = MakeFile(dir);
    TQuery q;
    q.SetDatabaseFile(f);
    q.SetSQL("select * from phases order by PhaseName");
    q.Open();
    TDBGrid grid(nullptr);
    grid.Columns() = {{"PhaseName", "Name", 90, "", false}};
    grid.ConfirmDelete = c.Confirm;
    grid.SetDataSource(&q);
    grid.SetRow(2);
    TDialogResponder answers;
    if (c.Answer) answers.Answer(c.Answer);
    if (c.Editing) {
      grid.SetOptions({goEditing});
      grid.ShowEditor();
      ASSERT_NE(grid.InplaceEditor(), nullptr);
      guitest::Key(grid.InplaceEditor(), VK_DELETE, "", {ssCtrl});
    } else {
      guitest::Key(&grid, VK_DELETE, "", {ssCtrl});
    }
    EXPECT_EQ(answers.Texts(), c.Answer ? std::vector<std::string>{"Delete record?"} : std::vector<std::string>{});
    std::vector<std::string> names;
    for (int r = 1; r < grid.RowCount(); ++r) names.push_back(grid.Cells(0, r));
    EXPECT_EQ(names, c.Left);
    TQuery check;
    check.SetDatabaseFile(f);
    check.SetSQL("select * from phases");
    check.Open();
    EXPECT_EQ(check.RecordCount(), static_cast<int>(c.Left.size()));
    grid.SetDataSource(nullptr);
  }
}

}  // namespace
