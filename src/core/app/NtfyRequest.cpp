/*
 * Builds the two parts of an ntfy post, the address and the JSON body, without sending anything.
 * The functions are independent and keep no state.
 */
#include "core/app/NtfyRequest.h"

#include "core/app/BuildStamp.h"
#include "core/util/Json.h"
#include "core/util/Utf8.h"

namespace vc::core::NtfyRequest {

namespace {

// The highest ntfy priority; the tag shows as a rotating-light emoji in ntfy clients.
constexpr int kPriority = 5;
constexpr std::string_view kTag = "rotating_light";

}  // namespace

std::string DefaultServer() { return VC_NTFY_DEFAULT_SERVER; }

std::string ServerAddress(std::string_view configured) {
  // Blank covers an unset preference as well as one holding only white space, so either falls back
  // to the public server.
  if (IsBlank(configured)) return DefaultServer();
  while (configured.ends_with('/')) configured.remove_suffix(1);
  return std::string(configured);
}

std::string Body(std::string_view topic, std::string_view title, std::string_view message) {
  Json body = Json::object();
  body["topic"] = topic;
  body["title"] = title;
  body["message"] = message;
  body["priority"] = kPriority;
  // The tags field is a list, so even a single tag is sent as an array.
  body["tags"] = Json::array({kTag});
  return WriteJson(body, {.Indented = false, .Escaping = JsonEscaping::Default});
}

}  // namespace vc::core::NtfyRequest
