#pragma once

#include <future>
#include <utility>

#include "support/LocalHttpServer.h"

namespace vc::test {

// A route of LocalHttpServer that answers only once the test lets it go: `release` is set, or the
// promise behind it is dropped. What the test reads before that cannot have moved on. The server
// joins the connection's thread when it goes, so the release must come first: a promise local to
// the test body does, even when an assertion ends the test early.
//
//   std::promise<void> release;
//   server.Answer("/latest.json", HeldAnswer({.Status = 404}, release.get_future().share()));
//   ... read the state of the request in flight ...
//   release.set_value();
inline LocalHttpServer::Handler HeldAnswer(HttpAnswer answer, std::shared_future<void> release) {
  return [answer = std::move(answer), release = std::move(release)](const HttpRequestRecord&) {
    release.wait();
    return answer;
  };
}

}  // namespace vc::test
