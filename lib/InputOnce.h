// InputOnce: an input that is no regular file (a pipe, a FIFO, `<(...)`,
// a device) cannot be opened twice, once by the probe and once by the
// reader: the second open of a FIFO waits forever, and a pipe gives its
// bytes only once. Such an input is read once into memory, and the probe
// and the reader then read the bytes held. Used by the batch tool and the
// desktop program alike.
#ifndef PELMARK_LIB_INPUTONCE_H_
#define PELMARK_LIB_INPUTONCE_H_

#include <string>

#include "lib/StopRequest.h"

namespace pelmark {

// True when path names a regular file (following links).
bool IsRegularFile(const std::string& path);

// Reads everything at path once into *text. A zero byte ends the reading
// after the block that holds it (the probe and the reader then say where
// it is), so that an endless device of zeros is not read forever. False
// when path cannot be opened or read, or when stop asked to stop (it is
// asked between blocks; *text then holds what was read).
bool ReadInputOnce(const std::string& path, std::string* text, const StopRequest& stop = {});

}  // namespace pelmark

#endif  // PELMARK_LIB_INPUTONCE_H_
