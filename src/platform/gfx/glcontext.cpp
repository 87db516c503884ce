// Off-screen GL contexts for the OpenGL chart canvas, made on an EGL pbuffer.
#include "platform/gfx/glcontext.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/gfx/bitmap.h"
#include "platform/rtl/dynlib.h"

namespace {

// The few EGL names and values used here (EGL 1.4 and two extensions).
using EGLDisplay = void*;
using EGLConfig = void*;
using EGLContext = void*;
using EGLSurface = void*;
using EGLint = int32_t;
using EGLBoolean = unsigned;
using EGLenum = unsigned;
// Binds EGL and GL at run time, settles on one display and configuration for the process, and
// makes off-screen contexts that draw into a pbuffer. CreateOffscreenGLContext gets the shared
// table from Egl(), creates the context and lets Resize make its first surface. A caller then
// calls MakeCurrent, draws, and takes the picture with ReadPixels. A Resize that replaces the
// surface leaves no context current, so MakeCurrent has to follow it before any more drawing.
constexpr EGLint EGL_NONE = 0x3038, EGL_SURFACE_TYPE = 0x3033, EGL_PBUFFER_BIT = 0x0001, EGL_RENDERABLE_TYPE = 0x3040,
                 EGL_OPENGL_BIT = 0x0008, EGL_RED_SIZE = 0x3024, EGL_GREEN_SIZE = 0x3023, EGL_BLUE_SIZE = 0x3022,
                 EGL_ALPHA_SIZE = 0x3021, EGL_DEPTH_SIZE = 0x3025, EGL_STENCIL_SIZE = 0x3026, EGL_WIDTH = 0x3057,
                 EGL_HEIGHT = 0x3056;
constexpr EGLenum EGL_OPENGL_API = 0x30A2, EGL_PLATFORM_SURFACELESS_MESA = 0x31DD;
constexpr unsigned GL_RGBA = 0x1908, GL_UNSIGNED_BYTE = 0x1401, GL_PACK_ALIGNMENT = 0x0D05;

// Entry points found at run time, plus the chosen display and configuration. The signatures are
// written by hand and must match the libraries' own, since the cast in Bind checks nothing.
// Display and Config are set together, after every entry point is bound, so a non-null Display
// means the whole table can be used.
struct TEgl {
  EGLDisplay (*GetDisplay)(void*) = nullptr;
  void* (*GetProcAddress)(const char*) = nullptr;
  EGLBoolean (*Initialize)(EGLDisplay, EGLint*, EGLint*) = nullptr;
  EGLBoolean (*ChooseConfig)(EGLDisplay, const EGLint*, EGLConfig*, EGLint, EGLint*) = nullptr;
  EGLBoolean (*BindAPI)(EGLenum) = nullptr;
  EGLSurface (*CreatePbufferSurface)(EGLDisplay, EGLConfig, const EGLint*) = nullptr;
  EGLContext (*CreateContext)(EGLDisplay, EGLConfig, EGLContext, const EGLint*) = nullptr;
  EGLBoolean (*MakeCurrent)(EGLDisplay, EGLSurface, EGLSurface, EGLContext) = nullptr;
  EGLBoolean (*DestroySurface)(EGLDisplay, EGLSurface) = nullptr;
  EGLBoolean (*DestroyContext)(EGLDisplay, EGLContext) = nullptr;
  void (*ReadPixels)(int, int, int, int, unsigned, unsigned, void*) = nullptr;
  void (*PixelStorei)(unsigned, int) = nullptr;
  void (*Finish)() = nullptr;
  EGLDisplay Display = nullptr;
  EGLConfig Config = nullptr;
  bool Tried = false;
};

// Text of the latest recorded failure. Success does not clear it, so it means something only after
// a call has failed.
std::string gError;

// F is deduced from the slot, so the address is cast to that slot's own function type. A missing
// name gives false, which stops the && chain in Egl() at that point.
template <class F>
bool Bind(HMODULE lib, F& slot, const char* name) {
  slot = reinterpret_cast<F>(GetProcAddress(lib, name));
  return slot != nullptr;
}

// Loads EGL and picks one display and configuration for the whole process.
TEgl* Egl() {
  static TEgl egl;
  // The first attempt decides for the whole process: later calls get the same table or null again,
  // and a failure is not retried.
  if (egl.Tried) return egl.Display ? &egl : nullptr;
  egl.Tried = true;
  HMODULE lib = LoadLibrary("libEGL.so.1");
  HMODULE gl = LoadLibrary("libGL.so.1");
  if (!lib || !gl) {
    gError = "no EGL or GL library: " + LastLoaderMessage();
    return nullptr;
  }
  bool ok = Bind(lib, egl.GetDisplay, "eglGetDisplay") && Bind(lib, egl.GetProcAddress, "eglGetProcAddress") &&
            Bind(lib, egl.Initialize, "eglInitialize") && Bind(lib, egl.ChooseConfig, "eglChooseConfig") &&
            Bind(lib, egl.BindAPI, "eglBindAPI") && Bind(lib, egl.CreatePbufferSurface, "eglCreatePbufferSurface") &&
            Bind(lib, egl.CreateContext, "eglCreateContext") && Bind(lib, egl.MakeCurrent, "eglMakeCurrent") &&
            Bind(lib, egl.DestroySurface, "eglDestroySurface") && Bind(lib, egl.DestroyContext, "eglDestroyContext") &&
            Bind(gl, egl.ReadPixels, "glReadPixels") && Bind(gl, egl.PixelStorei, "glPixelStorei") &&
            Bind(gl, egl.Finish, "glFinish");
  if (!ok) {
    gError = "EGL library lacks an entry point";
    return nullptr;
  }
  using TPlatformDisplay = EGLDisplay (*)(EGLenum, void*, const EGLint*);
  // An extension function, so it is asked for through eglGetProcAddress and not bound like the
  // others. It may be null, in which case only the default display is tried.
  auto platformDisplay = reinterpret_cast<TPlatformDisplay>(egl.GetProcAddress("eglGetPlatformDisplayEXT"));
  // Pairs of name and value closed by EGL_NONE. The colour, depth and stencil sizes are minimums,
  // so the chosen configuration may have more bits.
  const EGLint configAttribs[] = {EGL_SURFACE_TYPE,
                                  EGL_PBUFFER_BIT,
                                  EGL_RENDERABLE_TYPE,
                                  EGL_OPENGL_BIT,
                                  EGL_RED_SIZE,
                                  8,
                                  EGL_GREEN_SIZE,
                                  8,
                                  EGL_BLUE_SIZE,
                                  8,
                                  EGL_ALPHA_SIZE,
                                  8,
                                  EGL_DEPTH_SIZE,
                                  24,
                                  EGL_STENCIL_SIZE,
                                  1,
                                  EGL_NONE};
  // Surfaceless needs no display server; the default display is the
  // fallback on drivers without it.
  EGLDisplay candidates[2] = {
      platformDisplay ? platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, nullptr, nullptr) : nullptr, nullptr};
  for (int i = 0; i < 2; ++i) {
    // The default display is asked for only in the second pass, once the surfaceless one was
    // absent, failed to initialize or had no fitting configuration.
    EGLDisplay d = i == 0 ? candidates[0] : egl.GetDisplay(nullptr);
    if (!d) continue;
    EGLint major = 0, minor = 0, n = 0;
    EGLConfig config = nullptr;
    if (!egl.Initialize(d, &major, &minor)) continue;
    // eglChooseConfig can succeed with no match at all, so the count is tested too.
    if (!egl.ChooseConfig(d, configAttribs, &config, 1, &n) || n < 1) continue;
    egl.Display = d;
    egl.Config = config;
    return &egl;
  }
  gError = "no EGL display offers desktop GL on a pbuffer";
  return nullptr;
}

class TEglContext : public TGLContext {
public:
  TEglContext(TEgl* egl, EGLContext context) : FEgl(egl), FContext(context) {}
  ~TEglContext() override {
    // EGL puts off destroying a context or surface that is still current, so both are released
    // first. This clears whatever is current on the calling thread; another context in use there
    // must be made current again.
    FEgl->MakeCurrent(FEgl->Display, nullptr, nullptr, nullptr);
    if (FSurface) FEgl->DestroySurface(FEgl->Display, FSurface);
    FEgl->DestroyContext(FEgl->Display, FContext);
  }
  bool MakeCurrent() override {
    // The bound API is per-thread state in EGL, so it is set again for whichever thread calls.
    FEgl->BindAPI(EGL_OPENGL_API);
    return FEgl->MakeCurrent(FEgl->Display, FSurface, FSurface, FContext) != 0;
  }
  void DoneCurrent() override { FEgl->MakeCurrent(FEgl->Display, nullptr, nullptr, nullptr); }
  void SwapBuffers() override { FEgl->Finish(); }
  bool Resize(int width, int height) override {
    // A pbuffer needs at least one pixel to draw on: Resize(0, -5) gives 1 x 1.
    width = std::max(1, width);
    height = std::max(1, height);
    // With an unchanged size the surface, its picture and the current state all stay.
    if (FSurface && width == FWidth && height == FHeight) return true;
    // The picture is read back whole (ReadPixels): no larger than a picture may be.
    try {
      CheckSurfaceSize(width, height);
    } catch (const EOutOfResources& e) {
      gError = e.Message();
      return false;
    }
    const EGLint attribs[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    // The new surface is made before the old one goes, so if this fails the context keeps its old
    // surface and size.
    EGLSurface surface = FEgl->CreatePbufferSurface(FEgl->Display, FEgl->Config, attribs);
    if (!surface) return false;
    FEgl->MakeCurrent(FEgl->Display, nullptr, nullptr, nullptr);
    if (FSurface) FEgl->DestroySurface(FEgl->Display, FSurface);
    FSurface = surface;
    FWidth = width;
    FHeight = height;
    return true;
  }
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  bool ReadPixels(TBitmap& target) override {
    // Four bytes a pixel, multiplied as size_t so that the product is not formed in int: 640 x 480
    // takes 1,228,800 bytes.
    std::vector<uint8_t> rgba(static_cast<size_t>(FWidth) * static_cast<size_t>(FHeight) * 4);
    // Rows must be packed without padding, because the copy below steps by FWidth * 4. Under an
    // alignment of 8, a row 3 pixels wide would take 16 bytes instead of 12.
    FEgl->PixelStorei(GL_PACK_ALIGNMENT, 1);
    FEgl->ReadPixels(0, 0, FWidth, FHeight, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    target.SetSize(FWidth, FHeight);
    target.SetPixelFormat(pf32bit);
    // GL rows run bottom-up in RGBA; the bitmap's top-down in BGRA.
    for (int y = 0; y < FHeight; ++y) {
      // With FHeight = 3, bitmap row 0 comes from GL row 2 and row 2 from GL row 0.
      const uint8_t* src = rgba.data() + static_cast<size_t>(FHeight - 1 - y) * static_cast<size_t>(FWidth) * 4;
      uint8_t* dst = target.ScanLine(y);
      for (int x = 0; x < FWidth; ++x) {
        dst[4 * x] = src[4 * x + 2];
        dst[4 * x + 1] = src[4 * x + 1];
        dst[4 * x + 2] = src[4 * x];
        // The alpha left in the GL buffer is dropped, so the bitmap is opaque whatever the drawing
        // did to it.
        dst[4 * x + 3] = 255;
      }
    }
    return true;
  }

private:
  // Borrowed: it points at the static table in Egl(), which all contexts share. The context and
  // the surface are owned and destroyed here.
  TEgl* FEgl;
  EGLContext FContext;
  // Null until the first Resize succeeds; FWidth and FHeight always describe this surface.
  EGLSurface FSurface = nullptr;
  int FWidth = 0;
  int FHeight = 0;
};

}  // namespace

std::unique_ptr<TGLContext> CreateOffscreenGLContext(int width, int height) {
  TEgl* egl = Egl();
  if (!egl) return nullptr;
  // Has to come before the context is created, as eglCreateContext makes a context for the API
  // bound at that moment.
  if (!egl->BindAPI(EGL_OPENGL_API)) {
    gError = "EGL does not offer desktop GL";
    return nullptr;
  }
  // No attributes: the driver's compatibility profile, where the
  // fixed-function calls live.
  EGLContext context = egl->CreateContext(egl->Display, egl->Config, nullptr, nullptr);
  if (!context) {
    gError = "EGL could not create a GL context";
    return nullptr;
  }
  // From here the object owns the context, so a failing Resize below releases it through the
  // destructor.
  auto result = std::make_unique<TEglContext>(egl, context);
  if (!result->Resize(width, height)) {
    gError = "EGL could not create a pbuffer";
    return nullptr;
  }
  // The new context is not current yet, and Resize has released any other that was current on this
  // thread.
  return result;
}

std::string LastGLContextError() { return gError; }
