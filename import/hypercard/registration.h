// The HyperCard importer's one registration call, made by engine_register():
// it installs the importer as the core's stack-import service.
#ifndef DZ_IMPORT_HYPERCARD_REGISTRATION_H
#define DZ_IMPORT_HYPERCARD_REGISTRATION_H

void hypercard_register();

#endif
