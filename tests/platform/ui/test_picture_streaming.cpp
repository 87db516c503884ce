// Pictures as published properties: the binary "Data" of a picture (class
// name, then the graphic's bytes), its text form, empty pictures, and
// damaged picture data.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/bitmap.h"
#include "platform/gfx/metafile.h"
#include "platform/ui/exchange/streaming.h"
#include "support/picturebytes.h"

namespace {

// Stores pictures in component streams and checks that they come back unchanged. A small component
// with one picture property is written to binary, turned into text and back, and read into an
// object, while helpers build the graphics, the expected bytes and the pixel lists to compare.
// Other cases feed hand-made picture data, whole or damaged, straight to a picture or through the
// text form, and check the error and what the picture holds afterwards. The last tests set limits
// on decoded pixels, per stream and in proportion to the data. The component class has to be
// registered before a stream can create it by name.
class TPictureHolder : public TComponent {
  ZV_CLASS(TPictureHolder)
public:
  // The picture is made here and stays for the holder's life, so the property's getter has an
  // object to hand out even before a graphic is set.
  explicit TPictureHolder(TComponent* owner) : TComponent(owner), Picture(std::make_unique<TPicture>()) {}
  std::unique_ptr<TPicture> Picture;
};
ZV_CLASS_IMPL(TPictureHolder, TComponent)
void TPictureHolder::DeclareProperties(TClassInfo& c) {
  // The setter copies with Assign and leaves the holder's own TPicture in place, so the holder
  // takes no ownership of the object passed in.
  c.Object<TPictureHolder, TPicture>(
      "Picture", [](TPictureHolder* h) { return h->Picture.get(); },
      [](TPictureHolder* h, TPicture* p) { h->Picture->Assign(p); });
}

struct PictureStreamingRegistered {
  // Runs during static initialisation, before the tests. Reading needs it wherever a holder is
  // created from its class name: the fresh root in the round trip and the children of HoldersText.
  PictureStreamingRegistered() { RegisterClass(&TPictureHolder::StaticClass()); }
};
const PictureStreamingRegistered pictureStreamingRegistered;

// Lowest byte first: 54 gives 36 00 00 00, and with bytes = 2 the value 24 gives 18 00. More than
// 4 bytes must not be asked for, as a 32-bit value cannot be shifted by 32.
std::string LittleEndian(uint32_t v, int bytes = 4) {
  std::string r;
  for (int i = 0; i < bytes; ++i) r += static_cast<char>(v >> (8 * i));
  return r;
}

// One length byte and then the characters, so the text may have at most 255 of them. An empty
// string gives a single zero byte.
std::string ShortStr(const std::string& s) { return static_cast<char>(s.size()) + s; }

std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string r;
  // The bytes are taken as unsigned char. With a signed char, a byte from 0x80 up would give a
  // negative index into the digits.
  for (unsigned char b : bytes) {
    r += digits[b >> 4];
    r += digits[b & 15];
  }
  return r;
}

std::string PictureStreamingToBinary(TComponent* c) {
  TMemoryStream s;
  WriteComponentToStream(s, c);
  // The length is passed explicitly because the stream contains zero bytes, which would end a C
  // string early.
  return std::string(reinterpret_cast<const char*>(s.Memory()), static_cast<size_t>(s.Size()));
}

std::string PictureStreamingBinaryToText(const std::string& bin) {
  TStringStream in(bin), out;
  ObjectBinaryToText(in, out);
  return out.DataString();
}

std::string PictureStreamingTextToBinary(const std::string& text) {
  TStringStream in(text), out;
  ObjectTextToBinary(in, out);
  return out.DataString();
}

std::string Saved(const TGraphic& g) {
  TStringStream s;
  g.SaveToStream(s);
  return s.DataString();
}

// Calls WriteData directly, so the result starts at the class name's length byte, without the
// property name, value type and count that a component stream puts in front.
std::string DataOf(const TPicture& p) {
  TStringStream s;
  p.WriteData(s);
  return s.DataString();
}

// Reads the bytes as class G whatever they contain. One test uses this to give PNG bytes to a JPEG
// picture.
template <class G>
std::unique_ptr<TGraphic> Loaded(const std::string& bytes) {
  auto g = std::make_unique<G>();
  TStringStream s(bytes);
  g->LoadFromStream(s);
  return g;
}

// Every pixel of a graphic as blue-green-red-alpha words.
std::vector<uint32_t> PixelsOf(const TGraphic* g) {
  TBitmap b;
  b.Assign(g);
  // Brings every source to four bytes a pixel, which the indexing by 4 * x below relies on. It
  // also lets graphics of different classes be compared as equal lists.
  b.SetPixelFormat(pf32bit);
  std::vector<uint32_t> r;
  for (int y = 0; y < b.Height(); ++y) {
    // Each row is fetched through ScanLine, so neither the order of the rows in memory nor padding
    // between them matters to the result.
    const uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < b.Width(); ++x)
      r.push_back(row[4 * x] | row[4 * x + 1] << 8 | row[4 * x + 2] << 16 | uint32_t(row[4 * x + 3]) << 24);
  }
  return r;
}

// A 7 x 5 bitmap whose pixels all differ.
TBitmap& Pattern() {
  // Built on first use and then shared by all tests. Callers get a reference to the one object and
  // must not change it, since later comparisons take it as the expected picture.
  static const std::unique_ptr<TBitmap> b = [] {
    auto p = std::make_unique<TBitmap>(7, 5, pf24bit);
    for (int y = 0; y < 5; ++y) {
      uint8_t* row = p->ScanLine(y);
      for (int x = 0; x < 7; ++x) {
        // The factors keep each channel inside a byte for 7 x 5 pixels: blue ends at 180, green at
        // 200, and red falls from 255 to 255 - 7 * 34 = 17. Red alone already differs from pixel
        // to pixel; a larger pattern would wrap round.
        row[3 * x] = static_cast<uint8_t>(30 * x);
        row[3 * x + 1] = static_cast<uint8_t>(50 * y);
        row[3 * x + 2] = static_cast<uint8_t>(255 - 7 * (x + 7 * y));
      }
    }
    return p;
  }();
  return *b;
}

// Makes a graphic of class G by assigning the shared pattern to it, so the pixels go through
// whatever conversion that class does. The pattern itself is not handed over.
template <class G>
std::unique_ptr<TGraphic> FromPattern() {
  auto g = std::make_unique<G>();
  g->Assign(&Pattern());
  return g;
}

std::unique_ptr<TGraphic> TranslucentPng() {
  TBitmap b(4, 3, pf32bit);
  for (int y = 0; y < 3; ++y) {
    uint8_t* row = b.ScanLine(y);
    for (int x = 0; x < 4; ++x) {
      row[4 * x] = static_cast<uint8_t>(60 * x);
      row[4 * x + 1] = static_cast<uint8_t>(90 * y);
      row[4 * x + 2] = 200;
      // Alpha falls from 255 at the first pixel to 255 - 20 * 11 = 35 at the last, so it differs
      // everywhere and no pixel is fully transparent. Losing or flattening alpha would show in the
      // comparison.
      row[4 * x + 3] = static_cast<uint8_t>(255 - 20 * (x + 4 * y));
    }
  }
  auto g = std::make_unique<TPngImage>();
  g->Assign(&b);
  return g;
}

const unsigned char kGif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF,
                              0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
                              0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
// The size comes from the array, since the bytes include zeros.
std::string GifFile() { return std::string(reinterpret_cast<const char*>(kGif), sizeof kGif); }
std::string JpegFile() { return Saved(*FromPattern<TJPEGImage>()); }

// A BMP header claiming a picture of the given size; the pixels are cut off.
std::string BmpClaiming(int32_t width, int32_t height) {
  // The info block is 40 bytes, as its first field says: three fields of 4, two of 2 and 24 zeros.
  const std::string info = LittleEndian(40) + LittleEndian(static_cast<uint32_t>(width)) +
                           LittleEndian(static_cast<uint32_t>(height)) + LittleEndian(1, 2) + LittleEndian(24, 2) +
                           std::string(24, '\0');
  // The file header takes 2 + 4 + 4 + 4 = 14 bytes, so the pixels start at 14 + 40 = 54. With the
  // 16 bytes that follow, the whole file has 70, the size written in the header and the count used
  // by the test for oversized pictures.
  return "BM" + LittleEndian(54 + 16) + LittleEndian(0) + LittleEndian(54) + info + std::string(16, '\0');
}

}  // namespace

TEST(PictureStreaming, PicturesSurviveBinaryTextBinaryIntoAFreshObject) {
  const struct {
    const char* what;
    std::unique_ptr<TGraphic> graphic;
    bool sameBytes;  // written again, the copy gives the same stream
  } cases[] = {
      {"bitmap", FromPattern<TBitmap>(), true},
      {"PNG with alpha", TranslucentPng(), true},
      {"icon", FromPattern<TIcon>(), false},                            // read back with an alpha channel
      {"JPEG read from a file", Loaded<TJPEGImage>(JpegFile()), true},  // not compressed anew
      {"GIF read from a file", Loaded<TGIFImage>(GifFile()), true},
  };
  for (const auto& c : cases) {
    TPictureHolder holder(nullptr);
    // The name is written to the stream and read back into the copy. The byte comparison at the
    // end of the loop depends on both having the same one.
    holder.SetName("Holder");
    holder.Picture->SetGraphic(c.graphic.get());
    const std::string bin = PictureStreamingToBinary(&holder);
    const std::string text = PictureStreamingBinaryToText(bin);
    EXPECT_NE(text.find("Picture.Data = {"), std::string::npos) << c.what << "\n" << text;
    const std::string bin2 = PictureStreamingTextToBinary(text);
    // Text must lose nothing: converted back, it has to give the very same bytes.
    EXPECT_EQ(bin2, bin) << c.what;

    TStringStream s(bin2);
    // With no object to read into, the reader creates one from the class name in the stream. The
    // caller owns it, hence the unique_ptr.
    std::unique_ptr<TComponent> fresh(ReadComponentFromStream(s, nullptr));
    auto* copy = dynamic_cast<TPictureHolder*>(fresh.get());
    ASSERT_NE(copy, nullptr) << c.what;
    ASSERT_NE(copy->Picture->Graphic(), nullptr) << c.what;
    EXPECT_EQ(copy->Picture->Graphic()->ClassName(), c.graphic->ClassName()) << c.what;
    EXPECT_EQ(copy->Picture->Width(), c.graphic->Width()) << c.what;
    // The copy is compared with the graphic that was stored and not with the pattern. A JPEG can
    // therefore match exactly even though its first compression changed the colours.
    EXPECT_EQ(PixelsOf(copy->Picture->Graphic()), PixelsOf(c.graphic.get())) << c.what;
    if (c.sameBytes) {
      EXPECT_EQ(PictureStreamingToBinary(copy), bin) << c.what;
    }
  }
}

TEST(PictureStreaming, DataHoldsTheClassNameThenTheGraphicsOwnBytes) {
  // Bitmaps and JPEG pictures count their file bytes first; the others do not.
  const struct {
    std::unique_ptr<TGraphic> graphic;
    bool counted;
    // A std::string with an explicit length where needed: the icon's first bytes are zeros, and
    // from a plain C string they would become an empty magic that matches anything.
    std::string magic;  // the file's first bytes
  } cases[] = {
      {FromPattern<TBitmap>(), true, "BM"},
      {Loaded<TJPEGImage>(JpegFile()), true, "\xFF\xD8"},
      {FromPattern<TPngImage>(), false, "\x89PNG"},
      {FromPattern<TIcon>(), false, std::string("\0\0\1\0", 4)},
      {Loaded<TGIFImage>(GifFile()), false, "GIF89a"},
  };
  for (const auto& c : cases) {
    const std::string name = c.graphic->ClassName();
    TPictureHolder holder(nullptr);
    holder.Picture->SetGraphic(c.graphic.get());
    const std::string data = DataOf(*holder.Picture);
    // The prefix is one length byte plus the name, 8 bytes for TBitmap. The rest of the loop body
    // cuts the data at that place, so a mismatch ends the test here.
    ASSERT_EQ(data.substr(0, name.size() + 1), ShortStr(name));
    std::string file = data.substr(name.size() + 1);
    if (c.counted) {
      ASSERT_GE(file.size(), 4u) << name;
      // The count covers what follows it and not its own four bytes.
      EXPECT_EQ(file.substr(0, 4), LittleEndian(static_cast<uint32_t>(file.size() - 4))) << name;
      file = file.substr(4);
    }
    EXPECT_EQ(file.substr(0, c.magic.size()), c.magic) << name;
    // In the component stream: the property name, vaBinary, the count, the data.
    const std::string stream = PictureStreamingToBinary(&holder);
    // This outer count covers the whole data, including the class name and, for a counted graphic,
    // the inner count.
    const std::string head = ShortStr("Picture.Data") + '\x0A' + LittleEndian(static_cast<uint32_t>(data.size()));
    const size_t at = stream.find(head);
    ASSERT_NE(at, std::string::npos) << name;
    // Only the start of the data is compared: for a bitmap 8 bytes of name, 4 of count and 2 of
    // magic, 14 in all.
    EXPECT_EQ(stream.substr(at + head.size(), name.size() + 1 + c.magic.size() + (c.counted ? 4 : 0)),
              data.substr(0, name.size() + 1 + c.magic.size() + (c.counted ? 4 : 0)))
        << name;
  }
  // As stored pictures show a bitmap: 07 "TBitmap", the count, "BM".
  TPicture bitmap;
  bitmap.SetGraphic(&Pattern());
  EXPECT_EQ(Hex(DataOf(bitmap)).substr(0, 16), "07544269746D6170");
}

TEST(PictureStreaming, AnEmptyPictureWritesNothing) {
  TPictureHolder never(nullptr);
  TPictureHolder emptyBitmap(nullptr);
  // Called for its effect on the picture; the returned bitmap is not used. The picture must still
  // report that it has no data.
  emptyBitmap.Picture->Bitmap();
  TPictureHolder cleared(nullptr);
  cleared.Picture->SetGraphic(&Pattern());
  cleared.Picture->SetGraphic(nullptr);
  for (TPictureHolder* h : {&never, &emptyBitmap, &cleared}) {
    EXPECT_FALSE(h->Picture->HasData());
    const std::string text = ComponentToText(h);
    // The dot matters: the text always contains the class name TPictureHolder, so a search for
    // "Picture" alone would find that.
    EXPECT_EQ(text.find("Picture."), std::string::npos) << text;
  }
}

TEST(PictureStreaming, DataThatHoldsNoPictureEmptiesIt) {
  const struct {
    const char* what;
    std::string data;
    // Tells whether a graphic object is left after reading. An empty class name leaves none, while
    // a bitmap with a count of zero leaves a bitmap without size.
    bool graphic;
  } cases[] = {
      {"no class name", ShortStr(""), false},
      {"a bitmap of no bytes", ShortStr("TBitmap") + LittleEndian(0), true},
  };
  for (const auto& c : cases) {
    TPicture p;
    // Starts from a real picture, so that the checks below show it was emptied and not merely left
    // empty.
    p.SetGraphic(&Pattern());
    TStringStream s(c.data);
    p.ReadData(s);
    EXPECT_EQ(p.Graphic() != nullptr, c.graphic) << c.what;
    EXPECT_EQ(p.Width(), 0) << c.what;
    EXPECT_FALSE(p.HasData()) << c.what;
  }
  // Class names are found without regard to case.
  TPicture source;
  source.SetGraphic(&Pattern());
  // Cuts off the first 8 bytes, the length and "TBitmap", and puts the lower-case name in their
  // place. The count and the file bytes stay as written.
  TStringStream s(ShortStr("tbitmap") + DataOf(source).substr(8));
  TPicture p;
  p.ReadData(s);
  ASSERT_NE(dynamic_cast<TBitmap*>(p.Graphic()), nullptr);
  EXPECT_EQ(PixelsOf(p.Graphic()), PixelsOf(&Pattern()));
}

TEST(PictureStreaming, DamagedPictureDataIsAReadErrorAndKeepsThePicture) {
  TMetafile metafile;
  metafile.SetWidth(10);
  metafile.SetHeight(10);
  {
    // The canvas lives in a block of its own so that it is destroyed, and the drawing finished,
    // before the metafile is saved.
    TMetafileCanvas c(&metafile);
    c.Rectangle(1, 1, 8, 8);
  }
  const std::string bmp = Saved(Pattern());
  const struct {
    const char* what;
    // The cases break the data at successive stages: the name (a length byte of 32 with four
    // letters behind it), the count (0xFFFFFFF0 is -16 when read as signed), and then the
    // graphic's bytes. "BM broken" has exactly the 9 bytes its count promises, so there the
    // decoder has to object and not the stream.
    std::string data;
    const char* message;  // part of the error message
  } cases[] = {
      {"no bytes at all", "", "Stream read error"},
      {"an unknown class", ShortStr("TFancyImage") + bmp, "Unknown picture class TFancyImage"},
      {"a class name cut off", std::string("\x20TBit"), "Stream read error"},
      {"a bitmap without its count", ShortStr("TBitmap") + "BM", "Stream read error"},
      {"a count beyond the data", ShortStr("TBitmap") + LittleEndian(100000) + bmp, "Stream read error"},
      {"a negative count", ShortStr("TBitmap") + LittleEndian(0xFFFFFFF0u) + bmp, "Stream read error"},
      {"bytes that are no bitmap", ShortStr("TBitmap") + LittleEndian(9) + "BM broken", "Bitmap image is not valid"},
      {"a truncated PNG", ShortStr("TPngImage") + Saved(*FromPattern<TPngImage>()).substr(0, 40), "invalid"},
      {"a format pictures never read", ShortStr("TPngImage") + "P1\n2 2\n0 1\n1 0\n", "invalid"},
      {"a picture too large to decode", ShortStr("TBitmap") + LittleEndian(70) + BmpClaiming(10000, 10000),
       "too large"},
      {"a metafile cut short", ShortStr("TMetafile") + Saved(metafile).substr(0, Saved(metafile).size() / 2),
       "Invalid metafile"},
  };
  for (const auto& c : cases) {
    TPictureHolder holder(nullptr);
    holder.Picture->SetGraphic(&Pattern());
    // The data goes in as hexadecimal digits, so any bytes can be put into the text, zeros and
    // half a file included.
    const std::string text = "object Holder: TPictureHolder\n  Picture.Data = {" + Hex(c.data) + "}\nend\n";
    try {
      TextToComponent(text, &holder);
      // Records the failure without leaving the loop, so the remaining cases still run.
      ADD_FAILURE() << c.what << ": no error";
    } catch (const EReadError& e) {
      EXPECT_NE(e.Message().find(c.message), std::string::npos) << c.what << ": " << e.Message();
    } catch (const std::exception& e) {
      // Another exception type fails the case: a decoder's own error has to reach the caller as an
      // EReadError.
      ADD_FAILURE() << c.what << ": " << e.what();
    }
    ASSERT_NE(dynamic_cast<TBitmap*>(holder.Picture->Graphic()), nullptr) << c.what;
    // The old pixels must survive, so a new graphic may replace the old one only after it has been
    // read completely.
    EXPECT_EQ(PixelsOf(holder.Picture->Graphic()), PixelsOf(&Pattern())) << c.what;
  }
}

// A stored metafile picture reads back as the metafile it was.
TEST(PictureStreaming, AMetafilePictureReadsBack) {
  TMetafile metafile;
  metafile.SetWidth(40);
  metafile.SetHeight(20);
  {
    TMetafileCanvas c(&metafile);
    c.Brush()->SetColor(clRed);
    c.Rectangle(1, 1, 30, 15);
  }
  TPictureHolder holder(nullptr);
  holder.Picture->SetGraphic(&metafile);
  TPictureHolder back(nullptr);
  TextToComponent(ComponentToText(&holder), &back);
  auto* read = dynamic_cast<TMetafile*>(back.Picture->Graphic());
  ASSERT_NE(read, nullptr);
  // The width may be off by one after reading, whereas the saved bytes below must match exactly.
  EXPECT_NEAR(read->Width(), 40, 1);
  EXPECT_EQ(Saved(*read), Saved(metafile));
}

TEST(PictureStreaming, TheErrorHookSkipsDamagedPictureData) {
  TPictureHolder holder(nullptr);
  holder.Picture->SetGraphic(&Pattern());
  // Tag stands after the picture on purpose. It can be read only if the reader gets past the three
  // bytes left behind the unknown class name.
  const std::string text = "object Holder: TPictureHolder\n  Picture.Data = {" + Hex(ShortStr("TFancyImage") + "xyz") +
                           "}\n  Tag = 7\nend\n";
  TStringStream bin(PictureStreamingTextToBinary(text));
  TReader reader(&bin);
  std::vector<std::string> errors;
  reader.OnError = [&errors](TReader*, const std::string& message, bool& handled) {
    errors.push_back(message);
    // Setting handled makes the reader carry on; the error is then not thrown out of
    // ReadRootComponent.
    handled = true;
  };
  reader.ReadRootComponent(&holder);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "Unknown picture class TFancyImage");
  EXPECT_EQ(holder.Tag(), 7);  // reading went on after the picture
  EXPECT_EQ(PixelsOf(holder.Picture->Graphic()), PixelsOf(&Pattern()));
}

TEST(PictureStreaming, JpegAndGifWriteBackTheFileTheyWereReadFrom) {
  const std::string jpegFile = JpegFile();
  auto jpeg = Loaded<TJPEGImage>(jpegFile);
  TJPEGImage jpegCopy;
  jpegCopy.Assign(jpeg.get());
  EXPECT_EQ(Saved(*jpeg), jpegFile);
  // Assigning one JPEG picture to another has to pass on the file bytes too, or the copy would be
  // compressed again and differ.
  EXPECT_EQ(Saved(jpegCopy), jpegFile);
  // Changed pixels are compressed anew.
  jpeg->SetWidth(3);
  const std::string changed = Saved(*jpeg);
  EXPECT_NE(changed, jpegFile);
  EXPECT_EQ(changed.substr(0, 2), "\xFF\xD8");

  auto gif = Loaded<TGIFImage>(GifFile());
  TPicture picture;
  picture.SetGraphic(gif.get());
  // SetGraphic keeps the GIF's file bytes as well. Without them there would be nothing to save, as
  // the class has no encoder.
  EXPECT_EQ(Saved(*picture.Graphic()), GifFile());
  // A GIF cannot be written: once changed, it cannot be saved either.
  gif->SetWidth(2);
  TMemoryStream m;
  EXPECT_THROW(gif->SaveToStream(m), EInvalidGraphicOperation);
  // A JPEG picture keeps no bytes of a file of another format.
  auto pngInJpeg = Loaded<TJPEGImage>(Saved(*FromPattern<TPngImage>()));
  // The start of a JPEG file shows that the picture was encoded on saving and the PNG bytes were
  // not passed through.
  EXPECT_EQ(Saved(*pngInJpeg).substr(0, 2), "\xFF\xD8");
}

namespace {

// The text form of a holder whose children are holders of the given picture
// files, of the class given (a bitmap's file bytes are counted).
std::string HoldersText(const std::vector<std::string>& files, const std::string& cls = "TBitmap") {
  std::string text = "object Holder: TPictureHolder\n";
  int n = 0;
  for (const std::string& file : files) {
    const std::string count = cls == "TBitmap" ? LittleEndian(static_cast<uint32_t>(file.size())) : "";
    // The counter gives the children distinct names, Child1, Child2 and so on, under their common
    // root.
    text += "  object Child" + std::to_string(++n) + ": TPictureHolder\n    Picture.Data = {" +
            Hex(ShortStr(cls) + count + file) + "}\n  end\n";
  }
  return text + "end\n";
}

}  // namespace

TEST(PictureStreaming, TheStreamsPicturesShareABudgetOfPixels) {
  // Real 1-bit pictures of 3,145,728 pixels each (a few kB of PNG each): five
  // fit in the budget, the sixth does not.
  TBitmap page(2048, 1536, pf1bit);
  page.Canvas()->TextOut(10, 10, "a blank page");
  TPngImage png;
  png.Assign(&page);
  const std::string file = Saved(png);
  // Makes sure the page passes the limit on pixels per byte, so that an error further down can
  // only come from the shared budget.
  ASSERT_GT(file.size() * kMaxPixelsPerByte, 2048u * 1536);  // in proportion
  // Five pages are 15,728,640 pixels and six are 18,874,368. The test makes sense only while the
  // budget lies between the two, so these checks stop it if the constant moves.
  ASSERT_LT(5 * 2048LL * 1536, kStreamPixelBudget);
  ASSERT_GT(6 * 2048LL * 1536, kStreamPixelBudget);
  TPictureHolder five(nullptr);
  TextToComponent(HoldersText(std::vector<std::string>(5, file), "TPngImage"), &five);
  ASSERT_EQ(five.ComponentCount(), 5);
  // Components counts from 0, so 4 is the fifth child. The count asserted above keeps the index
  // valid.
  EXPECT_EQ(static_cast<TPictureHolder*>(five.Components(4))->Picture->Width(), 2048);

  // Each stream has a budget of its own: the five read before take nothing from it.
  TPictureHolder six(nullptr);
  try {
    TextToComponent(HoldersText(std::vector<std::string>(6, file), "TPngImage"), &six);
    ADD_FAILURE() << "six pictures were read";
  } catch (const EReadError& e) {
    EXPECT_EQ(e.Message(), "Picture of 2048 x 1536 pixels exceeds what the stream's pictures may have together (" +
                               std::to_string(kStreamPixelBudget) + " pixels)");
  }
}

TEST(PictureStreaming, APictureOutOfProportionToItsBytesIsAReadError) {
  struct Case {
    std::string Bmp;
    const char* Message;  // nullptr: read
  } const cases[] = {
      // 5 x 4,194,311 pixels from 134 bytes: 200 MB decoded.
      {BmpClaiming(5, 4194311, 4), "Picture of 5 x 4194311 pixels in 134 bytes is out of proportion to its data"},
      {BmpClaiming(4096, 4096, 1), "Picture of 4096 x 4096 pixels in 78 bytes is out of proportion to its data"},
  };
  for (const Case& c : cases) {
    TPictureHolder holder(nullptr);
    try {
      TextToComponent(HoldersText({c.Bmp}), &holder);
      ADD_FAILURE() << c.Message;
    } catch (const EReadError& e) {
      EXPECT_EQ(e.Message(), c.Message);
    }
  }
  // Small pictures are never out of proportion, however small their file.
  TPicture small;
  TStringStream data(ShortStr("TBitmap") + LittleEndian(78) + BmpClaiming(1000, 1000, 1));
  // The budget is not passed to ReadData, yet the check at the end expects it to be charged. It
  // has to exist before the read and outlive it.
  TPictureBudget budget;
  try {
    small.ReadData(data);
  } catch (const EReadError& e) {
    EXPECT_EQ(std::string(e.what()).find("proportion"), std::string::npos) << e.what();
  }
  // One million pixels are charged whether the read succeeds or throws, since both ways lead here.
  EXPECT_EQ(budget.Left(), kStreamPixelBudget - 1000 * 1000);
}
