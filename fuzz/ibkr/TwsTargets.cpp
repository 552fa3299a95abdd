// What TWS or the IB Gateway sends over the API socket, and the broker's texts inside it.
#include <QTimeZone>

#include "FuzzTarget.h"
#include "core/trading/BrokerRejectionReason.h"
#include "ibkr/contracts/FrontMonth.h"
#include "ibkr/gateway/TwsTime.h"
#include "ibkr/twsapi/EDecoder.h"
#include "ibkr/twsapi/EWrapper.h"
#include "ibkr/twsapi/ServerVersions.h"
#include "ibkr/twsapi/WireFormat.h"

namespace vc::ibkr {
namespace {

// The first byte picks one of the accepted server versions; the rest is the stream after the
// handshake, cut into frames as the socket reader does and decoded one message at a time.
VC_FUZZ_TARGET(TwsMessages) {
  if (bytes.empty()) return;
  constexpr int versions = ServerVersions::kMaxSupported - ServerVersions::kMinSupported + 1;
  const int server_version =
      ServerVersions::kMinSupported + static_cast<unsigned char>(bytes[0]) % versions;
  DefaultEWrapper wrapper;
  const EDecoder decoder(server_version, &wrapper);
  std::string_view stream = bytes.substr(1);
  while (stream.size() >= 4) {
    const uint32_t length = ReadLengthPrefix(stream.data());
    if (length == 0 || length > kMaxFrameLength || stream.size() - 4 < length) return;
    try {
      decoder.ProcessMessage(stream.substr(4, length));
    } catch (const TwsProtocolError&) {
      // The reader reports it and goes on with the next message.
    }
    stream.remove_prefix(4 + length);
  }
}

VC_FUZZ_TARGET(TwsTexts) {
  DecodeUnicodeEscapes(bytes);
  FrontMonth::ParseExpiry(bytes);
  static const QTimeZone chicago("America/Chicago");
  TwsTime::ParseExecution(bytes, chicago);
  core::BrokerRejectionReason::Explain(201, std::string(bytes));
}

}  // namespace
}  // namespace vc::ibkr
