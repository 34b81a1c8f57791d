// What the audio and video clip kinds share: their rows in the
// control-kinds registry (a stack's clip lists, not its controls; made by
// import, never by create) and the frame of their stack-file records.
#ifndef DZ_CONTROLS_CLIPKINDS_H
#define DZ_CONTROLS_CLIPKINDS_H

#include <cstdint>
#include <functional>
#include <string>

#include "interpreter/recordio.h"

class DzObject;

void clips_register();

// A clip's record: its object part, its bytes (counted), the kind's own
// fields (read or written by fields), then its property sets. A load stops
// at the first failure and answers it.
DzIOStatus cliprecord_load(DzObject &clip, DzStream *stream,
                           const char *version, std::string &data,
                           const std::function<void(DzRecordReader &)> &fields);
DzIOStatus cliprecord_save(DzObject &clip, DzStream *stream, uint8_t tag,
                           const std::string &data,
                           const std::function<void(DzRecordWriter &)> &fields);

#endif
