// HugePages: advice to the system that a large memory range about to be
// filled is best backed by huge pages, so that filling hundreds of
// megabytes costs a few hundred page faults instead of one per 4 KiB.
#ifndef PELMARK_LIB_HUGEPAGES_H_
#define PELMARK_LIB_HUGEPAGES_H_

#include <cstddef>

namespace pelmark {

// Advises huge pages for the whole huge pages inside [start, start +
// bytes). Only advice: nothing changes where the system has them off, and
// the memory's content is untouched.
void AdviseHugePages(void* start, size_t bytes);

}  // namespace pelmark

#endif  // PELMARK_LIB_HUGEPAGES_H_
