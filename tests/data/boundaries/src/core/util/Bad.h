// Fixture of scripts/check-boundaries.sh: core may include only core.
#include "core/util/Json.h"
#include "storage/TickStore.h"
#include "../../VelmorinCharts.App/app/App.h"
#include <QString>
