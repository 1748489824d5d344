// Qt in the core: must be refused.
#include <QString>
