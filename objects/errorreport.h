// The words of the error lists: the report of errors nobody caught, as
// object_reporterrors (objects/object.h) prints it, for lists given as text.
#ifndef DZ_OBJECTS_ERRORREPORT_H
#define DZ_OBJECTS_ERRORREPORT_H

#include <cstdint>
#include <string>

#include "interpreter/types.h"

class DzObject;

// The report of object_reporterrors for the given lists: an execution-error
// list and a parse-error list in their text form (as errorDialog receives
// them). The first line gives the position of the mark, or, for errors
// with no line to mark, the position given.
void object_reportlists(const char *kind, DzObject *obj, DzSlice exec,
                        DzSlice parse, uint16_t firstline,
                        uint16_t firstcolumn);

// The lines of an error list (its text form) in words, one for each entry,
// as the report shows them: "parse error 114 (words) at line 2, column 5:
// token". With the script a parse list was made of, the columns are where
// the report's mark goes. Engine text.
std::string object_errorwords(DzSlice list, bool parse,
                              const char *script = nullptr);

// Attaches to the execution error just added the remark that the command
// (its words, "click") needs an open stack's window and that the stack it
// used (none: the default stack) has none: a script run's own stack never
// has one.
void object_remarknowindow(const char *command, DzObject *stack);

#endif
