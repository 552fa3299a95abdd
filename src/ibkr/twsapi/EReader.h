#pragma once

#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "ibkr/twsapi/EClientSocket.h"
#include "ibkr/twsapi/EDecoder.h"
#include "ibkr/twsapi/EReaderMonitorSignal.h"

namespace vc::ibkr {

// Reads the socket of a connected client on a thread of its own, queues every whole message
// and issues the signal. processMsgs decodes the queued messages and calls the wrapper on the
// caller's thread; the end of the stream becomes connectionClosed after the messages before it.
// Create it after a successful eConnect and destroy it before its client. The client refuses
// another eConnect, and keeps the connection's descriptor open, until it is destroyed.
class EReader {
 public:
  EReader(EClientSocket* client, EReaderMonitorSignal* signal);
  // Disconnects the client when still connected, waits for the reading thread and lets the
  // client close the descriptor.
  ~EReader();
  EReader(const EReader&) = delete;
  EReader& operator=(const EReader&) = delete;

  void Start();
  // Handles every queued message. A message that cannot be decoded is reported through the
  // exception form of error and the next one is handled; an exception thrown by the wrapper
  // leaves the messages after it queued for the next call and the signal issued again.
  void processMsgs();

 private:
  enum class ItemKind { Message, Failure, Closed };
  struct Item {
    ItemKind Kind = ItemKind::Message;
    std::string Text;
  };

  void ReadLoop(int fd, std::string input);
  void Handle(const Item& item);
  void Push(ItemKind kind, std::string text);

  EClientSocket* client_;
  EReaderMonitorSignal* signal_;
  EDecoder decoder_;
  std::mutex queue_mutex_;
  std::deque<Item> queue_;
  std::thread thread_;  // last: joined before the queue it fills is destroyed
};

}  // namespace vc::ibkr
