// Special folders: the folders a script asks for by name ("Desktop",
// "Preferences" ...) or by a four-character folder code, found where a
// Linux desktop keeps them (the XDG base and user directories).
#ifndef DZ_PLATFORM_FOLDERS_H
#define DZ_PLATFORM_FOLDERS_H

#include <string>

// The path (engine text) of the folder a name or code stands for; false
// when the name is unknown or the folder does not exist (nothing is made).
// Names compare without regard to case over the whole text; a text of
// four characters is a folder code.
bool sys_getspecialfolder(const std::string &name, std::string &path);

#endif
