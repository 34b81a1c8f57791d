// One table per module for the engine's globals. Each module lists its
// mutable globals once, in a table macro in its header, one row per global:
/*
    #define DZ_FILES_GLOBALS(V, O, K)                  \
      V(bool, Dzsecuremode, false)                     \
      V(DzType<char[9]>, Dzfiletype, "ttxtTEXT")       \
      O(DzThing *, Dzthing, nullptr, dz_delete)        \
      K(DzStream *, Dzstdin, nullptr)
*/
// V is a plain value. O owns what it holds and names the rule that frees
// it, called with the global before it takes its start value again (and
// with a start value made for a check: the rule must accept any value of
// the type, and free only what that value holds). K is
// set up once at start-up and kept by a reset. Arrays are written
// DzType<T[N]>. From the table come the extern declarations
// (DZ_GLOBALS_DECLARE), the definitions with their start values, the
// reset function and a check that every V and O row is back at its start
// value (DZ_GLOBALS_DEFINE). Rows are reset in the order listed; a comment
// on a row is written /* ... */ before the line's backslash.
//
// A module's file-private globals use the same rows, in a second table in
// its source file (DZ_GLOBALS_DEFINE_WITH_PRIVATE). The core keeps the
// list of tables that a reset walks (interpreter/globals.h).
#ifndef DZ_PLATFORM_GLOBALTABLE_H
#define DZ_PLATFORM_GLOBALTABLE_H

#include <cstddef>
#include <cstdlib>
#include <vector>

// Names an array type where a row needs one type word: DzType<char[9]>.
template <class T> using DzType = T;

// One module's table: its name, its reset and its check.
struct DzGlobalTable {
  const char *name;
  // Frees what the rows own and puts every row back to its start value.
  void (*reset)();
  // Appends the name of every row not at its start value.
  void (*check)(std::vector<const char *> &changed);
};

// ---- Free rules for owned rows --------------------------------------------

template <class T> void dz_delete(T *&p) { delete p; }
template <class T> void dz_delete_array(T *&p) { delete[] p; }
template <class T> void dz_free(T *&p) { free(p); }
// For a container or record whose clear() does more than emptying it.
template <class T> void dz_clear(T &c) { c.clear(); }

// ---- Row helpers --------------------------------------------------------------

template <class T> void dz_global_assign(T &global, const T &start) {
  global = start;
}
template <class T, size_t N>
void dz_global_assign(T (&global)[N], const T (&start)[N]) {
  for (size_t i = 0; i < N; i++)
    dz_global_assign(global[i], start[i]);
}

template <class T> bool dz_global_equal(const T &global, const T &start) {
  return global == start;
}
template <class T, size_t N>
bool dz_global_equal(const T (&global)[N], const T (&start)[N]) {
  for (size_t i = 0; i < N; i++)
    if (!dz_global_equal(global[i], start[i]))
      return false;
  return true;
}

// ---- Expansions of a table ------------------------------------------------------

#define DZ_GLOBAL_EXTERN_V(type, name, start) extern type name;
#define DZ_GLOBAL_EXTERN_O(type, name, start, release) extern type name;
#define DZ_GLOBAL_EXTERN_K(type, name, start) extern type name;
#define DZ_GLOBAL_DEFINE_V(type, name, start) type name = start;
#define DZ_GLOBAL_DEFINE_O(type, name, start, release) type name = start;
#define DZ_GLOBAL_DEFINE_K(type, name, start) type name = start;
#define DZ_GLOBAL_NOTHING_K(type, name, start)
#define DZ_GLOBAL_RESET_V(type, name, start)                                   \
  {                                                                            \
    const DzType<type> dz_start_ = start;                                      \
    dz_global_assign(name, dz_start_);                                         \
  }
#define DZ_GLOBAL_RESET_O(type, name, start, release)                          \
  release(name);                                                               \
  DZ_GLOBAL_RESET_V(type, name, start)
#define DZ_GLOBAL_CHECK_V(type, name, start)                                   \
  {                                                                            \
    const DzType<type> dz_start_ = start;                                      \
    if (!dz_global_equal(name, dz_start_))                                     \
      changed.push_back(#name);                                                \
  }
#define DZ_GLOBAL_CHECK_O(type, name, start, release)                          \
  {                                                                            \
    DzType<type> dz_start_ = start;                                            \
    bool dz_same_ = dz_global_equal(name, dz_start_);                          \
    release(dz_start_);                                                        \
    if (!dz_same_)                                                             \
      changed.push_back(#name);                                                \
  }

// An empty table, for a module that has only file-private globals.
#define DZ_GLOBALS_NONE(V, O, K)

// In a header: the extern declarations of a module's table, the table's
// record and its reset function, module_reset_globals.
#define DZ_GLOBALS_DECLARE(module, LIST)                                       \
  LIST(DZ_GLOBAL_EXTERN_V, DZ_GLOBAL_EXTERN_O, DZ_GLOBAL_EXTERN_K)             \
  extern const DzGlobalTable module##_globals;                                 \
  void module##_reset_globals();

// In the module's source: the definitions with their start values, the
// reset and the check. `before` (nullptr: none) runs first on reset, for
// what must happen before any row changes.
#define DZ_GLOBALS_DEFINE(module, LIST, before)                                \
  DZ_GLOBALS_DEFINE_WITH_PRIVATE(module, LIST, DZ_GLOBALS_NONE, before)

// The same with a second table of file-private globals (in an unnamed
// namespace), reset after the module's table.
#define DZ_GLOBALS_DEFINE_WITH_PRIVATE(module, LIST, PRIVATE, before)          \
  namespace {                                                                  \
  PRIVATE(DZ_GLOBAL_DEFINE_V, DZ_GLOBAL_DEFINE_O, DZ_GLOBAL_DEFINE_K)          \
  }                                                                            \
  LIST(DZ_GLOBAL_DEFINE_V, DZ_GLOBAL_DEFINE_O, DZ_GLOBAL_DEFINE_K)             \
  void module##_reset_globals() {                                              \
    void (*dz_before_)() = before;                                             \
    if (dz_before_ != nullptr)                                                 \
      dz_before_();                                                            \
    LIST(DZ_GLOBAL_RESET_V, DZ_GLOBAL_RESET_O, DZ_GLOBAL_NOTHING_K)            \
    PRIVATE(DZ_GLOBAL_RESET_V, DZ_GLOBAL_RESET_O, DZ_GLOBAL_NOTHING_K)         \
  }                                                                            \
  static void module##_check_globals(std::vector<const char *> &changed) {     \
    LIST(DZ_GLOBAL_CHECK_V, DZ_GLOBAL_CHECK_O, DZ_GLOBAL_NOTHING_K)            \
    PRIVATE(DZ_GLOBAL_CHECK_V, DZ_GLOBAL_CHECK_O, DZ_GLOBAL_NOTHING_K)         \
    (void)changed;                                                             \
  }                                                                            \
  const DzGlobalTable module##_globals = {#module, module##_reset_globals,     \
                                          module##_check_globals};

#endif
