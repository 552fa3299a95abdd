/*
 * Carries incoming TWS messages from the socket thread to the thread that calls processMsgs.
 * ReadLoop cuts the byte stream into length-prefixed frames and queues them under queue_mutex_,
 * then issues the signal. processMsgs takes items out one by one, and Handle turns each into a
 * decoder or client call. Failures and the end of the stream travel through the same queue, so
 * they keep their place behind earlier messages.
 */
#include "ibkr/twsapi/EReader.h"

#include <exception>

#include "core/util/AppLog.h"
#include "ibkr/twsapi/SocketIo.h"
#include "ibkr/twsapi/WireFormat.h"

namespace vc::ibkr {

EReader::EReader(EClientSocket* client, EReaderMonitorSignal* signal)
    : client_(client), signal_(signal), decoder_(client->ServerVersion(), client->wrapper_) {
  client_->AttachReader();
}

EReader::~EReader() {
  if (thread_.joinable()) {
    // Disconnecting comes before the join because the thread may be blocked in a read, and the
    // join would then wait on it.
    client_->eDisconnect();
    thread_.join();
  }
  client_->DetachReader();
}

void EReader::Start() {
  // A thread that has finished stays joinable until it is joined, so a second Start does nothing
  // even after the stream has ended.
  if (thread_.joinable()) return;
  thread_ = std::thread(&EReader::ReadLoop, this, client_->Socket(), client_->TakePendingInput());
}

void EReader::Push(ItemKind kind, std::string text) {
  std::lock_guard lock(queue_mutex_);
  queue_.push_back(Item{kind, std::move(text)});
}

void EReader::ReadLoop(int fd, std::string input) {
  vc::core::AppLog::SetCurrentThreadName("TWS socket");
  try {
    std::string chunk(64 * 1024, '\0');
    while (true) {
      size_t offset = 0;
      bool queued = false;
      while (input.size() - offset >= 4) {
        uint32_t length = ReadLengthPrefix(input.data() + offset);
        if (length == 0 || length > kMaxFrameLength) {
          Push(ItemKind::Failure, "Longitud de mensaje de TWS no válida: " +
                                      std::to_string(length) + "; se cierra la conexión");
          Push(ItemKind::Closed, {});
          SocketIo::Shutdown(fd);
          signal_->issueSignal();
          return;
        }
        // The frame is incomplete, so its bytes stay for the next read. With 12 bytes buffered and
        // a length of 5, one frame takes 4 + 5 = 9 and 3 bytes remain.
        if (input.size() - offset - 4 < length) break;
        Push(ItemKind::Message, input.substr(offset + 4, length));
        offset += 4 + length;
        queued = true;
      }
      input.erase(0, offset);
      if (queued) signal_->issueSignal();
      client_->Reached(ClientStep::ReaderWillRead);
      long count = SocketIo::ReadSome(fd, chunk.data(), chunk.size());
      if (count <= 0) break;
      input.append(chunk.data(), static_cast<size_t>(count));
    }
  } catch (...) {
    vc::core::AppLog::Uncaught("TWS socket", std::current_exception());
  }
  Push(ItemKind::Closed, {});
  signal_->issueSignal();
}

void EReader::processMsgs() {
  while (true) {
    Item item;
    {
      std::lock_guard lock(queue_mutex_);
      if (queue_.empty()) return;
      if (queue_.front().Kind != ItemKind::Closed && !client_->IsConnected()) {
        // eDisconnect ended the connection: what was still queued is dropped.
        queue_.clear();
        return;
      }
      item = std::move(queue_.front());
      // The item leaves the queue before it is handled, so a message whose callback throws is not
      // delivered twice. The lock is released too, so the socket thread can keep queueing during
      // callbacks.
      queue_.pop_front();
    }
    try {
      Handle(item);
    } catch (...) {
      // The wake-up that brought the messages still queued was spent on this call: without a
      // new one they would wait for the next message from TWS, which may never come.
      signal_->issueSignal();
      throw;
    }
  }
}

void EReader::Handle(const Item& item) {
  switch (item.Kind) {
    case ItemKind::Closed:
      client_->OnStreamClosed();
      break;
    case ItemKind::Failure:
      client_->wrapper_->error(std::make_exception_ptr(TwsProtocolError(item.Text)));
      break;
    case ItemKind::Message:
      try {
        decoder_.ProcessMessage(item.Text);
      } catch (const TwsProtocolError&) {
        client_->wrapper_->error(std::current_exception());
      }
      break;
  }
}

}  // namespace vc::ibkr
