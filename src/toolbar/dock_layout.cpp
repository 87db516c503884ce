// The dock's row layout: which row and position each dockable window takes and how thick each row is.
#include "toolbar/dock_layout.h"

#include <algorithm>

#include "platform/rtl/positions.h"

namespace {

// Arranges the windows of one dock into rows. ArrangeDockRows sorts them by stored row and
// position, copies them into layout items, gives windows that need it a row of their own and
// closes empty rows. Row by row it then wraps, positions and shrinks the items. Results go back as
// ComputedRow and ComputedPos, and into DockRow and DockPos only on a commit. A last pass finds
// each row's thickness, places the windows and returns the dock's new bounds.
struct TLayoutItem {
  TTBRowLayoutWindow* Window = nullptr;
  int Row = 0;
  // Equals Row for a shown window and -1 for one that keeps its row but takes no room in it.
  int PlacedRow = -1;
  // Free space before the window, counted from the end of the previous one in the row.
  int Gap = 0;
  int FullLength = 0;
  int MinLength = 0;
  int Length = 0;
  // How far the window's wanted position reaches back over the previous one; used only when the
  // row is too long.
  int Overlap = 0;
  int Position = 0;
  TTBShrinkMode Mode = tbsmNone;
  bool Resized = false;
};

void ShiftRow(TLayoutItem& It, int Delta) {
  It.Row += Delta;
  if (It.PlacedRow != -1) It.PlacedRow += Delta;
}

// Nearest item after (or before) Start in Row; Start == size going backwards
// gives the row's last item.
int NextInRow(const std::vector<TLayoutItem>& Items, bool Forward, int Row, int Start) {
  const int N = static_cast<int>(Items.size());
  if (Forward) {
    for (int I = Start + 1; I < N; ++I)
      if (At(Items, I).PlacedRow == Row) return I;
  } else {
    for (int I = std::min(Start, N) - 1; I >= 0; --I)
      if (At(Items, I).PlacedRow == Row) return I;
  }
  return -1;
}

// Pulls the row's items up to Last back towards Limit by using up gaps, the last gap first;
// lengths stay as they are. With gaps 10 and 20, lengths 50 and 60 and Limit 115, the excess is
// 25: the second gap gives 20, the first 5, and 25 is returned.
int TakeFromGaps(std::vector<TLayoutItem>& Items, int Row, int Last, int Limit) {
  int Excess = -Limit;
  for (int I = 0; I <= Last; ++I)
    if (At(Items, I).PlacedRow == Row) Excess += At(Items, I).Gap + At(Items, I).Length;
  int Taken = 0;
  for (int I = Last; I >= 0 && Excess > 0; --I) {
    if (At(Items, I).PlacedRow != Row) continue;
    const int T = std::min(At(Items, I).Gap, Excess);
    At(Items, I).Gap -= T;
    Excess -= T;
    Taken += T;
  }
  return Taken;
}

int LengthOf(TPoint P, bool Vertical) { return Vertical ? P.Y : P.X; }
int CrossOf(TPoint P, bool Vertical) { return Vertical ? P.X : P.Y; }

}  // namespace

// A dock aligned to the bottom or right grows away from that edge, so the opposite side moves. For
// alClient and alCustom the requested size is ignored.
TRect ResizeKeepingEdge(const TRect& B, TAlign Align, int Width, int Height) {
  switch (Align) {
    case alBottom: return Rect(B.Left, B.Top + B.Height() - Height, B.Left + Width, B.Top + B.Height());
    case alRight: return Rect(B.Left + B.Width() - Width, B.Top, B.Left + B.Width(), B.Top + Height);
    case alClient:
    case alCustom: return B;
    default: return Rect(B.Left, B.Top, B.Left + Width, B.Top + Height);
  }
}

// Gives -1 for an empty list, so loops from row 0 up to the result do nothing.
int DockHighestRow(const std::vector<TTBRowLayoutWindow*>& DockList, bool Computed) {
  int Result = -1;
  for (const auto* W : DockList) Result = std::max(Result, Computed ? W->ComputedRow : W->DockRow);
  return Result;
}

TTBRowLayoutResult ArrangeDockRows(TTBRowLayoutDock& Dock, std::vector<TTBRowLayoutWindow*>& DockList,
                                   std::vector<TTBRowLayoutWindow*>& VisibleList) {
  TTBRowLayoutResult Result;
  const bool Vertical = IsVerticalDockPosition(Dock.Position);
  const TRect& B = Dock.Bounds;
  const bool Commit = Dock.Commit;
  // A commit request serves one layout only, and is used up even when nothing is visible.
  Dock.Commit = false;

  const bool AnyVisible =
      std::any_of(DockList.begin(), DockList.end(), [](TTBRowLayoutWindow* W) { return W->IsVisibleChild(); });
  if (!AnyVisible) {
    const int Thick = Dock.DesignTime ? 9 : (Dock.FixAlign ? 1 : 0);
    Result.NewBounds = Vertical ? ResizeKeepingEdge(B, Dock.Align, Thick, B.Height())
                                : ResizeKeepingEdge(B, Dock.Align, B.Width(), Thick);
    return Result;
  }

  // Runs backwards so that erasing an entry does not skip the next one. Both of the caller's lists
  // must lose the window before anything is measured.
  for (int I = static_cast<int>(DockList.size()) - 1; I >= 0; --I) {
    TTBRowLayoutWindow* W = At(DockList, I);
    if (!W->IsBeingDestroyed()) continue;
    DockList.erase(DockList.begin() + I);
    VisibleList.erase(std::remove(VisibleList.begin(), VisibleList.end(), W), VisibleList.end());
  }

  if (Dock.LimitToOneRow)
    for (auto* W : DockList) W->DockRow = 0;

  // Ties keep their dock-list order, so the same input always gives the same
  // layout.
  auto ByRowAndPos = [](TTBRowLayoutWindow* A, TTBRowLayoutWindow* C) {
    if (A->DockRow != C->DockRow) return A->DockRow < C->DockRow;
    return A->DockPos < C->DockPos;
  };
  std::vector<TTBRowLayoutWindow*> Sorted = DockList;
  int DraggedIndex = -1;
  for (int I = 0; I < static_cast<int>(DockList.size()); ++I)
    if (At(DockList, I)->Dragged) {
      DraggedIndex = I;
      break;
    }
  std::stable_sort(Sorted.begin(), Sorted.end(), ByRowAndPos);
  // DraggedIndex was taken from DockList before sorting, so the window returns to its old place in
  // the order whatever its DockPos now says.
  if (DraggedIndex >= 0 && At(DockList, DraggedIndex)->SlideMode) {
    // A sliding window keeps its order among its neighbours.
    TTBRowLayoutWindow* D = At(DockList, DraggedIndex);
    Sorted.erase(std::find(Sorted.begin(), Sorted.end(), D));
    Sorted.insert(Sorted.begin() + DraggedIndex, D);
  }
  std::stable_sort(VisibleList.begin(), VisibleList.end(), ByRowAndPos);

  int Highest = DockHighestRow(Sorted, false);
  std::vector<TLayoutItem> Items(Sorted.size());
  const int N = static_cast<int>(Items.size());
  for (int I = 0; I < N; ++I) {
    At(Items, I).Window = At(Sorted, I);
    At(Items, I).Row = At(Sorted, I)->DockRow;
    At(Items, I).PlacedRow = At(Sorted, I)->IsVisibleChild() ? At(Sorted, I)->DockRow : -1;
    At(Items, I).Position = At(Sorted, I)->DockPos;
  }

  // Windows asking for a row of their own: first new rows from a drag, then
  // full-size windows.
  for (int Pass = 0; Pass < 2; ++Pass) {
    if (Pass == 0 && Dock.LimitToOneRow) continue;
    for (int J = 0; J <= Highest; ++J)
      for (int I = 0; I < N; ++I) {
        if (At(Items, I).Row != J) continue;
        if (!(Pass == 0 ? At(Items, I).Window->NewRow : At(Items, I).Window->FullSize)) continue;
        bool Others = false;
        for (int K = 0; K < N; ++K)
          if (K != I && At(Items, K).Row == J) Others = true;
        if (!Others) continue;
        // The asking window keeps row J and everything else from J on moves down. With A and B in
        // row 0, C in row 1 and B asking, B stays in 0, A goes to 1 and C to 2. Highest grows too,
        // so the loop also reaches the rows pushed down.
        for (int K = 0; K < N; ++K)
          if (K != I && At(Items, K).Row >= J) ShiftRow(At(Items, K), 1);
        ++Highest;
      }
  }

  // Empty rows vanish; a window that only keeps its place holds its row.
  for (int J = 0; J <= Highest;) {
    bool Used = std::any_of(Items.begin(), Items.end(), [J](const TLayoutItem& It) { return It.Row == J; });
    if (Used) {
      ++J;
      continue;
    }
    // J is not advanced here, because the row that has just moved up into J must be tested as
    // well.
    for (auto& It : Items)
      if (It.Row > J) ShiftRow(It, -1);
    --Highest;
  }

  const int Avail = std::max(0, Vertical ? B.Height() - Dock.BorderHeight : B.Width() - Dock.BorderWidth);

  for (int J = 0; J <= Highest; ++J) {
    // Measure, and wrap what does not fit.
    int Total = 0, Count = 0, Needed = 0;
    for (int I = 0; I < N; ++I) {
      TLayoutItem& It = At(Items, I);
      if (It.PlacedRow != J) continue;
      TTBRowLayoutWindow* W = It.Window;
      It.FullLength = LengthOf(W->DockedNCSize(), Vertical) + LengthOf(W->BaseSize(), Vertical);
      It.Length = It.FullLength;
      It.Mode = W->ShrinkMode();
      // Kept within 0 and FullLength, so that Length - MinLength is never a negative amount to
      // give.
      It.MinLength = std::min(std::max(0, W->MinimumLength()), It.FullLength);
      // A chevron window counts only with its minimum, as it can shrink that far before wrapping
      // is needed. With 300 available, a chevron window of 200 (minimum 50) and a fixed one of 220
      // need 270 and share the row, leaving Over at 120.
      Needed += It.Mode == tbsmChevron ? It.MinLength : It.FullLength;
      // The first window stays even when it is too long; otherwise it would be pushed down without
      // end.
      if (Count == 0 || Needed <= Avail || Dock.LimitToOneRow) {
        Total += It.FullLength;
        ++Count;
      } else {
        for (int K = I; K < N; ++K)
          if (At(Items, K).Row >= J) ShiftRow(At(Items, K), 1);
        ++Highest;
        break;
      }
    }
    int Over = Total - Avail;

    // Wanted positions.
    int Cursor = 0, PrevEnd = 0, MinSum = 0, DraggedWanted = 0, DraggedItem = -1;
    for (int I = 0; I < N; ++I) {
      TLayoutItem& It = At(Items, I);
      if (It.PlacedRow != J) continue;
      TTBRowLayoutWindow* W = It.Window;
      int Wanted = (Cursor == 0 && (W->FullSize || W->Stretch)) ? 0 : W->DockPos;
      if (W->Dragged) {
        DraggedWanted = Wanted;
        DraggedItem = I;
      }
      // A window cannot start before the point where its predecessors end at their minimum
      // lengths.
      Wanted = std::max(Wanted, MinSum);
      if (Wanted > Cursor) {
        if (Over > 0) Wanted = Cursor;
        else {
          It.Gap = Wanted - Cursor;
          Cursor = Wanted;
        }
      } else if (Wanted < PrevEnd) {
        It.Overlap = PrevEnd - Wanted;
      }
      Cursor += It.Length;
      // Measured from the wanted position, not the packed one. If A takes 0 to 100 and B, 80 long,
      // wants 70, B's overlap is 30; Cursor becomes 180 but PrevEnd 150.
      PrevEnd = Wanted + It.Length;
      MinSum += It.MinLength;
    }

    // On spare room a dragged window pushes the windows before it.
    if (Over < 0 && DraggedItem >= 0) {
      const int Prev = NextInRow(Items, false, J, DraggedItem);
      if (Prev >= 0) {
        // What the gaps before the dragged window lose is added behind it, so later windows stay
        // put. If A (length 100) has a gap of 50 and the dragged window wants 120, A's gap drops
        // to 20 and the next window's grows by 30.
        const int Taken = TakeFromGaps(Items, J, Prev, DraggedWanted);
        const int Next = NextInRow(Items, true, J, DraggedItem);
        if (Next >= 0) At(Items, Next).Gap += Taken;
      }
    }
    const int Last = NextInRow(Items, false, J, N);
    if (Last >= 0) TakeFromGaps(Items, J, Last, Avail);

    int RowCount = 0;
    for (const auto& It : Items)
      if (It.PlacedRow == J) ++RowCount;

    // Shrink windows the following ones overlap.
    if (Over > 0) {
      int Pending = 0;
      for (int I = 0; I < N; ++I) {
        TLayoutItem& It = At(Items, I);
        if (It.PlacedRow != J) continue;
        // TTBDragLoop::Run clears this flag before arranging the dock and afterwards reads it to
        // decide whether sliding is possible.
        if (It.Window->Dragged && RowCount > 1) It.Window->Crowded = true;
        // Capped at Over, so overlaps never shrink windows more than the row needs. What the
        // earlier windows could not give is carried on to the next item.
        Pending = std::min(Pending + It.Overlap, Over);
        for (int K = I - 1; K >= 0 && Pending > 0; --K) {
          TLayoutItem& P = At(Items, K);
          if (P.PlacedRow != J) continue;
          if (P.Mode == tbsmChevron) {
            const int Gift = std::min(Pending, P.Length - P.MinLength);
            if (Gift > 0) {
              P.Length -= Gift;
              Over -= Gift;
              Pending -= Gift;
            }
          }
          // The dragged window may shrink itself, but windows before it are not shrunk for those
          // after it.
          if (P.Window->Dragged) break;
        }
      }
    }

    // Shrink from the end of the row.
    for (int I = N - 1; I >= 0 && Over > 0; --I) {
      TLayoutItem& It = At(Items, I);
      if (It.PlacedRow != J || It.Mode == tbsmNone || (It.Mode == tbsmWrap && RowCount > 1)) continue;
      const int Gift = std::min(It.Length - It.MinLength, Over);
      if (Gift > 0) {
        It.Length -= Gift;
        Over -= Gift;
      }
    }

    // Final positions.
    Cursor = 0;
    for (int I = 0; I < N; ++I) {
      TLayoutItem& It = At(Items, I);
      if (It.PlacedRow != J) continue;
      TTBRowLayoutWindow* W = It.Window;
      if (W->FullSize || W->Stretch) {
        It.Length += It.Gap;
        It.Gap = 0;
      }
      Cursor += It.Gap;
      if (W->FullSize) It.Length = std::max(It.Length, Avail);
      if (W->Stretch) {
        const int Next = NextInRow(Items, true, J, I);
        if (Next >= 0) {
          // The next window's gap is cleared before its turn comes, so its position does not
          // change: a length of 100 and a following gap of 80 become a length of 180.
          It.Length += At(Items, Next).Gap;
          At(Items, Next).Gap = 0;
        } else {
          It.Length = std::max(It.Length, Avail - Cursor);
        }
      }
      It.Position = Cursor;
      Cursor += It.Length;
    }
  }

  for (auto& It : Items) {
    It.Window->ComputedRow = It.Row;
    It.Window->ComputedPos = It.Position;
    // Without a commit the stored rows and positions survive, so windows wrapped in a narrow dock
    // can return once it is wide enough.
    if (Commit) {
      It.Window->DockRow = It.Row;
      It.Window->DockPos = It.Position;
    }
  }
  if (Commit) DockList = Sorted;

  int Offset = 0;
  for (int J = 0; J <= Highest; ++J) {
    int Thickness = 0;
    for (auto& It : Items) {
      if (It.PlacedRow != J) continue;
      TTBRowLayoutWindow* W = It.Window;
      const int OldShrunk = W->ShrunkLength;
      // Zero means the window has its full length.
      W->ShrunkLength = It.Length < It.FullLength ? It.Length : 0;
      TPoint Size;
      if (It.Mode != tbsmNone && W->ShrunkLength != OldShrunk) {
        Size = W->SizeForShrunkLength(W->ShrunkLength, Vertical);
        It.Resized = true;
      } else if (It.Mode == tbsmWrap && It.Length < It.FullLength) {
        // BaseSize describes the unshrunk window, so its cross size would not fit one that is
        // still wrapped.
        Size = W->PresentClientSize();
      } else {
        Size = W->BaseSize();
      }
      W->CrossSize = CrossOf(Size, Vertical);
      Thickness = std::max(Thickness, W->CrossSize);
    }
    // The docked frame is two pixels on each side.
    if (Thickness > 0) Thickness += 4;
    // Needs a second pass, since every window gets the thickness of the whole row.
    for (auto& It : Items) {
      if (It.PlacedRow != J) continue;
      const TRect R = Vertical ? Rect(Offset, It.Position, Offset + Thickness, It.Position + It.Length)
                               : Rect(It.Position, Offset, It.Position + It.Length, Offset + Thickness);
      It.Window->PlaceInDock(R, It.Resized);
    }
    Offset += Thickness;
  }

  Result.HighestRow = Highest;
  // Only the size across the rows changes; the length along the dock is kept.
  Result.NewBounds = Vertical ? ResizeKeepingEdge(B, Dock.Align, Dock.BorderWidth + Offset, B.Height())
                              : ResizeKeepingEdge(B, Dock.Align, B.Width(), Dock.BorderHeight + Offset);
  return Result;
}
