// The batch tool reaching into the desktop program: must be refused.
#include "drawing/ChartImage.h"
#include "ui/Mainform.h"
