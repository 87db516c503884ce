// Loading the OpenGL and GLU libraries at run time and binding the entry points the GL canvas calls.
#include "chart/series/opengl_library.h"

#include <cctype>
#include <map>

#include "platform/gfx/glcontext.h"
#include "platform/rtl/dynlib.h"

// Fills one process-wide table of GL and GLU function pointers, either from a pair of shared
// libraries or from a table supplied by the caller. CreateGLRenderingContext is the usual way in:
// it loads the pair on demand, makes a context and, after each load or install, reads the versions
// and extensions once. Loading is all or nothing for the required names, while the offered names
// go into a separate map where gaps are allowed. Loading another pair or installing a table
// unloads first, so the handles, table, map and context maker never mix two sources.
TGLEntryPoints GL;
TOpenGLImplementationInfo OpenGLImplementationInfo;

namespace {

constexpr GLenum GL_VERSION = 0x1F02, GL_EXTENSIONS = 0x1F03, GLU_VERSION = 100800, GLU_EXTENSIONS = 100801;

HMODULE gGLHandle = nullptr;
HMODULE gGLUHandle = nullptr;
bool gInstalled = false;
bool gQueryPending = true;
TGLContextMaker gMaker = nullptr;
std::string gGLName, gGLUName;

const std::string& GLName() {
  static const std::string def = "libGL.so.1";
  return gGLName.empty() ? def : gGLName;
}
const std::string& GLUName() {
  static const std::string def = "libGLU.so.1";
  return gGLUName.empty() ? def : gGLUName;
}

// The offered entry points by name (see OpenGLEntryPoint).
std::map<std::string, void*, std::less<>> gOffered;

void BindOfferedEntryPoints() {
  gOffered.clear();
  for (const char* name : OpenGL11EntryNames()) gOffered[name] = GetProcAddress(gGLHandle, name);
  for (const char* name : OpenGL12EntryNames()) gOffered[name] = GetProcAddress(gGLHandle, name);
  for (const char* name : GLUEntryNames()) gOffered[name] = GetProcAddress(gGLUHandle, name);
}

// Binds every required name; false when one is missing.
bool BindOpenGLEntryPoints() {
  bool complete = true;
// The pointer is assigned before completeness is checked, so the remaining names are still looked
// up after one is missing. gluGetString, bound last, does not count towards the result.
#define ZV_GL_BIND(ret, name, params) \
  GL.name = reinterpret_cast<ret(*) params>(GetProcAddress(gGLHandle, #name)); \
  complete = complete && GL.name != nullptr;
  ZV_GL_ENTRIES(ZV_GL_BIND)
#undef ZV_GL_BIND
#define ZV_GLU_BIND(ret, name, params) \
  GL.name = reinterpret_cast<ret(*) params>(GetProcAddress(gGLUHandle, #name)); \
  complete = complete && GL.name != nullptr;
  ZV_GLU_ENTRIES(ZV_GLU_BIND)
#undef ZV_GLU_BIND
  GL.gluGetString = reinterpret_cast<const GLubyte* (*)(GLenum)>(GetProcAddress(gGLUHandle, "gluGetString"));
  return complete;
}

// Digits at the start of the text; 0 when there are none.
int LeadingNumber(const std::string& s) {
  // The bound on value stops reading after six significant digits, so an int cannot overflow:
  // "1234567" gives 123456.
  int value = 0;
  size_t i = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])) && value < 100000; ++i)
    value = value * 10 + (s[i] - '0');
  return i == 0 ? 0 : value;
}

}  // namespace

bool OpenGLLibrariesLoaded() { return gInstalled || (gGLHandle && gGLUHandle); }

// Pointers taken earlier from GL or OpenGLEntryPoint must not be called after this. Setting
// gQueryPending makes the next context read the implementation information again.
void UnloadOpenGLLibraries() {
  if (gGLHandle) FreeLibrary(gGLHandle);
  if (gGLUHandle) FreeLibrary(gGLUHandle);
  gGLHandle = gGLUHandle = nullptr;
  gInstalled = false;
  gMaker = nullptr;
  GL = TGLEntryPoints{};
  gOffered.clear();
  gQueryPending = true;
}

void* OpenGLEntryPoint(std::string_view name) {
  // Null covers both an unknown name and a known one the library lacks.
  auto it = gOffered.find(name);
  return it == gOffered.end() ? nullptr : it->second;
}

bool LoadOpenGLLibraryPair(const std::string& glName, const std::string& gluName) {
  UnloadOpenGLLibraries();
  gGLHandle = LoadLibrary(glName);
  gGLUHandle = LoadLibrary(gluName);
  if (gGLHandle && gGLUHandle && BindOpenGLEntryPoints()) {
    BindOfferedEntryPoints();
    return true;
  }
  // A pair without every entry the canvas calls would crash at the first
  // paint: it counts as not loadable.
  UnloadOpenGLLibraries();
  return false;
}

bool LoadOpenGLLibraries() {
  if (OpenGLLibrariesLoaded()) return true;
  if (LoadOpenGLLibraryPair(GLName(), GLUName())) return true;
  // Then the unversioned names of the development packages.
  if (!gGLName.empty()) return false;
  return LoadOpenGLLibraryPair("libGL.so", "libGLU.so");
}

void SetOpenGLLibraryNames(const std::string& glName, const std::string& gluName) {
  gGLName = glName;
  gGLUName = gluName;
}

void InstallOpenGLEntryPoints(const TGLEntryPoints& table, TGLContextMaker maker) {
  // Must come first, as it clears the table, the maker and the installed flag set below.
  UnloadOpenGLLibraries();
  GL = table;
  gMaker = maker;
  gInstalled = true;
}

std::unique_ptr<TGLContext> CreateGLRenderingContext(int width, int height) {
  if (!LoadOpenGLLibraries()) return nullptr;
  std::unique_ptr<TGLContext> rc = gMaker ? gMaker(width, height) : CreateOffscreenGLContext(width, height);
  // The context is made current here only while the query is pending, because glGetString needs a
  // current one. If MakeCurrent fails, the flag stays set and the next context tries again.
  if (rc && gQueryPending && rc->MakeCurrent()) {
    ReadOpenGLImplementationInfo();
    gQueryPending = false;
  }
  return rc;
}

TGLVersion ParseGLVersion(const std::string& text) {
  // Only the first word counts. "4.6.0 words" becomes "4.6.0", giving major 4 and, from "6.0",
  // minor 6; "abc-1.3" steps back from the dot over the digit and gives 1.3. A first word without
  // a dot, or starting with one, gives 0.0.
  std::string s = text.substr(0, text.find(' '));
  const size_t dot = s.find('.');
  if (dot == std::string::npos || dot == 0) return {};
  // The run of digits right before the first "." starts the version.
  size_t start = dot;
  while (start > 0 && std::isdigit(static_cast<unsigned char>(s[start - 1]))) --start;
  TGLVersion v;
  v.Major = LeadingNumber(s.substr(start, dot - start));
  v.Minor = LeadingNumber(s.substr(dot + 1));
  return v;
}

void ReadOpenGLImplementationInfo() {
  TOpenGLImplementationInfo info;
  // GL may return null for a string; it becomes empty text, which parses as version 0.0.
  auto text = [](const GLubyte* s) { return s ? std::string(reinterpret_cast<const char*>(s)) : std::string(); };
  const TGLVersion gl = ParseGLVersion(text(GL.glGetString(GL_VERSION)));
  info.GL_1_0 = gl.Major >= 1;
  // A higher major includes the lower versions: 2.0 sets all three GL flags although its minor is
  // 0.
  info.GL_1_1 = gl.Major > 1 || (gl.Major == 1 && gl.Minor >= 1);
  info.GL_1_2 = gl.Major > 1 || (gl.Major == 1 && gl.Minor >= 2);
  if (GL.gluGetString) {
    const TGLVersion glu = ParseGLVersion(text(GL.gluGetString(GLU_VERSION)));
    info.GLU_1_1 = glu.Major > 1 || (glu.Major == 1 && glu.Minor >= 1);
    info.GLU_1_2 = glu.Major > 1 || (glu.Major == 1 && glu.Minor >= 2);
    info.GLUExtensions = text(GL.gluGetString(GLU_EXTENSIONS));
  }
  info.Extensions = text(GL.glGetString(GL_EXTENSIONS));
  OpenGLImplementationInfo = info;
}
