// Fixture of scripts/check-boundaries.sh: render may include core and itself, not a sibling.
#include "core/util/Json.h"
#include "render/FootprintRenderer.h"
#include "storage/TickStore.h"
