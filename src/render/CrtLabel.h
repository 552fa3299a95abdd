#pragma once

#include <QString>

#include "core/structure/CrtOverlay.h"

namespace vc::render {

// The label drawn above a CRT setup's range: "CRT ▲ pend.", "CRT ▼", "CRT invalidado"..., with
// " · R:B " and the reward-to-risk ratio ("0.0#") for a setup that is not invalidated and has a
// risk.
QString CrtLabel(const core::CrtBox& box);

}  // namespace vc::render
