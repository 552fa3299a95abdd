/*
 * Builds the blank publication of an option chain and gives publications their equality and
 * printed form. Both list the fields by hand, so a field added to the struct must be added to each
 * of them.
 */
#include "core/options/OptionChainState.h"

#include <utility>

#include "core/util/RecordText.h"
#include "core/util/Rounding.h"

namespace vc::core {

// The default-constructed state already has no choices, prices or rows, so only the message needs
// setting.
OptionChainState OptionChainState::Empty(std::string message) {
  OptionChainState state;
  state.Message = std::move(message);
  return state;
}

// Message takes part, so two publications with the same rows but another status text count as
// different.
bool OptionChainState::operator==(const OptionChainState& other) const {
  return Underlying == other.Underlying && Families == other.Families && Family == other.Family &&
         Expiries == other.Expiries && Expiry == other.Expiry &&
         SameOptionalDouble(UnderlyingPrice, other.UnderlyingPrice) &&
         SameOptionalDouble(AtTheMoney, other.AtTheMoney) && Rows == other.Rows &&
         Message == other.Message;
}

std::string ToString(const OptionChainState& state) {
  return RecordText("OptionChainState")
      .Raw("Underlying", RecordValueText(state.Underlying))
      .Raw("Families", RecordValueText(state.Families))
      .Raw("Family", RecordValueText(state.Family))
      .Raw("Expiries", RecordValueText(state.Expiries))
      .Raw("Expiry", RecordValueText(state.Expiry))
      .Field("UnderlyingPrice", state.UnderlyingPrice)
      .Field("AtTheMoney", state.AtTheMoney)
      .Raw("Rows", RecordValueText(state.Rows))
      .Field("Message", state.Message)
      .Str();
}

}  // namespace vc::core
