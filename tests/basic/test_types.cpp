// Type codes, typed values, the day-number calendar, operator rules, error
// texts and the data classes with their stream records.
#include <gtest/gtest.h>

#include "basic/errors.h"
#include "basic/interpreter.h"
#include "platform/rtl/datetime.h"

namespace {

// 1900 has 29 days in February here, although the Gregorian calendar gives it 28. A month that
// does not exist gives 0 and no error.
TEST(Calendar, DaysInMonthCountsEveryFourthYearAsLeap) {
  EXPECT_EQ(DaysInMonth(1900, 2), 29);
  EXPECT_EQ(DaysInMonth(2000, 2), 29);
  EXPECT_EQ(DaysInMonth(2001, 2), 28);
  EXPECT_EQ(DaysInMonth(2001, 4), 30);
  EXPECT_EQ(DaysInMonth(2001, 12), 31);
  EXPECT_EQ(DaysInMonth(2001, 13), 0);
}

TEST(Calendar, DayNumbers) {
  // Day 1 is 1 January of year 1. That year is not a leap year, so 1 March is 31 + 28 + 1 = 60,
  // and the next year starts at 365 + 1 = 366.
  EXPECT_EQ(DateToDayNumber(EncodeDate(1, 1, 1)), 1);
  EXPECT_EQ(DateToDayNumber(EncodeDate(1, 3, 1)), 60);
  EXPECT_EQ(DateToDayNumber(EncodeDate(2, 1, 1)), 366);
  EXPECT_EQ(DayNumberToDate(1), EncodeDate(1, 1, 1));
  EXPECT_EQ(DayNumberToDate(366), EncodeDate(2, 1, 1));
  // The time of day does not count.
  EXPECT_EQ(DateToDayNumber(EncodeDate(2024, 5, 6) + 0.75), DateToDayNumber(EncodeDate(2024, 5, 6)));
}

TEST(Calendar, EveryDateRoundTripsBetween1March1900And2100) {
  // The range lies between two dates that only the day numbers have, 29 February of 1900 and of
  // 2100. Inside it both counts advance by one together, so a single base is enough to predict
  // every number.
  const double first = EncodeDate(1900, 3, 1), last = EncodeDate(2100, 2, 28);
  const int32_t base = DateToDayNumber(first);
  for (double d = first; d <= last; d += 1) {
    const int32_t n = DateToDayNumber(d);
    // ASSERT stops at the first wrong day, as one slip would otherwise be reported for each of the
    // days after it, up to some 73,000.
    ASSERT_EQ(n, base + static_cast<int32_t>(d - first)) << d;
    ASSERT_EQ(DayNumberToDate(n), d) << n;
  }
}

TEST(Calendar, DatesOutsideTheCalendar) {
  // 29 February 1900 exists in the day numbers but not in the calendar.
  const int32_t feb28 = DateToDayNumber(EncodeDate(1900, 2, 28));
  // The number after 28 February 1900 belongs to the day the calendar lacks, so it is refused
  // rather than moved to a neighbour. The number after that is 1 March.
  EXPECT_THROW(DayNumberToDate(feb28 + 1), ESBRunError);
  EXPECT_EQ(DayNumberToDate(feb28 + 2), EncodeDate(1900, 3, 1));
  // One day past the end of year 9999 is refused, and so are a double far too large for a day
  // number and a NaN.
  EXPECT_THROW(DayNumberToDate(DateToDayNumber(EncodeDate(9999, 12, 31)) + 1), ESBRunError);
  EXPECT_THROW(DateToDayNumber(1e300), ESBRunError);
  EXPECT_THROW(DateToDayNumber(std::numeric_limits<double>::quiet_NaN()), ESBRunError);
  // Day numbers of 0 and below come back as themselves.
  for (int32_t n : {0, -1, -400, -3000000}) EXPECT_EQ(DateToDayNumber(DayNumberToDate(n)), n) << n;
}

TEST(TypeCodes, SizesAndValidity) {
  // The two arrays run in parallel. A string takes 256 bytes, a length byte and up to 255
  // characters. A user type has no size by its code alone, so it gives 0, as unknown codes do.
  const char codes[] = {tcSingle, tcInteger, tcDouble, tcString, tcDate, '5', tcUser, 'x'};
  const int sizes[] = {4, 4, 8, 256, 8, 0, 0, 0};
  // The size of the array in bytes is also its element count, because a char is one byte.
  for (std::size_t i = 0; i < sizeof codes; ++i) EXPECT_EQ(TypeCodeSize(codes[i]), sizes[i]) << codes[i];
  EXPECT_TRUE(IsValidTypeCode(tcUser));
  EXPECT_FALSE(IsValidTypeCode('5'));
  EXPECT_TRUE(IsNumericCode(tcDouble));
  EXPECT_FALSE(IsNumericCode(tcDate));
  TSBasic b;
  // A user type's size comes from the type list, and an index that is not in the list gives 0.
  EXPECT_EQ(ElementSize(b.TypeList(), tcUser, 99), 0);
  EXPECT_EQ(ElementSize(b.TypeList(), tcString, 0), 256);
}

TEST(TypeCodes, OperatorRules) {
  // The wider operand decides among numbers: integer with single gives single, and single with
  // double gives double. A comparison gives an integer whatever it compares, and a pair that
  // cannot be combined gives tcNone.
  EXPECT_EQ(ResultTypeCode(opAdd, tcInteger, tcSingle), tcSingle);
  EXPECT_EQ(ResultTypeCode(opAdd, tcInteger, tcInteger), tcInteger);
  EXPECT_EQ(ResultTypeCode(opMul, tcSingle, tcDouble), tcDouble);
  EXPECT_EQ(ResultTypeCode(opAdd, tcDate, tcInteger), tcDate);
  EXPECT_EQ(ResultTypeCode(opAdd, tcString, tcString), tcString);
  EXPECT_EQ(ResultTypeCode(opAdd, tcString, tcInteger), tcNone);
  EXPECT_EQ(ResultTypeCode(opLess, tcString, tcString), tcInteger);
  EXPECT_EQ(ResultTypeCode(opAdd, tcUser, tcUser), tcNone);
  // Text can be added but not subtracted, and a date can be moved by a number but not multiplied.
  // An unknown operator such as 99 is compatible with nothing.
  EXPECT_FALSE(OperandsCompatible(opSub, tcString, tcString));
  EXPECT_TRUE(OperandsCompatible(opAdd, tcString, tcString));
  EXPECT_FALSE(OperandsCompatible(opMul, tcDate, tcInteger));
  EXPECT_TRUE(OperandsCompatible(opSub, tcDate, tcInteger));
  EXPECT_FALSE(OperandsCompatible(opEqual, tcString, tcInteger));
  EXPECT_FALSE(OperandsCompatible(opAnd, tcDouble, tcUser));
  EXPECT_FALSE(OperandsCompatible(99, tcInteger, tcInteger));
}

// Storage for typed values in the conversion tests.
struct TCell {
  // 256 bytes hold the largest basic value, a string with its length byte.
  uint8_t Bytes[256] = {};
  // The value refers to these bytes and does not copy them. The test must therefore read with the
  // type code it last stored with, or it would read the bytes of another type.
  TSBValue Of(char code) { return TSBValue{Bytes, code, -1, TypeCodeSize(code)}; }
};

TEST(TypedValues, Conversions) {
  TCell c;
  StoreSingle(c.Bytes, 2.5f);
  // Halves round to the even neighbour, 2.5 to 2 and 3.5 to 4, and a double beyond the integer
  // range stops at its end, 2147483647.
  EXPECT_EQ(ValueAsInteger(c.Of(tcSingle)), 2);
  StoreSingle(c.Bytes, 3.5f);
  EXPECT_EQ(ValueAsInteger(c.Of(tcSingle)), 4);
  StoreDouble(c.Bytes, 1e20);
  EXPECT_EQ(ValueAsInteger(c.Of(tcDouble)), 2147483647);
  StoreInt32(c.Bytes, 7);
  EXPECT_EQ(ValueAsString(c.Of(tcInteger)), "");
  // Text does not convert to a number, so the 7 stored before must still be there.
  SetValueFromString(c.Of(tcInteger), "12");
  EXPECT_EQ(LoadInt32(c.Bytes), 7);
  StoreShortString(c.Bytes, "42");
  EXPECT_EQ(ValueAsDouble(c.Of(tcString)), 0.0);
  EXPECT_EQ(ValueAsString(c.Of(tcString)), "42");
  SetValueFromDouble(c.Of(tcInteger), 2.5);
  EXPECT_EQ(LoadInt32(c.Bytes), 2);
  SetValueFromDouble(c.Of(tcDate), 366.4);
  // A number stored in a date is taken as a day number and its fraction is dropped: 366.4 becomes
  // day 366, 1 January of year 2.
  EXPECT_EQ(LoadDouble(c.Bytes), EncodeDate(2, 1, 1));
  EXPECT_EQ(ValueAsInteger(c.Of(tcDate)), 366);
  SetValueFromString(c.Of(tcString), std::string(300, 'x'));
  EXPECT_EQ(ValueAsString(c.Of(tcString)).size(), 255u);
  // A value without storage reads as 0, and writing to it has no effect.
  EXPECT_EQ(ValueAsInteger(TSBValue{nullptr, tcInteger, -1, 4}), 0);
  SetValueFromInteger(TSBValue{nullptr, tcInteger, -1, 4}, 5);  // no storage: nothing happens
}

TEST(TypedValues, TextIsNeverCutInsideACharacter) {
  std::string s(254, 'a');
  // The text is now 256 bytes long. A cut at 255 would keep the first byte of the character
  // without its second, so the whole character goes and 254 bytes remain.
  s += "\xC3\xA4";  // a two-byte character over the 255th byte
  EXPECT_EQ(CutText(s), std::string(254, 'a'));
  EXPECT_EQ(CutText(std::string(300, 'b')).size(), 255u);
}

TEST(Lookups, TypesAndFunctions) {
  TSBasic b;
  TSBTypeList& types = b.TypeList();
  // The lookup by index ignores surrounding spaces and case, unlike the exact search by name
  // tested below.
  EXPECT_EQ(FindTypeIndex(types, " integer "), btInteger);
  // With two types of one name, FindTypeIndex returns the first and FindType the last, so the two
  // can disagree. The index is set by hand because adding to the list does not set it.
  types.push_back(std::make_unique<TSBType>("INTEGER", nullptr, &b.FunctionList(), &types, tcUser));
  types.back()->Index = 7;
  EXPECT_EQ(FindTypeIndex(types, "INTEGER"), btInteger);
  EXPECT_EQ(FindType(types, "INTEGER"), types.back().get());
  EXPECT_EQ(FindType(types, "NOTHING"), nullptr);
  EXPECT_EQ(TypeAt(types, -1), nullptr);
  EXPECT_EQ(TypeAt(types, 8), nullptr);
  // The last argument narrows the search: SQRT is entry 4 under -1 and is not found under 3.
  EXPECT_EQ(FindFunctionIndex(b.FunctionList(), "SQRT", -1), 4);
  EXPECT_EQ(FindFunctionIndex(b.FunctionList(), "SQRT", 3), -1);
  EXPECT_EQ(FindIndexByName(b.FunctionList(), "sqrt"), -1);  // exact
  types.pop_back();
}

TEST(ErrorTexts, Table) {
  // The name is used only by texts that quote it: 208 and 212 do, while 306 ignores it. An empty
  // name still leaves its quotes, as 215 shows.
  const struct {
    int Code;
    const char* Name;
    const char* Text;
  } cases[] = {
      {0, "", "Syntax error"},
      {1, "", "Invalid symbol"},
      {9, "", "Invalid statement"},
      {150, "", "Invalid statement"},
      {199, "", "Syntax error"},
      {200, "", "Syntax error"},
      {201, "", "Incompatible types"},
      {202, "", "Invalid parameter"},
      {204, "", "Incompatible parameter type"},
      {206, "", "Wrong number of parameters"},
      {208, "X", "'X' is not an array"},
      {212, "X", "Duplicate name 'X'"},
      {213, "", "Syntax error"},
      {215, "", "Unknown identifier ''"},
      {301, "", "Range check error"},
      {302, "", "Invalid parameter"},
      {306, "X", "Invalid pointer"},
      {307, "", "Range check error"},
      {308, "", "Run-time error"},
      {310, "", "Too many cycles"},
      {320, "", "Invalid command"},
      {400, "", "Run-time error"},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorText(c.Code, c.Name), c.Text) << c.Code;
  // A long name is quoted cut, as every message cuts what it quotes.
  EXPECT_EQ(ErrorText(212, std::string(300, 'n')), "Duplicate name '" + std::string(40, 'n') + "...'");
}

// ---- Data classes -----------------------------------------------------------------------

TEST(DataClasses, NamesAreCutTo35) {
  TSBasic b;
  const std::string name(40, 'N');
  TSBField f(name, 1, nullptr);
  TSBType t(name, nullptr, &b.FunctionList(), &b.TypeList(), tcUser);
  TSBVar v(&b.TypeList(), TypeAt(b.TypeList(), btInteger), 1, false);
  EXPECT_EQ(f.Name, name.substr(0, 35));
  EXPECT_EQ(t.Name, name.substr(0, 35));
  TSBCodeList& code = b.Code();
  // AddVariable returns an index, which is looked up again here to reach the variable it made.
  EXPECT_EQ(code.Variables[code.AddVariable(name, 1, false, btInteger)]->Name, name.substr(0, 35));
}

TEST(DataClasses, VariableElements) {
  TSBasic b;
  TSBVar v(&b.TypeList(), TypeAt(b.TypeList(), btInteger), 0, false);
  // A dimension of 0 is raised to 1, so there is an element 0 to fall back on.
  EXPECT_EQ(v.Dimension, 1);
  TSBVar a(&b.TypeList(), TypeAt(b.TypeList(), btDouble), 3, false);
  EXPECT_EQ(a.Size, 24);
  EXPECT_EQ(a.ElementAddress(2), a.Data + 16);
  // An index outside the array gives the first element and not a null pointer. A wrong index
  // therefore reads or writes element 0 without any error.
  EXPECT_EQ(a.ElementAddress(3), a.Data);
  EXPECT_EQ(a.ElementAddress(-1), a.Data);
  a.SetDouble(2, 1.5);
  EXPECT_EQ(LoadDouble(a.Data + 16), 1.5);
  TSBVar r(&b.TypeList(), TypeAt(b.TypeList(), btInteger), 1, true);
  // A variable by reference gets no storage of its own, and reading it before it refers to
  // anything gives 0.
  EXPECT_EQ(r.Data, nullptr);
  EXPECT_EQ(r.GetInt(0), 0);
  TSBWriter w;
  r.WriteTo(w);
  EXPECT_EQ(w.Data().back(), '\0');  // the data flag: no data bytes follow
}

TEST(DataClasses, FieldsOffsetsAndDerivedTypes) {
  TSBasic b;
  TSBTypeList& types = b.TypeList();
  TSBType t("T", nullptr, &b.FunctionList(), &types, tcUser);
  // The size is set to 0 so that the sums below count only the fields added here.
  t.Size = 0;
  t.AddField(TSBField("A", 3, TypeAt(types, btInteger)));
  t.AddField(TSBField("B", 1, TypeAt(types, btDouble)));
  t.AddField(TSBField("C", 1, TypeAt(types, btString)));
  EXPECT_EQ(t.Size, 12 + 8 + 256);
  // Fields are packed without padding: A takes 3 * 4 = 12 bytes, B the next 8, and C starts at 20.
  // An unknown field also gives 0, which is the offset of the first field, so the result alone
  // does not show that a name is missing.
  EXPECT_EQ(t.FieldOffset("C"), 20);
  EXPECT_EQ(t.FieldOffset("Z"), 0);
  EXPECT_EQ(t.FieldType("B"), TypeAt(types, btDouble));
  // A derived type starts with its base's fields and size, and its own fields come after them: two
  // integers add 8 bytes.
  TSBType d("D", &t, &b.FunctionList(), &types, tcUser);
  EXPECT_EQ(d.Size, t.Size);
  EXPECT_EQ(d.Fields.size(), 3u);
  d.AddField(TSBField("E", 2, TypeAt(types, btInteger)));
  EXPECT_EQ(d.Size, t.Size + 8);
}

TEST(DataClasses, LabelsFindTheLastOfAName) {
  TSBLabel labels;
  labels.Add("A", 3);
  labels.Add("A", 9);
  TSBLabel::TEntry e;
  // The result is the position in the label list, here 1, while the entry filled in holds the code
  // index 9. A missing label gives -1.
  EXPECT_EQ(labels.Find("A", &e), 1);
  EXPECT_EQ(e.CodeIndex, 9);
  EXPECT_EQ(labels.Find("B"), -1);
}

TEST(DataClasses, RecordSizes) {
  TSBWriter w;
  TSBReg().WriteTo(w);
  // The sizes of the records in the stream are part of the saved format, so a change here means
  // that code saved before no longer reads the same way.
  EXPECT_EQ(w.Data().size(), 18u);
  TSBWriter c;
  TSBCode().WriteTo(c);
  EXPECT_EQ(c.Data().size(), 84u);
}

TEST(DataClasses, ReaderRefusesWhatCannotFit) {
  TSBWriter w;
  w.WriteInt(1000);  // a count of 84-byte records in a 4-byte stream
  TSBReader r(w.Data());
  // 1000 records of 84 bytes need 84,000 bytes and none are left after the count. Checking this
  // first keeps a bad count from leading to a huge allocation.
  EXPECT_THROW(r.ReadCount(84), EReadError);
  TSBReader empty(std::string_view{});
  EXPECT_THROW(empty.ReadByte(), EReadError);
  TSBWriter s;
  // All 40 bytes of the name are present, so it is refused for exceeding NameMax and not for
  // running out of data.
  s.WriteByte(40);
  s.WriteBytes(std::string(40, 'x').data(), 40);
  TSBReader names(s.Data());
  EXPECT_THROW(names.ReadShortString(NameMax), EReadError);
}

TEST(DataClasses, StackPopsCopies) {
  TSBStack s;
  EXPECT_FALSE(s.Pop(true).has_value());
  TSBCode c;
  c.Index = 4;
  s.Push(c);
  // Pop(false) only looks at the top entry and leaves it there; Pop(true) removes it. On an empty
  // stack the result holds no value, so it has to be tested before use.
  EXPECT_EQ(s.Pop(false)->Index, 4);
  EXPECT_EQ(s.Items.size(), 1u);
  EXPECT_EQ(s.Pop(true)->Index, 4);
  EXPECT_TRUE(s.Items.empty());
}

}  // namespace
