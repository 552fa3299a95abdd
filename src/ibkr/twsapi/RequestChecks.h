#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ibkr/twsapi/Contract.h"
#include "ibkr/twsapi/ServerVersions.h"
#include "ibkr/twsapi/TwsApiBasics.h"

namespace vc::ibkr {

// A request the client will not send, with the code it is reported under through
// EWrapper::error. Nothing of the request reaches the socket, so the connection stays usable.
class TwsRequestRefused : public std::runtime_error {
 public:
  TwsRequestRefused(int code, const std::string& text) : std::runtime_error(text), code_(code) {}
  int Code() const { return code_; }

 private:
  int code_;
};

// One text field of a request, named as the API names it.
struct NamedText {
  std::string_view Name;
  std::string_view Text;
};

// TWS reads the texts of this protocol as printable ASCII (it escapes anything else in what it
// sends back); other bytes would reach it garbled, so a request carrying them is refused with
// code 579 and a text naming the field.
void RequireAscii(std::initializer_list<NamedText> fields);
void RequireAscii(std::string_view name, const std::vector<TagValue>& options);
// The text fields of the contract block and, for a "BAG", of its legs.
void RequireAscii(const Contract& contract);

// A field set on a request that the server's version cannot carry would be dropped silently and
// change what TWS does; such a request is refused with code 503 and a text naming the field.
void RequireServerField(int server_version, ServerVersions::Gate gate, std::string_view name);

}  // namespace vc::ibkr
