#pragma once

#include <QByteArray>
#include <exception>
#include <functional>
#include <memory>
#include <string>

namespace vc::rithmic {

// One connection to one gateway, for one connect attempt: a new one is made for every attempt.
// It is created, used and destroyed on one thread, whose event loop delivers its callbacks; no
// callback runs inside the call that caused it, and none runs after Dispose.
class IRithmicTransport {
 public:
  struct Callbacks {
    // One whole WebSocket message, binary or text, reassembled from its fragments.
    std::function<void(const QByteArray&)> Received;
    // The open connection has ended: the peer closed it, it failed or it was closed here.
    std::function<void()> Ended;
  };

  virtual ~IRithmicTransport() = default;

  // Opens the WebSocket; done gets null once the handshake has finished, else the failure.
  virtual void ConnectAsync(const std::string& url, Callbacks callbacks,
                            std::function<void(std::exception_ptr)> done) = 0;
  // Queues one frame as one binary message. Throws WebSocketError when it cannot.
  virtual void Send(const QByteArray& frame) = 0;
  // A normal close when the connection is open; done runs once the socket has closed (soon,
  // when there was nothing to close).
  virtual void CloseAsync(std::function<void()> done) = 0;
  // Drops the connection at once, abandoning whatever is pending.
  virtual void Dispose() = 0;
};

class IRithmicTransportFactory {
 public:
  virtual ~IRithmicTransportFactory() = default;
  // A new, unconnected transport; called on the thread that will use it.
  virtual std::unique_ptr<IRithmicTransport> Create() = 0;
};

}  // namespace vc::rithmic
