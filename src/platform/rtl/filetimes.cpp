// File times: the DOS date-time form of archives, and setting a file's modification time.
#include "platform/rtl/filetimes.h"

#include <cmath>
#include <ctime>

#include "platform/rtl/fileutils.h"

// Both halves are decoded into locals and checked before value is written, so a refused date
// leaves the caller's variable as it was. 0x5A21 splits into 45, 1 and 1, which is 1 January 2025.
bool DosDateTimeToDateTime(uint16_t dosDate, uint16_t dosTime, TDateTime& value) {
  const int year = 1980 + (dosDate >> 9), month = (dosDate >> 5) & 15, day = dosDate & 31;
  const int hour = dosTime >> 11, minute = (dosTime >> 5) & 63, second = (dosTime & 31) * 2;
  TDateTime date, time;
  if (!TryEncodeDate(year, month, day, date) || !TryEncodeTime(hour, minute, second, 0, time)) return false;
  value = date + time;
  return true;
}

bool DateTimeToDosDateTime(TDateTime value, uint16_t& dosDate, uint16_t& dosTime) {
  int year, month, day, hour, minute, second, msec;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, msec);
  // The year has seven bits, so 1980 + 127 = 2107 is the last that fits. Refusing here comes
  // before either output is written.
  if (year < 1980 || year > 2107) return false;
  dosDate = static_cast<uint16_t>(((year - 1980) << 9) | (month << 5) | day);
  // Five bits cannot hold 59 seconds, so 59 is stored as 29 and reads back as 58.
  dosTime = static_cast<uint16_t>((hour << 11) | (minute << 5) | (second / 2));
  return true;
}

bool FileSetDate(const std::string& fileName, TDateTime value) {
  int year, month, day, hour, minute, second, msec;
  DecodeDate(value, year, month, day);
  DecodeTime(value, hour, minute, second, msec);
  std::tm t{};
  // The C structure counts years from 1900 and months from 0.
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;  // the local rules of that day
  const std::time_t when = std::mktime(&t);
  if (when == static_cast<std::time_t>(-1)) return false;
  timespec modified;
  modified.tv_sec = when;
  modified.tv_nsec = static_cast<long>(msec) * 1000000L;
  return SetFileModified(fileName, modified);
}
