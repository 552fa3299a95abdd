// Fixture of scripts/check-boundaries.sh: storage may include core and itself.
#include "core/util/Json.h"
#include "storage/TickStore.h"
