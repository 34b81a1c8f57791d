// Resource forks: typed, numbered resources kept beside a file. This
// system keeps a file's fork in an AppleDouble sidecar, the file "._" +
// the file's name in the same folder (entry 2 of the sidecar holds the
// fork; other entries are kept as they are). The resource functions and
// the "resfile:" URL read and write them here; results that scripts see
// go through sys_setresult.
//
// A sidecar or fork that does not read as one is never written over: the
// operation fails with its text and the file stays as it was.
#ifndef DZ_PLATFORM_RESOURCES_H
#define DZ_PLATFORM_RESOURCES_H

#include <string>

#include "interpreter/types.h"
#include "platform/resourcefork.h"

// The sidecar's path of a file's path (engine text).
std::string sys_sidecarpath(const std::string &path);

// The resource functions. Paths are engine text; type is exactly four
// bytes. Each empties the result on success or puts its failure text
// there: "file not found", "Can't open resource fork", "can't find
// specified resource", "can't get resouce length.", "can't find the
// resource specified", "can't remove the resource specified", "can't add
// resource", "error writing file".
//
// The data of a resource, false when there is none.
bool sys_getresource(const std::string &path, const char *type,
                     const std::string &idorname, std::string &data);
// "type,id,name,size,letters" lines of one type (none: every type), no line
// end after the last; empty when the fork cannot be opened or is empty.
std::string sys_getresources(const std::string &path, const char *type);
// Adds or replaces a resource: an id text that is a number other than 0
// names the one replaced, else the name; an empty name or id takes the
// replaced one's; no letters take its attributes with changed added (a new
// one gets changed only); a new one without an id gets a free id. The fork
// and the file are made when missing.
void sys_setresource(const std::string &path, const char *type,
                     const std::string &idtext, const std::string &name,
                     const std::string &letters, DzSlice data);
// Copies the resource of that type and id-or-name (under newid when given)
// into the destination's fork, replacing one of that type and id there;
// with no type copies every resource.
void sys_copyresource(const std::string &source, const std::string &dest,
                      const char *type, const std::string &idorname,
                      const std::string *newid);
void sys_deleteresource(const std::string &path, const char *type,
                        const std::string &idorname);

// The whole fork of a file ("resfile:" URLs): null, or the failure text
// ("file not found", "can't open file" when the file has no fork, "error
// reading file" when its sidecar does not read as one).
const char *sys_loadresfile(const std::string &path, std::string &fork);
// Replaces the whole fork, keeping the sidecar's other entries. A sidecar
// that does not read as one is replaced only when force is set (deleting a
// fork); otherwise "can't open file". Null, or the failure text.
const char *sys_saveresfile(const std::string &path, DzSlice fork, bool force);
// Copies the source file's whole fork into the destination's (a stack
// saved under a new name keeps its resources). Nothing happens when the
// source has no fork, and a destination sidecar that does not read as one
// is left as it is. Leaves the result alone.
void sys_copyresourcefork(const std::string &source, const std::string &dest);

#endif
