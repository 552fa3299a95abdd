/*
 * Turns a tick server into a batch source for the backfill. The function returned by For builds
 * the URL, sends the request, reads the body under a size limit, parses it into rows and lets
 * ToTicks keep the usable ones; failures on the way leave it as exceptions. All sources share one
 * HTTP client, created on first use under a mutex and released when the Qt application ends.
 */
#include "VelmorinCharts.App/feeds/TickServerClient.h"

#include <QCoreApplication>
#include <QUrl>
#include <cmath>
#include <mutex>

#include "core/settings/PreferencesStore.h"
#include "core/util/AppLog.h"
#include "core/util/DataFolder.h"
#include "core/util/NumberFormat.h"

namespace vc::app {

namespace {

std::mutex shared_mutex;
std::shared_ptr<core::HttpClient> shared_client;

// Drops only this reference. A source made by For holds its own, so the client lives on until the
// last such source is gone.
void ReleaseSharedClient() {
  std::lock_guard lock(shared_mutex);
  shared_client.reset();
}

std::string ReadBody(core::HttpResponse& response) {
  // A declared length over the limit is refused before any of the body is read.
  if (response.ContentLength() &&
      *response.ContentLength() > int64_t{TickServerClient::MaxBodyBytes}) {
    throw core::HttpRequestError("La respuesta del servidor de ticks pasa de 16 MiB");
  }
  std::string body;
  char buffer[65536];
  while (const size_t count = response.Read(buffer, sizeof buffer)) {
    // Checked again while reading, since the length may be missing. The test comes before the
    // append, so body never grows past the limit; exactly 16,777,216 bytes still pass.
    if (body.size() + count > TickServerClient::MaxBodyBytes) {
      throw core::HttpRequestError("La respuesta del servidor de ticks pasa de 16 MiB");
    }
    body.append(buffer, count);
  }
  return body;
}

}  // namespace

std::shared_ptr<core::HttpClient> TickServerClient::SharedClient() {
  std::lock_guard lock(shared_mutex);
  if (!shared_client) {
    shared_client = std::make_shared<core::HttpClient>();
    // The worker thread must end while Qt is still there, not among the static destructors.
    if (QCoreApplication::instance()) qAddPostRoutine(ReleaseSharedClient);
  }
  return shared_client;
}

std::optional<std::string> TickServerClient::ConfiguredAddress() {
  std::string address;
  try {
    const std::string path = core::DataFile(std::string(core::PreferencesStore::FileName));
    address = core::PreferencesStore(path).Load().TickServer;
  } catch (...) {
    core::AppLog::Warning("No se pudo leer la dirección del servidor de ticks",
                          std::current_exception());
    return std::nullopt;
  }
  while (!address.empty() && address.back() == '/') address.pop_back();
  // Also reached by an address made only of slashes, which the loop above has emptied.
  if (address.empty()) return std::nullopt;
  return address;
}

std::string TickServerClient::RequestUrl(const std::string& address, const std::string& symbol,
                                         double from) {
  // Without the encoding, a symbol containing "&" or "=" would change the query: "A&B" is sent as
  // "A%26B".
  const QByteArray encoded = QUrl::toPercentEncoding(QString::fromStdString(symbol));
  return address + "/v1/ticks?symbol=" + encoded.toStdString() +
         "&from=" + core::NumberFormat::General(from) + "&limit=" + std::to_string(Limit);
}

TickServerClient::Answer TickServerClient::ToTicks(const TickRows& rows, double from) {
  Answer answer;
  answer.Ticks.reserve(rows.size());
  // The server is asked from a time but judged by its whole second: with from at 1000.7, a trade
  // at 1000.2 is accepted and one at 999.9 refused.
  const double first_second = std::floor(from);
  for (const std::optional<TickRow>& row : rows) {
    // Incomplete rows are passed over without being counted in Refused.
    if (!row || row->size() < 3) continue;
    const TickRow& r = *row;
    if (!r[0] || !r[1] || !r[2]) continue;
    const double time = *r[0];
    // Compared with the last accepted trade, and equal times pass: of 10, 12, 11 and 12 only the
    // 11 is refused.
    const bool in_order = answer.Ticks.empty() || time >= answer.Ticks.back().Timestamp;
    // Written as "not above 0", so a NaN price or size would be refused as well.
    if (time < first_second || !in_order || !(*r[1] > 0) || !(*r[2] > 0)) {
      ++answer.Refused;
      continue;
    }
    core::Tick tick{.Timestamp = time, .Price = *r[1], .Size = *r[2]};
    if (r.size() >= 4) tick.Bid = r[3];
    if (r.size() >= 5) tick.Ask = r[4];
    answer.Ticks.push_back(tick);
  }
  return answer;
}

core::TickBatchSource TickServerClient::For(std::string address, std::string symbol,
                                            TickServerTimeouts timeouts) {
  // The client is fetched when the source is made, not at each request, and the captured pointer
  // keeps it alive.
  return [client = SharedClient(), address = std::move(address), symbol = std::move(symbol),
          timeouts](double from, std::stop_token stop) {
    const core::HttpRequestOptions options{
        .Timeout = timeouts.Request, .ConnectTimeout = timeouts.Connect, .SecureOnly = true};
    const std::unique_ptr<core::HttpResponse> response =
        client->Get(RequestUrl(address, symbol, from), options, stop);
    if (!response->IsSuccess()) {
      throw core::HttpRequestError("El servidor de ticks respondió " +
                                   std::to_string(response->Status()) + " " +
                                   response->ReasonPhrase());
    }
    // The row limit given to the parser is the one sent in the URL.
    Answer answer = ToTicks(TickJson::ReadRows(ReadBody(*response), Limit), from);
    if (answer.Refused > 0) {
      core::AppLog::Warning("Servidor de ticks " + address + ": " + std::to_string(answer.Refused) +
                            " filas descartadas (antes del segundo pedido, fuera de orden o con "
                            "precio o tamaño no positivo)");
    }
    // A member of a local is not moved on return by itself; without the move the trades would be
    // copied.
    return std::move(answer.Ticks);
  };
}

}  // namespace vc::app
