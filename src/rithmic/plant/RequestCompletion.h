#pragma once

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rithmic/protocol/RithmicMessage.h"

namespace vc::rithmic {

// What has arrived so far for one request.
struct RequestProgress {
  int ExpectedTemplate = 0;
  RithmicMessages Responses;
};

// How a request ended: with its messages, or with a failure.
struct RequestOutcome {
  RithmicMessages Messages;
  std::exception_ptr Failure;
};

// The rp_code entries as one text.
std::string JoinCodes(const std::vector<std::string>& codes, std::string_view separator);

// Applies one message that carries the request's key. A series ends with the first message that
// has an rp_code: "0" completes it (the closing message kept only for the data-final answers),
// "7" completes it empty, anything else fails it, and so does a Reject. Data messages of the
// awaited template are collected; others are ignored. None while the request stays open.
std::optional<RequestOutcome> ApplyResponse(RequestProgress& progress,
                                            const RithmicMessage& message, int template_id);

}  // namespace vc::rithmic
