// The root object "dispatch": the last stop of the message path and the
// owner of the main stacks. It finds stacks by name across the loaded
// files, reads stack and script files, searches for them along the
// folders and paths, and starts the engine on the first one
// (objects/stackfile.cpp). The window entry points, fonts and menus come
// with the windowed display.
#ifndef DZ_OBJECTS_DISPATCH_H
#define DZ_OBJECTS_DISPATCH_H

#include <cstdint>
#include <memory>

#include "interpreter/types.h"
#include "objects/object.h"
#include "platform/globaltable.h"

class DzFontList;
class DzStack;
struct DzFont;
struct DzStream;

// A built-in external handler: a command ("C") or function ("F") a host
// program supplies. The callback gets the argument texts and sets a
// result text (malloc'd; the engine frees it) and the error flag.
struct DzExternalEntry {
  const char *name;  // empty ends the table
  const char *kind;
  void (*callback)(char **args, int nargs, char **result, bool *pass,
                   bool *error);
};

// Length of the version text readheader gives ("2.7" and a NUL at least).
enum : uint32_t { DISPATCH_VERSION_SIZE = 8 };

class DzDispatch : public DzObject {
public:
  DzDispatch();
  // Deletes every main stack, then the folders.
  ~DzDispatch() override;
  DzDispatch(const DzDispatch &) = delete;
  DzDispatch &operator=(const DzDispatch &) = delete;

  const char *gettypestring() const override;
  // The defaults of what no object sets: "black" for the colours but the
  // background and hilite ("white"), the display's black, background and
  // white pixels, no patterns. Other properties as any object answers.
  DzExecStatus getprop(uint32_t parid, uint16_t which, DzValueHolder &vh,
                       DzSlice key, bool effective) override;
  // Accepts and ignores every property.
  DzExecStatus setprop(uint32_t parid, uint16_t which, DzValueHolder &vh,
                       DzSlice name, DzSlice key, bool effective) override;
  // The end of the message path: recursion check, back scripts, the
  // built-in external handlers and the messageMessages report.
  DzExecStatus handle(uint8_t kind, DzSlice message, DzParameter *params,
                      bool passing, bool oncard) override;

  // ---- Main stacks ----
  void appendstack(DzStack *stack);
  void removestack(DzStack *stack);
  // Unlinks it when asked, moves Dztopstack and Dzdefaultstack off it and
  // deletes it with messages locked.
  void destroystack(DzStack *stack, bool unlink);
  // The first main stack (the home stack), or none.
  DzStack *getstacks() const { return stacks; }
  bool ismainstack(const DzStack *stack) const;
  // The short names of the main stacks, one a line.
  void getmainstacks(DzValueHolder &vh) const;
  // A stack by name, loading its file when needed (stackFiles, then the
  // name as a file, then the name made into a ".dz" and a ".crv" file
  // name); none when nothing is found.
  DzStack *findstackname(DzSlice name);

  // ---- Window events (objects/dispatchwindow.cpp) ----
  // The stack whose window it is, among the main stacks and their
  // substacks; none when no stack owns it.
  DzStack *findstackwindow(DzDrawable *window);
  // The platform's window events, passed to the stack that owns the
  // window; windows that no stack owns are ignored.
  void wclose(DzDrawable *window);
  void wkfocus(DzDrawable *window);
  void wkunfocus(DzDrawable *window);
  bool wkdown(DzDrawable *window, const char *string, uint32_t key);
  void wkup(DzDrawable *window, const char *string, uint32_t key);
  bool wmfocus(DzDrawable *window, int16_t x, int16_t y);
  void wmunfocus(DzDrawable *window);
  void wmdown(DzDrawable *window, uint16_t which);
  void wmup(DzDrawable *window, uint16_t which);
  void wdoubledown(DzDrawable *window, uint16_t which);
  void wdoubleup(DzDrawable *window, uint16_t which);
  void wreshape(DzDrawable *window);
  void wmenter(DzDrawable *window);
  // The window was collapsed (iconic) or expanded.
  void wiconify(DzDrawable *window, bool iconic);

  // ---- Stack files (objects/stackfile.cpp) ----
  // Reads the frame's header: IO_NORMAL with the version text ("2.7"),
  // else IO_ERROR (a reason in the result only for a damaged shell frame).
  DzIOStatus readheader(DzStream *stream, char *version);
  // Reads a stack (or, while no main stack is loaded, a script) from the
  // stream; IO_NORMAL or IO_ERROR with the reason in the result. A script
  // gives no stack out.
  DzIOStatus readfile(const char *path, const char *name, DzStream *stream,
                      DzStack *&stack);
  // Searches for the file and reads it: IO_NORMAL, or IO_ERROR (without a
  // reason when no file was found).
  DzIOStatus loadfile(const char *name, DzStack *&stack);
  // The leaf in the start folder, else in the engine folder; the path
  // (new[]) and the open stream on success.
  bool openinfolders(const char *leaf, char *&path, DzStream *&stream);
  // The leaf in each folder of a colon-separated environment variable.
  bool openinpath(const char *leaf, const char *envname, char *&path,
                  DzStream *&stream, int64_t offset);
  // Saves the main stack of the stack (with its substacks) to the path
  // (empty: the stack's own file name): IO_NORMAL, or IO_ERROR with the
  // reason in the result. The file is written beside the old one and
  // renamed over it only when complete, so a failed save leaves the old
  // file as it was.
  DzIOStatus savestack(DzStack *stack, DzSlice path);
  // Loads the first stack or script and sends it "startUp": IO_NORMAL,
  // else IO_ERROR after a line on standard error.
  DzIOStatus startup(const char *name, const char *geometry);

  const char *getstartfolder() const { return startfolder; }
  const char *getenginefolder() const { return enginefolder; }

  // ---- Fonts ----
  // The engine's one font list, made on the first font request; its fonts
  // live as long as the root object.
  DzFontList &getfontlist();
  // The font of that name, size and style, loaded on first use.
  DzFont *loadfont(DzSlice name, uint16_t size, uint16_t style);

private:
  std::unique_ptr<DzFontList> fonts;
  DzStack *stacks = nullptr;     // owned ring of main stacks
  char *startfolder = nullptr;   // new[]
  char *enginefolder = nullptr;  // new[]
};

// Dzdispatcher: the root object, made by start-up. Dzbuiltinexternals,
// Dzexternals: built-in external handlers, linked in (none) and handed to
// start-up. Dzloadedexternals: external packages the stacks have loaded,
// all together (counted by the stacks, kept as they are).
#define DZ_DISPATCH_GLOBALS(V, O, K)                                           \
  O(DzDispatch *, Dzdispatcher, nullptr, dz_delete)                            \
  K(const DzExternalEntry *, Dzbuiltinexternals, nullptr)                      \
  V(const DzExternalEntry *, Dzexternals, nullptr)                             \
  K(size_t, Dzloadedexternals, 0)
DZ_GLOBALS_DECLARE(dispatch, DZ_DISPATCH_GLOBALS)

// Notes, while a stack is being saved, an object whose record failed to
// be written; the first noted (the innermost) names the failure in the
// save's result.
void dispatch_notesavefailure(DzObject *obj);
// The stack file writer's table holds only file-private rows (the failure
// noted).
DZ_GLOBALS_DECLARE(stackfile, DZ_GLOBALS_NONE)

// Whether a built-in or handed-in external of that kind may answer a
// message or call of that name, or a stack has external packages loaded.
bool dispatch_mayexternal(uint8_t kind, DzSlice name);
// How many external packages the stacks have loaded, all together.
inline size_t stack_loadedexternals() { return Dzloadedexternals; }

#endif
