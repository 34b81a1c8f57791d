// Files, paths and folders. The engine names files by "/"-separated paths
// in its own text (Mac OS Roman); every call into the system resolves them
// ("~", relative paths, symbolic links) and converts them to UTF-8.
// Boolean operations answer false without a message; the operations that
// scripts reach directly report through sys_setresult.
#ifndef DZ_PLATFORM_FILES_H
#define DZ_PLATFORM_FILES_H

#include <cstdint>
#include <string>
#include <string_view>

#include "interpreter/types.h"
#include "platform/globaltable.h"

struct DzStream;

class DzValueHolder;

// Dzfiletype: the fileType property, creator then type, 8 characters (kept,
// but this system stores no type or creator with a file). Dztempname: the
// last temporary file name of sys_tmpnam. Dzsecuremode: files and
// processes are disabled.
#define DZ_FILES_GLOBALS(V, O, K)                                              \
  V(DzType<char[9]>, Dzfiletype, "ttxtTEXT")                                   \
  V(std::string, Dztempname, {})                                               \
  V(bool, Dzsecuremode, false)
DZ_GLOBALS_DECLARE(files, DZ_FILES_GLOBALS)

// Mac OS Roman path to the system's UTF-8 path.
std::string sys_tofilesystempath(std::string_view path);
// The system's UTF-8 path to engine text.
std::string sys_fromfilesystempath(std::string_view path);

// The absolute path of path (null: the working directory): "~" and
// "~user" become home folders, relative paths join the working directory,
// a symbolic link is followed (an absolute target is taken as it is, a
// relative one replaces the link's last element). False when "~user" names
// no user, a link cannot be read or leads round in circles, or the path
// grows beyond what the system takes.
bool sys_resolvepath(const char *path, std::string &out);

// The working directory in engine text ("" when it cannot be read).
std::string sys_getcurdir();
bool sys_setcurdir(const char *path);
bool sys_rename(const char *from, const char *to);
// Deletes a file, or an empty folder.
bool sys_unlink(const char *path);
bool sys_mkdir(const char *path);
bool sys_rmdir(const char *path);
// True when path names a file (file set) or a folder (file clear);
// false for nothing or an empty path.
bool sys_exists(const char *path, bool file);

// The files (files set) or folders of the working directory, one a line,
// no line feed after the last; "." is never listed, ".." is among the
// folders. The detailed form gives each entry as
// "name,size,resource size,created,modified,accessed,backed up,owner,
// group,permissions,creator and type" with the name URL-encoded.
std::string sys_getentries(bool files, bool detailed);

// A new, unique temporary file (made empty, so the name stays taken); its
// path is kept in Dztempname and answered (empty when none could be made).
const char *sys_tmpnam();

// Type and creator are not kept on this system: does nothing.
void sys_settypecreator(const char *path);
// Copies the file's contents to the backup path (the file stays as it is);
// true on success.
bool sys_backupfile(const char *file, const char *backup);
// Moves the backup back over the file (which it replaces); true on success.
bool sys_restorefile(const char *backup, const char *file);

// Aliases are symbolic links. The holder's path is replaced by the target
// of the link; otherwise the result is "file not found" or "can't get
// alias".
void sys_resolvealias(DzValueHolder &holder);
// Makes alias a symbolic link to target (an existing file there is
// replaced); true on success.
bool sys_createalias(const char *target, const char *alias);

// Why the file at path cannot be read: the system's reason (as strerror
// gives it; a folder is "Is a directory"), or null when it can be read.
const char *sys_whycantread(const char *path);

// Line ends of a text, in place: CR LF and lone CR become LF.
void sys_crtolf(std::string &s);
// The whole file at path into out. Text mode turns CR LF and lone CR into
// LF and NUL into a space. Answers null, or the failure text: "can't open
// file", "error reading file", "can't create data buffer".
const char *sys_loadbytes(const char *path, bool binary, std::string &out);
// The whole file at a path of the system's own (not an engine path) into
// bytes, as they are; false when it cannot be opened.
bool sys_readsystemfile(const std::string &path, std::string &bytes);
// Writes data as the whole file (text is written as it is: line feeds
// stay). A regular file is replaced by a new one written beside it, which
// keeps the old one's permissions; through a symbolic link the target is
// replaced; on failure the old file stays as it was. Devices and named
// pipes are written in place. Null, or "can't open file" / "error writing
// file".
const char *sys_savebytes(const char *path, DzSlice data);
// The holder's path is replaced by the file's contents and the result
// emptied; on failure the holder is emptied and the result says why. Files
// are refused in secure mode ("can't open file").
void sys_loadfile(DzValueHolder &holder, bool binary);
// Writes the holder's value to the file; the result is empty or says why.
void sys_savefile(DzSlice path, DzValueHolder &holder, bool binary);

// Asks for huge pages under a large buffer about to be filled (small ones
// are left alone): faulting in 4 KB pages costs more than reading a file
// from the page cache or a pipe.
void sys_advisehugepages(char *buffer, size_t size);
// Faults a whole buffer in with one call, where the kernel can (its huge
// pages too when they were asked for): one page fault at a time stalls
// on a loaded machine, each huge one perhaps on compaction.
void sys_prefault(char *buffer, size_t size);

// Writing a file by replacement, so that a failure never harms the old one.
// sys_openreplacement makes a new empty file in the folder of the file that
// path names (links followed): its stream ("wb"), with the system paths of
// the new file and of the file it is to replace; null when none could be
// made (errno says why; a folder's path is EISDIR). What cannot be replaced
// by renaming is written in place, with no new file (temp empty): a
// standard stream (/dev/stdout and its other names) after what the engine
// wrote there, a device or named pipe, a file we may write in a folder we
// may not. sys_commitreplacement flushes the new file (to the disk with
// sync), gives it the old file's permissions (newmode when there was none)
// and renames it over the old one; on any failure it deletes the new file
// and answers false. sys_discardreplacement closes and deletes it. Both
// close the stream.
DzStream *sys_openreplacement(const char *path, std::string &temp,
                              std::string &target);
bool sys_commitreplacement(DzStream **stream, const std::string &temp,
                           const std::string &target, uint16_t newmode,
                           bool sync);
void sys_discardreplacement(DzStream **stream, const std::string &temp);

// True when an existing file at path may not be written.
bool sys_nopermission(const char *path);
// Sets the file-creation mask, answering the previous one.
uint16_t sys_umask(uint16_t mask);
uint16_t sys_getumask();
void sys_chmod(const char *path, uint16_t mode);
// Paths have one form on this system: the path unchanged.
std::string sys_longfilepath(const char *path);
std::string sys_shortfilepath(const char *path);

#endif
