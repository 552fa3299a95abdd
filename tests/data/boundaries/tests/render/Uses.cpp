// Fixture of scripts/check-boundaries.sh: render's tests follow render, plus tests/support.
#include "storage/TickStore.h"
#include "support/SeededChart.h"
#include "render/FootprintRenderer.h"
