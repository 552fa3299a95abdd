#pragma once

#include <exception>
#include <string>

// How the gamma levels name a failure: by kind, as the chart's status line shows it.
namespace vc::core::GammaFailures {

// "InvalidOperationException" for the program's own refusals (offline switch, missing key);
// "HttpRequestException", "TimeoutException", "OperationCanceledException", "JsonException",
// "IOException" or "FormatException" for the other layers; "Exception" for anything else.
std::string KindName(const std::exception_ptr& error);
// The kind name, ": " and the failure's message.
std::string Text(const std::exception_ptr& error);
// A time-out or a cancellation: it fails a whole load instead of being worked around.
bool IsCancellation(const std::exception_ptr& error);

}  // namespace vc::core::GammaFailures
