// The HyperCard importer's entry: a HyperCard stack file becomes a new main
// stack of the engine. The core reaches it through its stack-import service
// (objects/services.h), which hcimport_install installs.
#ifndef DZ_IMPORT_HYPERCARD_HCIMPORT_H
#define DZ_IMPORT_HYPERCARD_HCIMPORT_H

class DzStack;
struct DzStream;

// Reads the file the stream holds (from its start; path, which may be
// none, names it) and builds a new main stack from it, placed among the
// main stacks. The import status (hcImportStat) starts anew with "Loading
// stack PATH..." and gains a line for each problem met. Answers the
// service's SI_DONE (stack set), SI_NOT_MINE (no HyperCard stack; nothing
// built) or SI_FAILED (a HyperCard stack that could not be read).
int hc_importstack(const char *path, DzStream *stream, DzStack *&stack);

// Installs the importer as the core's stack-import service.
void hcimport_install();

#endif
