#pragma once

#include <google/protobuf/message.h>

#include <map>
#include <memory>
#include <set>
#include <string_view>

namespace vc::rithmic {

// The rti message type that each template id names. Built once on first use and read-only
// afterwards, so any thread may use it.
class RithmicTemplates {
 public:
  RithmicTemplates() = delete;

  // Every registered id with the default instance of its message type, ascending by id.
  static const std::map<int, const google::protobuf::Message*>& Table();

  // The default instance of the type registered under the id; null when none is.
  static const google::protobuf::Message* Find(int template_id);

  // The answers whose closing message (the one with rp_code) also carries data, so a request
  // keeps it among its results. 15 and 331 have no type here and never arrive; they stay listed.
  static const std::set<int>& DataFinal();

  // Reads the body as rti.Base for its template id (0 when absent), then reads the whole body
  // again as the type registered under that id. Returns false, with no message, for an id that
  // has no type. Throws MessageParseError when the body is not valid protobuf.
  static bool TryParse(std::string_view body, int& template_id,
                       std::shared_ptr<const google::protobuf::Message>& message);
};

}  // namespace vc::rithmic
