/*
 * Turns the greeks window's state into compact JSON text and back. Both directions spell the
 * member names out, so a name changed on one side alone would make the saved value fall back to
 * its default on reading.
 */
#include "VelmorinCharts.App/options/GreeksStateJson.h"

#include "core/util/Json.h"

namespace vc::app::GreeksStateJson {

using core::Json;

std::string ToJsonText(const GreeksWindowState& state) {
  Json object = Json::object();
  object["X"] = state.X;
  object["Y"] = state.Y;
  object["Width"] = state.Width;
  object["Height"] = state.Height;
  object["Topmost"] = state.Topmost;
  return core::WriteJson(object, {.Indented = false});
}

std::optional<GreeksWindowState> FromJsonText(std::string_view text) {
  const Json json = core::ParseJson(text);
  // Tested before RequireObject, because null is not an object either and would be rejected there
  // instead of meaning that no state is stored.
  if (json.is_null()) return std::nullopt;
  core::RequireObject(json, FileName);
  GreeksWindowState state;
  if (const Json* x = core::FindMember(json, "X")) state.X = core::ReadInt32(*x, "X");
  if (const Json* y = core::FindMember(json, "Y")) state.Y = core::ReadInt32(*y, "Y");
  if (const Json* width = core::FindMember(json, "Width")) {
    state.Width = core::ReadDouble(*width, "Width");
  }
  if (const Json* height = core::FindMember(json, "Height")) {
    state.Height = core::ReadDouble(*height, "Height");
  }
  if (const Json* topmost = core::FindMember(json, "Topmost")) {
    state.Topmost = core::ReadBool(*topmost, "Topmost");
  }
  return state;
}

}  // namespace vc::app::GreeksStateJson
