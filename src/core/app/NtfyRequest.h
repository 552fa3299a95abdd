#pragma once

#include <string>
#include <string_view>

// What a push notice sends to an ntfy server: the address it is posted to and its JSON body.
namespace vc::core::NtfyRequest {

// The public ntfy service (the build setting VC_NTFY_DEFAULT_SERVER, an https address).
std::string DefaultServer();

// The address a notice is posted to: the public server when the configured one is blank,
// otherwise the configured text without its trailing "/" (the topic travels in the body).
std::string ServerAddress(std::string_view configured);

// {"topic":..,"title":..,"message":..,"priority":5,"tags":["rotating_light"]}, compact, with
// non-ASCII and HTML-sensitive characters as \u escapes.
std::string Body(std::string_view topic, std::string_view title, std::string_view message);

}  // namespace vc::core::NtfyRequest
