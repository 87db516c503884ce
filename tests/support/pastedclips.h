// What a user pastes into a grid's cell, and the ways a paste reaches the
// cell's editor: every grid's paste table tries the same, so that a cell
// copied alone and rows copied from a spreadsheet (line ends of every kind)
// are each tried wherever a paste lands. Each clipboard's first cell is "5".
#pragma once

#include <cstdint>

#include "platform/ui/application/messages.h"
#include "platform/ui/controls/uitypes.h"

namespace pastedclips {

struct TClip {
  const char* Name;
  const char* Text;
};
inline const TClip kClips[] = {
    {"one cell", "5"},
    {"one cell and its CR LF", "5\r\n"},
    {"two cells side by side", "5\t6"},
    {"rows with CR LF", "5\t6\r\n8\t9\r\n"},
    {"rows with LF", "5\n6\n"},
    {"rows with CR", "5\r6\r"},
};

struct TPasteWay {
  const char* Name;
  uint16_t Vk;  // 0: the message the menu's Paste sends
  const char* Text;
  TShiftState Shift;
};
inline const TPasteWay kPasteWays[] = {
    {"Ctrl+V", 'V', "\x16", {ssCtrl}},
    {"Shift+Insert", VK_INSERT, "", {ssShift}},
    {"WM_PASTE", 0, "", {}},
};

}  // namespace pastedclips
