// The kinds of record a metafile canvas keeps. Each kind is one row,
// TMetaKind<kind> (canvas_records.h), that holds both ends of it side by
// side: Write, which keeps a drawing call made on a recording canvas, and
// Play, which makes that call again on another canvas. The replay is built
// over every kind of this list, and a row without its writer or its player
// does not compile (CMetaKindRow).
#pragma once

// No file holds a kind's number (the writers of EMF and WMF files map each
// kind to their own records), so the list may change its order.
enum TMetaOp {
  moLineTo,
  moRectangle,
  moEllipse,
  moRoundRect,
  moArc,
  moChord,
  moPie,
  moPolyline,
  moPolygon,
  moPolyPolygon,
  moPolyBezier,
  moFillRect,
  moFrameRect,
  moFocusRect,
  moPixel,
  moText,
  moImage,
  moGradient,
  moPath,
  moAlphaImage,
  moKinds  // the number of kinds, not one of them
};

// The row of one kind of record: defined for each kind, nothing else.
template <TMetaOp Kind>
struct TMetaKind;

// A row holds both ends of its kind: a writer and a player.
template <class Row>
concept CMetaKindRow = requires {
  &Row::Write;
  &Row::Play;
};
