// The files the program keeps as it is used: favourites, drawings, profile ranges and the IBKR
// connection settings.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/brokers/IbkrSettingsFile.h"
#include "app/crashsafety/stores/JsonFileCase.h"
#include "core/drawings/DrawingStore.h"
#include "core/indicators/RangeProfile.h"
#include "core/market/FavoritesStore.h"

namespace vc::test::crash {
namespace {

namespace fs = std::filesystem;

std::string In(const std::string& folder, std::string_view name) {
  return (fs::path(folder) / name).string();
}

// The value as one of the 120 orders of the five default watch-list symbols.
class FavoritesCase : public JsonFileCase {
  static std::vector<std::string> Order(int64_t value) {
    std::vector<std::string> symbols = core::FavoritesStore::DefaultSymbols();
    std::sort(symbols.begin(), symbols.end());
    for (int64_t step = 0; step < value; ++step) {
      std::next_permutation(symbols.begin(), symbols.end());
    }
    return symbols;
  }
  std::string FilePath(const std::string& folder) const override {
    return In(folder, core::FavoritesStore::FileName);
  }
  ValueWriter OpenWriter(const std::string& folder) const override {
    return [store = core::FavoritesStore(FilePath(folder)), this](int64_t value) {
      if (!store.SetOrder(Order(value % Modulus()))) {
        throw std::runtime_error("the watch list refused a new order of its own symbols");
      }
    };
  }
  std::optional<int64_t> Read(const std::string& folder) const override {
    std::vector<std::string> read;
    for (const core::InstrumentPtr& instrument : core::FavoritesStore(FilePath(folder)).Load()) {
      read.push_back(instrument->Symbol);
    }
    for (int64_t value = 0; value < Modulus(); ++value) {
      if (Order(value) == read) return value;
    }
    return std::nullopt;
  }
  int64_t Modulus() const override { return 120; }
};

// Forty horizontal lines on ES, the first one at the value as its price; the file is rewritten
// from what it holds, as the chart saves it.
class DrawingsCase : public JsonFileCase {
  std::string FilePath(const std::string& folder) const override {
    return In(folder, core::DrawingStore::FileName);
  }
  ValueWriter OpenWriter(const std::string& folder) const override {
    return [path = FilePath(folder)](int64_t value) {
      std::vector<core::DrawingPtr> lines;
      for (int line = 0; line < 40; ++line) {
        core::Drawing drawing;
        drawing.Kind = core::DrawingKind::HorizontalLine;
        const double price = line == 0 ? static_cast<double>(value) : 4000 + line;
        drawing.Points = core::MakePointList({{1'700'000'000.0 + line * 60, price}});
        drawing.Text = "línea " + std::to_string(line);
        lines.push_back(std::make_shared<const core::Drawing>(std::move(drawing)));
      }
      core::DrawingsBySymbol all = core::DrawingStore::LoadToRewrite(path);
      all.Set("ES", std::move(lines));
      core::DrawingStore::Save(path, all);
    };
  }
  std::optional<int64_t> Read(const std::string& folder) const override {
    const core::DrawingsBySymbol all = core::DrawingStore::Load(FilePath(folder));
    const std::vector<core::DrawingPtr>* lines = all.Find("ES");
    if (!lines || lines->empty() || (*lines)[0]->Points->empty()) return std::nullopt;
    return static_cast<int64_t>((*lines)[0]->Points->front().Price);
  }
};

// One range on ES starting the value's minutes after a fixed moment.
class ProfileRangesCase : public JsonFileCase {
  static constexpr double kEpoch = 1'700'000'000;

  std::string FilePath(const std::string& folder) const override {
    return In(folder, core::RangeProfile::RangesFileName);
  }
  ValueWriter OpenWriter(const std::string& folder) const override {
    return [path = FilePath(folder)](int64_t value) {
      const double start = kEpoch + 60.0 * static_cast<double>(value);
      core::ProfileRangesBySymbol all = core::RangeProfile::LoadToRewrite(path);
      all.Set("ES", {core::ProfileRange{.StartTime = start, .EndTime = start + 600}});
      core::RangeProfile::Save(path, all);
    };
  }
  std::optional<int64_t> Read(const std::string& folder) const override {
    const core::ProfileRangesBySymbol all = core::RangeProfile::Load(FilePath(folder));
    const std::vector<core::ProfileRange>* ranges = all.Find("ES");
    if (!ranges || ranges->empty()) return std::nullopt;
    return static_cast<int64_t>((ranges->front().StartTime - kEpoch) / 60);
  }
};

// A port of 127.0.0.1 that refuses connections for as long as the object lives: bound, never
// listening, so no other program takes it meanwhile.
class RefusingPort {
 public:
  RefusingPort() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
      throw std::runtime_error("no port to refuse connections on");
    }
    port_ = ntohs(address.sin_port);
  }
  ~RefusingPort() { ::close(fd_); }
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  int Port() const { return port_; }

 private:
  int fd_;
  int port_ = 0;
};

// The connection settings the IBKR facade saves on every connect, the value in the client id; the
// connects go to a port that refuses them, so each fails at once.
class IbkrConnectionCase : public JsonFileCase {
  static constexpr int32_t kFirstClientId = 1000;  // clear of 17, which the reader replaces

  std::string FilePath(const std::string& folder) const override {
    return In(folder, app::IbkrSettingsFile::FileName);
  }
  ValueWriter OpenWriter(const std::string& folder) const override {
    auto port = std::make_shared<RefusingPort>();
    auto connection = std::make_shared<app::IbkrConnection>(FilePath(folder));
    return [port, connection](int64_t value) {
      ibkr::TwsConnectionSettings settings = connection->Settings();
      settings.Host = "127.0.0.1";
      settings.Port = port->Port();
      settings.ClientId = static_cast<int32_t>(kFirstClientId + value);
      QFuture<std::optional<std::string>> attempt = connection->ConnectAsync(settings);
      attempt.waitForFinished();
      static_cast<void>(attempt.result());  // a failed save fails the attempt: thrown here
    };
  }
  std::optional<int64_t> Read(const std::string& folder) const override {
    return app::IbkrConnection::LoadSettings(FilePath(folder)).ClientId - kFirstClientId;
  }
};

const FavoritesCase kFavorites;
const DrawingsCase kDrawings;
const ProfileRangesCase kProfileRanges;
const IbkrConnectionCase kIbkrConnection;

}  // namespace

std::vector<NamedCase> StateFileCases() {
  return {{"favorites", &kFavorites},
          {"drawings", &kDrawings},
          {"profile_ranges", &kProfileRanges},
          {"ibkr_connection", &kIbkrConnection}};
}

}  // namespace vc::test::crash
