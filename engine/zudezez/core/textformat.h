// printf-style formatting for the engine's files (listing, distances, data
// files) whose numbers never follow the process locale: the engine runs inside
// a program whose desktop may use a decimal comma, and its files must read the
// same everywhere.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <string_view>

// As std::snprintf into a string, except that the floating conversions
// (f F e E g G, with flags - + space 0, width and precision, '*' too) are
// written by std::to_chars and so always with a point. Integers, characters and
// strings go as printf writes them (no conversion of those depends on the
// locale without the ' flag, which this does not take).
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string VPrintf(const char* format, std::va_list args);
// The same, appended to out: a listing of many lines makes no string a line.
void AppendPrintf(std::string& out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void VAppendPrintf(std::string& out, const char* format, std::va_list args);

// Single conversions as AppendPrintf writes them, for listings of thousands
// of lines that would otherwise parse their format a line at a time:
// "%<width>.<precision><conversion>" of a double (f e g and their capitals),
// "%<width>d" and "%-<width>s".
void AppendReal(std::string& out, double v, char conversion, int width, int precision);
void AppendInt(std::string& out, long long v, int width);
void AppendLeft(std::string& out, std::string_view text, int width);
