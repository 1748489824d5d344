// Includes of its own layer and below: fine.
#include "lib/Check.h"
#include "pedigree/Pedigree.h"
#include "analysis/PairStore.h"
