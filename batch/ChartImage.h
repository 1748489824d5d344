// The batch tool's chart files are drawn by the desktop program's chart
// export (ui/ChartImage.h), which this header brings in.
#ifndef PELMARK_BATCH_CHARTIMAGE_H_
#define PELMARK_BATCH_CHARTIMAGE_H_

#include "ui/ChartImage.h"

#endif  // PELMARK_BATCH_CHARTIMAGE_H_
