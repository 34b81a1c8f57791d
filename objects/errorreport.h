// The words of the error lists: the report of errors nobody caught, as
// object_reporterrors (objects/object.h) prints it, for lists given as text.
#ifndef DZ_OBJECTS_ERRORREPORT_H
#define DZ_OBJECTS_ERRORREPORT_H

#include <string>

#include "interpreter/types.h"

class DzObject;

// The report of object_reporterrors for the given lists: an execution-error
// list and a parse-error list in their text form (as errorDialog receives
// them).
void object_reportlists(const char *firstline, DzObject *obj, DzSlice exec,
                        DzSlice parse);

// The lines of an error list (its text form) in words, one for each entry,
// as the report shows them: "parse error 114 (words) at line 2, column 5:
// token". Engine text.
std::string object_errorwords(DzSlice list, bool parse);

#endif
