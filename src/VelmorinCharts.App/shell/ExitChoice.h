#pragma once

namespace vc::app {

// The answer to the question asked when the main window closes.
enum class ExitChoice { Cancel = 0, SaveAndExit = 1, ExitWithoutSaving = 2 };

}  // namespace vc::app
