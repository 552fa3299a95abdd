/*
 * Finds an instrument's front-month contract with a single request to a plant. The answers are
 * scanned in a continuation, so the caller gets a future at once and no thread waits.
 */
#include "rithmic/marketdata/RithmicContracts.h"

#include "rithmic/plant/RithmicPlant.h"
#include "rithmic/proto/request_front_month_contract.pb.h"
#include "rithmic/proto/response_front_month_contract.pb.h"

namespace vc::rithmic {

namespace {

constexpr int kRequestFrontMonthContract = 113;
constexpr int kResponseFrontMonthContract = 114;

}  // namespace

QFuture<std::optional<std::string>> RithmicContracts::FrontMonthAsync(
    RithmicPlant& plant, const core::Instrument& instrument, std::stop_token cancellation) {
  rti::RequestFrontMonthContract request;
  request.set_template_id(kRequestFrontMonthContract);
  request.set_symbol(instrument.Symbol);
  request.set_exchange(instrument.Exchange);
  // One answer is enough; later changes of the front month are not asked for.
  request.set_need_updates(false);
  return plant.RequestAsync(request, kResponseFrontMonthContract, std::move(cancellation))
      .then([](const RithmicMessages& answers) -> std::optional<std::string> {
        // Messages of another type and contracts with an empty symbol are passed over, so an
        // unusable first answer does not hide a good later one.
        for (const RithmicMessage& answer : answers) {
          const auto* contract = dynamic_cast<const rti::ResponseFrontMonthContract*>(answer.get());
          if (contract != nullptr && !contract->trading_symbol().empty()) {
            return contract->trading_symbol();
          }
        }
        return std::nullopt;
      });
}

}  // namespace vc::rithmic
