/*
 * Judges one request's messages as they arrive: ApplyResponse gathers data in the caller's
 * RequestProgress and returns an outcome once a message closes the series. A failing outcome
 * carries a RithmicException made from the codes.
 */
#include "rithmic/plant/RequestCompletion.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "rithmic/protocol/RithmicException.h"
#include "rithmic/protocol/RithmicFields.h"
#include "rithmic/protocol/RithmicTemplates.h"

namespace vc::rithmic {

std::string JoinCodes(const std::vector<std::string>& codes, std::string_view separator) {
  std::string text;
  for (size_t i = 0; i < codes.size(); ++i) {
    if (i > 0) text += separator;
    text += codes[i];
  }
  return text;
}

namespace {

constexpr int kReject = 75;

RequestOutcome Failure(const std::string& prefix, std::vector<std::string> codes,
                       std::string_view separator) {
  // Built before codes is moved into the exception. Codes "5" and "bad" with " | " give the prefix
  // followed by "5 | bad".
  const std::string text = prefix + JoinCodes(codes, separator);
  return {{}, std::make_exception_ptr(RithmicException(text, std::move(codes)))};
}

}  // namespace

std::optional<RequestOutcome> ApplyResponse(RequestProgress& progress,
                                            const RithmicMessage& message, int template_id) {
  std::vector<std::string> codes = RithmicFields::ResponseCodes(*message);
  // Tested before the codes, so a Reject fails the request even without codes or with "0" first.
  if (template_id == kReject) {
    return Failure("Rithmic rechazo la peticion: ", std::move(codes), ", ");
  }
  if (codes.empty()) {
    if (template_id == progress.ExpectedTemplate) progress.Responses.push_back(message);
    return std::nullopt;
  }
  if (codes.front() == "0") {
    if (template_id == progress.ExpectedTemplate &&
        RithmicTemplates::DataFinal().contains(template_id)) {
      progress.Responses.push_back(message);
    }
    // This empties progress, so no further message may be applied to it.
    return RequestOutcome{std::move(progress.Responses), nullptr};
  }
  // Whatever was collected earlier is dropped here.
  if (codes.front() == "7") return RequestOutcome{};
  return Failure("Rithmic devolvio un error: ", std::move(codes), " | ");
}

}  // namespace vc::rithmic
