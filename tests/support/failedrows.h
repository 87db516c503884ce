// The rows of a table test that fail: a row fails when a check of it fails,
// so that a test can say how many of its rows broke, not only that one did.
//   TFailedRows failed;
//   for (const TRow& r : rows) { failed.Next(); ...checks of r... }
//   EXPECT_EQ(failed.Count(), 0) << "of " << rows.size() << " rows";
#pragma once

#include <gtest/gtest.h>

class TFailedRows {
public:
  // The next row begins (the one before it ends).
  void Next() {
    Close();
    FStart = Parts();
    FOpen = true;
  }
  // The rows that failed so far (the last one ends).
  int Count() {
    Close();
    return FFailed;
  }

private:
  // The failures (and explicit successes) the running test has recorded.
  static int Parts() { return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count(); }
  void Close() {
    if (FOpen && Parts() != FStart) ++FFailed;
    FOpen = false;
  }
  int FStart = 0, FFailed = 0;
  bool FOpen = false;
};
