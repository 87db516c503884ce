#!/usr/bin/env python3
"""Finds raster images made from a size outside the one maker.

No size a file holds or a user types may make a drawing allocate by it:
every image, pixmap or bitmap of Qt that the code makes from a size, and
every scaled image or part of one, comes from the drawing layer's one maker
(src/platform/gfx/surfaces.cpp: GfxNewImage, GfxScaledImage, GfxImagePart),
which refuses a size beyond the bounds of graphics.h; above the layer a
picture is a TBitmap, whose size goes through the same maker. So in src/ and
app/ outside that file nothing may make one of Qt's images from a size:

  - a QImage, QPixmap or QBitmap made with two arguments or more (a size
    and a format, a width and a height): held by value, a temporary, new or
    make_unique/make_shared (one argument is a copy of an image);
  - scaled, scaledToWidth or scaledToHeight, copy of a rectangle, or an
    icon's pixmap of a size, called on anything.

A short reviewed list below names the few places allowed, with the reason.
Files are read by the parser's tokens (checklib.tokens_of).

  raster-sizes.py [TOP]      checks the tree (default: the folder above)
  raster-sizes.py --self-test

Prints each place with its file and line and exits 1 when there is one.
"""
import re

import checklib

FOLDERS = ["src", "app"]
MAKER = "src/platform/gfx/surfaces.cpp"
IMAGES = {"QImage", "QPixmap", "QBitmap"}
# The brackets after a type or a variable that make one (a call's or a
# list's: T(2, 3), T x{2, 3}).
MAKING = set(checklib.OPENERS) - {"["}
SIZED_CALLS = {"scaled", "scaledToWidth", "scaledToHeight", "copy", "pixmap"}
# (file, the call's name): why it may stand there.
REVIEWED = {
    ("src/platform/ui/application/windowfx.cpp", "pixmap"): "a file's icon at the shell's icon size, 16 or 32 pixels",
}
# A parameter as a declaration lists it (const TGlyphs& g, int w, QSize size):
# such a list is a function's, not a call's.
PARAMETER = re.compile(r"^(?:const|unsigned|int|long|short|char|bool|double|float|auto)\b|"
                       r"^[A-Za-z_][\w:<>]*[\s&*]+[A-Za-z_]\w*(?:\s*=.*)?$", re.S)


def arguments(text, code, token):
    """(the number of arguments, whether they are a declaration's parameters)
    of the bracket the token opens."""
    args = checklib.call_args(text, code, token.offset) or []
    return len(args), any(PARAMETER.match(a) for a in args)


def places(rel, text):
    """(line, what) of each image made from a size in the file."""
    tokens = checklib.tokens_of(rel, text)
    code = checklib.code_of(text)
    found = []
    for i, t in enumerate(tokens):
        after = tokens[i + 1] if i + 1 < len(tokens) else None
        if t.text in IMAGES and after is not None:
            before = tokens[i - 1].text if i else ";"
            if before in ("::", "~"):
                continue
            opening = None
            if after.text in MAKING:
                opening = i + 1  # a temporary
            elif after.name and i + 2 < len(tokens) and tokens[i + 2].text in MAKING:
                opening = i + 2  # held by value
            elif after.text == ">" and before == "<":
                if i + 2 < len(tokens) and tokens[i + 2].text == "(":
                    opening = i + 2  # make_unique<QImage>(...)
            if opening is not None:
                count, declares = arguments(text, code, tokens[opening])
                if count >= 2 and not declares:
                    found.append((t.line, f"a {t.text} made from a size"))
        elif t.text in (".", "->") and after is not None and after.text in SIZED_CALLS:
            if i + 2 < len(tokens) and tokens[i + 2].text == "(" and arguments(text, code, tokens[i + 2])[0] >= 1:
                if (rel, after.text) not in REVIEWED:
                    found.append((after.line, f"{after.text}() makes an image of a size"))
    return found


def check(top):
    problems = []
    for rel, path in checklib.sources(top, FOLDERS):
        if rel == MAKER:
            continue
        text = checklib.read(path)
        words = checklib.words_of(text)
        if not words & (IMAGES | {"QIcon"}):
            continue
        for line, what in places(rel, text):
            problems.append(checklib.finding(rel, line, what, "make it through GfxNewImage, GfxScaledImage or "
                                             "GfxImagePart (src/platform/gfx/qt_private.h), which refuse a size "
                                             "beyond the bounds"))
    for p in problems:
        print(p)
    return 1 if problems else 0


def self_test():
    clean = {
        MAKER: "QImage GfxNewImage(int width, int height, QImage::Format format) {\n"
               "  QImage image(width, height, format);\n  return image.scaled(QSize(2, 2));\n}\n",
        "src/platform/gfx/a.cpp":
            "QImage Draw(const TGlyphs& g, QSize size);\nstatic QImage Keep(QImage image, QRect r);\n"
            "void F(const QImage& src) {\n  QImage copy(src);\n  QImage none;\n  QImage made = GfxNewImage(2, 3, f);\n"
            "  QImage part = src.copy();\n  auto kept = std::make_shared<QImage>(src.copy());\n"
            "  // QImage img(2, 3, f) in a comment\n  Log(\"QImage(2, 3)\");\n  int n = QImage::toPixelFormat(f);\n}\n",
        "src/platform/ui/application/windowfx.cpp": "QPixmap P(QIcon icon) { return icon.pixmap(16, 16); }\n",
    }
    breaking = [
        ("src/platform/gfx/a.cpp", "void F(int w, int h) { QImage img(w, h, QImage::Format_RGB32); }\n"),
        ("src/platform/gfx/a.cpp", "void F(QSize s) { QImage img{s, QImage::Format_RGB32}; }\n"),
        ("src/platform/gfx/a.cpp", "void F(QImage& x, QSize s) { x = QImage(s, QImage::Format_ARGB32); }\n"),
        ("src/platform/gfx/a.cpp", "QImage F(QSize s) { return QImage(s.width(), s.height(), f); }\n"),
        ("src/platform/gfx/a.cpp", "auto F(QSize s) { return std::make_shared<QImage>(s, f); }\n"),
        ("src/platform/gfx/a.cpp", "QImage* F(int w) { return new QImage(w, w, f); }\n"),
        ("src/platform/ui/b.cpp", "void F(int w) { QPixmap p(w, w); }\n"),
        ("src/platform/gfx/a.cpp", "QImage F(const QImage& i, QSize s) { return i.scaled(s); }\n"),
        ("src/platform/gfx/a.cpp", "QImage F(const QImage& i, QRect r) { return i.copy(r); }\n"),
        ("src/platform/ui/b.cpp", "QPixmap F(QIcon i, int n) { return i.pixmap(n, n); }\n"),
    ]
    return checklib.each_fault_found("raster-sizes", check, clean, breaking)


if __name__ == "__main__":
    checklib.main(check, self_test)
