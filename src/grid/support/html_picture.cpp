// The mini-HTML pictures: decoded image files and GIF frames, the picture container and the picture cache.
#include "grid/support/html_picture.h"

#include <algorithm>

#include "platform/gfx/framectl.h"
#include "platform/gfx/resources.h"
#include "platform/rtl/textfile.h"

namespace {

// Loads picture files into memory, decodes them to a bitmap and finds them again by name or
// source. In THTMLPicture the loading methods replace FData and call DecodePicture, which for a
// GIF first cuts out the chosen frame; Draw paints the result. FData must keep the whole file,
// because SetFrame decodes from it again. The container searches its owned items by name, while
// the cache looks for an exact source text.
const char* const InvalidFormat = "Could not load image. Invalid format";

// Changes a to z and leaves other bytes, such as those of UTF-8 sequences, as they are, so names
// differing in the case of accented letters do not match.
std::string PicturecontainerUpper(const std::string& s) {
  std::string u = s;
  for (char& c : u)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return u;
}

// Reads a little-endian 16-bit value: bytes 0x40, 0x01 give 0x0140, or 320. A read that would pass
// the end yields 0, so truncated headers need no check by the caller.
uint16_t U16(const std::vector<uint8_t>& d, size_t at) {
  if (at + 1 >= d.size()) return 0;
  return static_cast<uint16_t>(d[at] | (d[at + 1] << 8));
}

std::vector<uint8_t> ReadAll(TStream& stream) {
  stream.SetPosition(0);
  const int64_t size = stream.Size();
  std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(size, 0)));
  if (!bytes.empty()) stream.ReadBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  return bytes;
}

}  // namespace

// ---- THTMLPicture

THTMLPicture::THTMLPicture() = default;
THTMLPicture::~THTMLPicture() = default;

int THTMLPicture::Width() const { return FDecoded ? FDecoded->Width() : 0; }
int THTMLPicture::Height() const { return FDecoded ? FDecoded->Height() : 0; }

bool THTMLPicture::IsGIF(const std::vector<uint8_t>& d) {
  return d.size() >= 5 && d[0] == 'G' && d[1] == 'I' && d[2] == 'F' && d[3] == '8';
}

// Searches for a byte pattern instead of walking the GIF's blocks. The control extension takes
// eight bytes, p to p + 7, so the image descriptor's 0x2C must stand at p + 8. Frames without that
// extension directly in front are not found.
std::vector<size_t> THTMLPicture::GIFFrameStarts(const std::vector<uint8_t>& d) {
  std::vector<size_t> starts;
  // p + 9 must lie inside the data: nothing is read past its end.
  for (size_t p = 0; p + 9 < d.size(); ++p)
    if (d[p] == 0x21 && d[p + 1] == 0xF9 && d[p + 2] == 0x04 && d[p + 8] == 0x2C) starts.push_back(p);
  return starts;
}

int THTMLPicture::CountFrames() {
  // -1 means not counted yet; Reset and ReadData put it back when the data changes. A GIF in which
  // no frame start is found counts 0.
  if (FFrameCount == -1 && IsGIF(FData)) FFrameCount = static_cast<int>(GIFFrameStarts(FData).size());
  return IsGIF(FData) ? FFrameCount : -1;
}

void THTMLPicture::DecodePicture() {
  FFrameX = FFrameY = 0;
  FAnimW = FAnimH = 0;
  std::vector<uint8_t> block;
  // Data that is not a GIF, or a GIF without a recognised frame start, leaves this list empty and
  // is decoded whole below.
  const std::vector<size_t> starts = IsGIF(FData) ? GIFFrameStarts(FData) : std::vector<size_t>{};
  if (!starts.empty()) {
    FAnimW = U16(FData, 6);
    FAnimH = U16(FData, 8);
    // The header and everything before the first frame, then the wanted
    // frame and the ones after it: a GIF whose first image is that frame.
    block.reserve(FData.size());
    bool copy = true;
    size_t k = 0, next = 0;
    for (size_t p = 0; p < FData.size(); ++p) {
      if (next < starts.size() && starts[next] == p) {
        ++next;
        ++k;
        // Frames before the wanted one are skipped. With FFrame 3, copying stops at k = 1, stays
        // off at k = 2 and resumes at k = 3; with FFrame 1 it does not stop. If FFrame exceeds the
        // number of starts, just the bytes before the first frame remain.
        copy = !(static_cast<size_t>(FFrame) > k);
        if (static_cast<size_t>(FFrame) == k) {
          const size_t d = p + 8;  // the image descriptor
          FFrameX = U16(FData, d + 1);
          FFrameY = U16(FData, d + 3);
          FFrameW = U16(FData, d + 5);
          FFrameH = U16(FData, d + 7);
        }
      }
      if (copy) block.push_back(FData[p]);
    }
  } else {
    block = FData;
  }
  std::unique_ptr<TBitmap> decoded = DecodeImageBytes(block);
  // Thrown before FDecoded is replaced, so the previous bitmap survives a failed decode.
  if (!decoded) throw Exception(InvalidFormat);
  FDecoded = std::move(decoded);
}

// Leaves FData alone; callers that want the bytes gone clear them themselves. Going back to frame
// 1 matters because DecodePicture reads FFrame.
void THTMLPicture::Reset() {
  FEmpty = true;
  FDecoded.reset();
  FFrameCount = -1;
  FFrame = 1;
}

void THTMLPicture::Assign(const TGraphic* source) {
  auto* s = dynamic_cast<const THTMLPicture*>(source);
  Reset();
  if (!source) {
    FData.clear();
    return;
  }
  // Another kind of graphic is not taken over: the picture shows nothing,
  // its own bytes stay.
  if (!s) return;
  FData = s->FData;
  if (FData.empty()) return;
  FEmpty = false;
  DecodePicture();
  Changed();
}

void THTMLPicture::ReadData(TStream& stream) {
  std::vector<uint8_t> old = std::move(FData);
  const bool oldEmpty = FEmpty;
  const int oldCount = FFrameCount;
  FData = ReadAll(stream);
  // The count belongs to the old bytes. FFrame is kept, so a frame number chosen before loading
  // applies to the new data.
  FFrameCount = -1;
  try {
    DecodePicture();
  } catch (...) {
    // Damaged bytes: the picture stays as it was.
    FData = std::move(old);
    FEmpty = oldEmpty;
    FFrameCount = oldCount;
    throw;
  }
  FEmpty = false;
}

void THTMLPicture::LoadFromStream(TStream& stream) {
  ReadData(stream);
  Changed();
}

void THTMLPicture::LoadFromFile(const std::string& fileName) {
  try {
    CheckFileSize(fileName, MaxPictureFileSize, "a picture file");
    TFileStream f(fileName, fmOpenRead | fmShareDenyWrite);
    // A decoding error raised by LoadFromStream also ends in the handler below, so a damaged file
    // gives an empty picture instead of the previous one.
    LoadFromStream(f);
  } catch (...) {
    Reset();
    FData.clear();
  }
}

void THTMLPicture::SaveToStream(TStream& stream) const {
  if (!FData.empty()) stream.WriteBuffer(FData.data(), static_cast<int64_t>(FData.size()));
}

void THTMLPicture::WriteData(TStream& stream) const { SaveToStream(stream); }

void THTMLPicture::Draw(TCanvas* canvas, const TRect& rect) {
  if (FEmpty || !FDecoded || !canvas) return;
  if (FStretch) canvas->StretchDraw(rect, FDecoded.get());
  else canvas->Draw(rect.Left, rect.Top, FDecoded.get());
}

void THTMLPicture::SetStretch(bool v) {
  FStretch = v;
  Changed();
}

void THTMLPicture::SetFrame(int v) {
  // Stored even without data, so a Frame set first takes effect when the bytes arrive through
  // ReadData.
  FFrame = v;
  if (!FData.empty()) {
    DecodePicture();
    if (OnFrameChange) OnFrameChange(this);
  }
}

void THTMLPicture::LoadFromResource(const std::string& Name) {
  std::vector<uint8_t> bytes;
  // An unknown resource name leaves the picture and its data unchanged.
  if (!FindResourceData(Name, bytes)) return;
  TMemoryStream m;
  if (!bytes.empty()) m.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  LoadFromStream(m);
}

void THTMLPicture::LoadFromLocation(const std::string& Source) {
  const std::string u = PicturecontainerUpper(Source);
  if (u.rfind("RES://", 0) == 0) {
    // The scheme is matched in upper case, but the name is cut from the original text to keep its
    // case. FID is set before loading, so a picture whose file fails to load can still be found by
    // its source.
    FID = Source;
    LoadFromResource(Source.substr(6));
  } else if (u.rfind("FILE://", 0) == 0) {
    FID = Source;
    LoadFromFile(Source.substr(7));
  } else if (!FAsynchronous) {
    FURL = Source;
    // The ID is recorded although nothing is loaded, which lets the cache find this empty entry
    // again.
    FID = Source;
  } else if (!FBusy) {
    // Remote pictures are not fetched: the address is kept and the picture stays empty.
    FURL = Source;
    // Stays set, so later remote addresses given to this asynchronous picture are ignored.
    FBusy = true;
  }
}

// ---- Container and collection

ZV_CLASS_IMPL(TPictureItem, TCollectionItem)

namespace {
// THTMLPicture's published values; its bytes stream as the graphic's "Data".
void DeclareHTMLPicture(TClassInfo& c) {
  using P = THTMLPicture;
  c.Boolean<P>("Stretch", &P::Stretch, &P::SetStretch, false);
  c.Integer<P>("Frame", &P::Frame, &P::SetFrame, 1);
  // The member pointer is captured by value, because the accessors are stored and used after this
  // helper has returned; c is needed just during the registration.
  auto event = [&c](const char* name, TNotifyEvent P::*field) {
    c.Method<P, TNotifyEvent>(
        name, [field](P* o) { return static_cast<bool>(o->*field); },
        [field](P* o, TNotifyEvent e) { o->*field = std::move(e); });
  };
  event("OnFrameChange", &P::OnFrameChange);
  event("OnDownLoadProgress", &P::OnDownLoadProgress);
  event("OnDownLoadCancel", &P::OnDownLoadCancel);
  event("OnDownLoadComplete", &P::OnDownLoadComplete);
  event("OnDownLoadError", &P::OnDownLoadError);
}
}  // namespace

const TClassInfo& HTMLPictureClassInfo() {
  static const TClassInfo& info = []() -> const TClassInfo& {
    TBitmap graphic;
    return RegisterForeignClass<THTMLPicture>("THTMLPicture", GetClassInfo(&graphic), &DeclareHTMLPicture);
  }();
  return info;
}

void TPictureItem::DeclareProperties(TClassInfo& c) {
  // Describes THTMLPicture before a property of that type is declared. The static inside makes
  // repeated calls harmless.
  HTMLPictureClassInfo();
  c.Object<TPictureItem, THTMLPicture>("Picture", &TPictureItem::Picture,
                                       [](TPictureItem* o, THTMLPicture* v) { o->SetPicture(v); });
  c.String<TPictureItem>("Name", &TPictureItem::Name, &TPictureItem::SetName, std::string());
  c.Integer<TPictureItem>("Tag", &TPictureItem::Tag, &TPictureItem::SetTag, 0);
}

TPictureItem::TPictureItem(TCollection* Collection)
    : TCollectionItem(Collection), FPicture(std::make_unique<THTMLPicture>()) {}
TPictureItem::~TPictureItem() = default;

void TPictureItem::SetPicture(const THTMLPicture* v) { FPicture->Assign(v); }

void TPictureItem::Assign(TPersistent* Source) {
  auto* s = dynamic_cast<TPictureItem*>(Source);
  if (!s) {
    TCollectionItem::Assign(Source);
    return;
  }
  FName = s->FName;
  FTag = s->FTag;
  FPicture->Assign(s->FPicture.get());
}

ZV_CLASS_IMPL_NOPROPS(TPictureCollection, TOwnedCollection)

TPictureCollection::TPictureCollection(TPersistent* AOwner) : TOwnedCollection(AOwner, &TPictureItem::StaticClass()) {}

ZV_CLASS_IMPL(TPictureContainer, TComponent)

void TPictureContainer::DeclareProperties(TClassInfo& c) {
  c.Object<TPictureContainer, TPictureCollection>("Items", &TPictureContainer::Items, &TPictureContainer::SetItems);
  c.String<TPictureContainer>("Version", &TPictureContainer::Version, &TPictureContainer::SetVersion, std::string());
}

TPictureContainer::TPictureContainer(TComponent* AOwner)
    : TComponent(AOwner), FItems(std::make_unique<TPictureCollection>(this)) {}
TPictureContainer::~TPictureContainer() = default;

void TPictureContainer::SetItems(TPictureCollection* v) { FItems->Assign(v); }

std::string TPictureContainer::Version() const {
  const uint32_t v = 0x01000000;
  // Prints the four bytes from the highest down: 0x01000000 gives 1, 0, 0 and 0.
  return std::to_string((v >> 24) & 0xFF) + "." + std::to_string((v >> 16) & 0xFF) + "." +
         std::to_string((v >> 8) & 0xFF) + "." + std::to_string(v & 0xFF);
}

THTMLPicture* TPictureContainer::FindByName(const std::string& Name) const {
  // The wanted name is converted once, before the loop. Duplicate names are allowed; the lowest
  // index wins, and its picture is returned even when empty.
  const std::string u = PicturecontainerUpper(Name);
  for (int i = 0; i < FItems->Count(); ++i)
    if (PicturecontainerUpper(FItems->Items(i)->Name()) == u) return FItems->Items(i)->Picture();
  return nullptr;
}

// ---- Cache

THTMLPicture* THTMLPictureCache::NewPicture() {
  // The vector holds pointers, so its growth moves those and not the pictures; the returned
  // address stays valid until Clear or the cache's end.
  FItems.push_back(std::make_unique<THTMLPicture>());
  return FItems.back().get();
}

THTMLPicture* THTMLPictureCache::FindBySource(const std::string& ID) const {
  for (const auto& p : FItems)
    if (p->ID() == ID) return p.get();
  return nullptr;
}
