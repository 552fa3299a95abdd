/*
 * Names an option right; a value other than Put reads as "Call".
 */
#include "core/options/OptionRight.h"

namespace vc::core {

std::string_view ToString(OptionRight right) { return right == OptionRight::Put ? "Put" : "Call"; }

}  // namespace vc::core
