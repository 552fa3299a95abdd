#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QNetworkAccessManager;
class QObject;
class QThread;

// Blocking HTTP GET for code that runs on pool threads (update checks, downloads). One worker
// thread owns the QNetworkAccessManager and every reply; a caller's thread only waits for what
// the worker hands over, so one client serves any number of threads at once. Bodies stream
// through a small buffer: the worker stops reading from the network while the reader lags, so
// memory stays bounded whatever the size of the body.
namespace vc::core {

// The request failed: no connection, a broken or refused transfer, a refused address.
class HttpRequestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The request did not end within its time limit.
class HttpTimeoutError : public HttpRequestError {
 public:
  HttpTimeoutError() : HttpRequestError("El servidor no respondió a tiempo") {}
};

// True for an https address, and for an http address of this machine (localhost, 127.0.0.0/8,
// ::1).
bool IsSecureOrLoopback(std::string_view url);

struct HttpRequestOptions {
  // Limit on the whole exchange, headers and body; none waits as long as the transfer goes on.
  std::optional<std::chrono::milliseconds> Timeout;
  // Limit on reaching the server (connection and TLS) until the request is sent; none leaves
  // only the limit above.
  std::optional<std::chrono::milliseconds> ConnectTimeout;
  // Only addresses that pass IsSecureOrLoopback, for the request and every redirect. Without it
  // redirects are followed unless they go from https to http.
  bool SecureOnly = false;
  // Sent with the request (a name given here replaces Qt's own header of that name).
  std::vector<std::pair<std::string, std::string>> Headers;
};

struct HttpExchange;

// One answer, read on the caller's thread. Destroying it before the body has ended stops the
// transfer. Must be destroyed before the client that gave it.
//
// A body with a stated length that arrives shorter or longer is always an error. A chunked body
// that the server cuts short is an error only as far as Qt notices: when Qt finds the connection
// already closed while it waits for the next chunk, it ends the answer as if whole, with the bytes
// that did arrive. Callers that must know such a body is whole check it themselves (a digest, a
// parse that needs the end).
class HttpResponse {
 public:
  ~HttpResponse();
  HttpResponse(const HttpResponse&) = delete;
  HttpResponse& operator=(const HttpResponse&) = delete;

  int Status() const { return status_; }
  bool IsSuccess() const { return status_ >= 200 && status_ <= 299; }
  const std::string& ReasonPhrase() const { return reason_; }
  // None when the answer states no length (chunked or ended by closing the connection).
  std::optional<int64_t> ContentLength() const { return content_length_; }
  const std::string& ContentType() const { return content_type_; }
  // Throws HttpRequestError naming the status ("el servidor respondió 404 (Not Found)") unless
  // it is a success.
  void EnsureSuccess() const;

  // Up to `capacity` bytes of the body, waiting until some arrive; 0 once it has ended. Throws
  // HttpRequestError when the transfer broke, HttpTimeoutError past the request's limit and
  // OperationCanceledError when the request's cancellation fires.
  size_t Read(char* buffer, size_t capacity);
  // The whole body; past `max_bytes` the transfer stops with HttpRequestError.
  std::string ReadAll(size_t max_bytes = SIZE_MAX);
  // The whole body as UTF-8: decoded from the character set the answer names, UTF-8 otherwise.
  std::string ReadText(size_t max_bytes = SIZE_MAX);

 private:
  friend class HttpClient;
  HttpResponse(QObject* worker_context, std::shared_ptr<HttpExchange> exchange,
               std::optional<std::chrono::steady_clock::time_point> deadline,
               std::optional<std::chrono::steady_clock::time_point> connect_deadline,
               std::stop_token cancellation);
  void WaitForHeaders();
  template <typename Predicate>
  void Wait(std::unique_lock<std::mutex>& lock, Predicate ready);

  QObject* worker_context_;
  std::shared_ptr<HttpExchange> exchange_;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  std::optional<std::chrono::steady_clock::time_point> connect_deadline_;
  std::stop_token cancellation_;
  int status_ = 0;
  std::string reason_;
  std::optional<int64_t> content_length_;
  std::string content_type_;
};

class HttpClient {
 public:
  HttpClient();
  // Stops every transfer still running and ends the worker thread.
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Sends a GET and returns as soon as the answer's headers arrived, whatever its status.
  // Throws HttpRequestError (also for an address SecureOnly refuses), HttpTimeoutError or
  // OperationCanceledError.
  std::unique_ptr<HttpResponse> Get(const std::string& url, const HttpRequestOptions& options = {},
                                    std::stop_token cancellation = {});
  // Sends a POST with the body and its content type, as Get does. A redirect is never followed:
  // its status is the answer, so the body and the headers go to the address given and no other.
  std::unique_ptr<HttpResponse> Post(const std::string& url, std::string body,
                                     const std::string& content_type,
                                     const HttpRequestOptions& options = {},
                                     std::stop_token cancellation = {});

 private:
  struct Outgoing;
  std::unique_ptr<HttpResponse> Send(const std::string& url, std::optional<Outgoing> post,
                                     const HttpRequestOptions& options,
                                     std::stop_token cancellation);

  std::unique_ptr<QThread> thread_;
  QObject* context_;                          // lives in the worker thread
  QNetworkAccessManager* manager_ = nullptr;  // made and used in the worker thread only
};

}  // namespace vc::core
