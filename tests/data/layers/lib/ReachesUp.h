// A lower layer reaching up: must be refused.
#include <string>
#include "lib/Check.h"
#include "analysis/PairStore.h"
