/*
 * Converts the window's saved state to and from JSON and prints it. One member table drives both
 * reading and writing, so the two directions cannot drift apart; the printed form keeps its own
 * list.
 */
#include "core/options/OptionChainWindowState.h"

#include "core/util/Json.h"
#include "core/util/JsonMembers.h"
#include "core/util/RecordText.h"

namespace vc::core {
namespace {

using S = OptionChainWindowState;
// A field left out here is neither saved nor restored, and each string is the key in the file, so
// changing one orphans the values already stored under it.
constexpr JsonMember<S> kMembers[] = {
    Member<&S::X>("X"),
    Member<&S::Y>("Y"),
    Member<&S::Width>("Width"),
    Member<&S::Height>("Height"),
    Member<&S::Topmost>("Topmost"),
    Member<&S::Underlying>("Underlying"),
    Member<&S::StrikesEachSide>("StrikesEachSide"),
};

}  // namespace

std::string ToString(const OptionChainWindowState& state) {
  return RecordText("OptionChainWindowState")
      .Field("X", state.X)
      .Field("Y", state.Y)
      .Field("Width", state.Width)
      .Field("Height", state.Height)
      .Field("Topmost", state.Topmost)
      .Field("Underlying", state.Underlying)
      .Field("StrikesEachSide", state.StrikesEachSide)
      .Str();
}

std::optional<OptionChainWindowState> OptionChainStateJson::Read(std::string_view text) {
  const Json json = ParseJson(text);
  // Tested before the members are read, because a null document means no state, not a malformed
  // one.
  if (json.is_null()) return std::nullopt;
  return ReadMembers(json, std::span<const JsonMember<S>>(kMembers), AbsentMember::RecordDefault,
                     OptionChainWindowState::FileName);
}

std::string OptionChainStateJson::Write(const OptionChainWindowState& state) {
  return WriteJson(WriteMembers(state, kMembers), {.Indented = false});
}

}  // namespace vc::core
