#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vc::app {

// The gateway the IBKR probes talk to unless the command line names another (only
// --ibkr-probe can).
inline constexpr std::string_view kDefaultProbeHost = "127.0.0.1";
inline constexpr int kDefaultProbePort = 4001;
inline constexpr int kDefaultBackfillMinutes = 15;

// An argument of a diagnostic mode that the mode cannot use; its Spanish text is shown as is.
class DiagnosticArgumentError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A whole number as the user's locale writes it: decimal digits with an optional sign and blanks
// around, no group separators. Not a number or outside 32 bits: none.
std::optional<int32_t> ParseWholeNumber(std::string_view text);

struct RenderPngRequest {
  std::string OutputPath;
  int Width = 1400;
  int Height = 800;
  bool operator==(const RenderPngRequest&) const = default;
};

struct IbkrProbeRequest {
  std::string ReportFile;
  std::string Host;
  int Port = kDefaultProbePort;
  bool operator==(const IbkrProbeRequest&) const = default;
};

struct IbkrBackfillProbeRequest {
  std::string ReportFile;
  std::string Host;
  int Port = kDefaultProbePort;
  int Minutes = kDefaultBackfillMinutes;
  bool operator==(const IbkrBackfillProbeRequest&) const = default;
};

struct IbkrEngineProbeRequest {
  std::string ReportFile;
  std::string Host;
  int Port = kDefaultProbePort;
  bool operator==(const IbkrEngineProbeRequest&) const = default;
};

struct CrtBacktestRequest {
  std::string Symbol;
  std::string TimeframeCode;
  int Count = 0;
  bool operator==(const CrtBacktestRequest&) const = default;
};

// Each reads the arguments that followed its switch, as FindDiagnostic hands them over, fills
// in the defaults and throws DiagnosticArgumentError for a number it cannot read.
RenderPngRequest RenderPngRequestFrom(const std::vector<std::string>& arguments);
IbkrProbeRequest IbkrProbeRequestFrom(const std::vector<std::string>& arguments);
IbkrBackfillProbeRequest IbkrBackfillProbeRequestFrom(const std::vector<std::string>& arguments);
IbkrEngineProbeRequest IbkrEngineProbeRequestFrom(const std::vector<std::string>& arguments);
CrtBacktestRequest CrtBacktestRequestFrom(const std::vector<std::string>& arguments);

}  // namespace vc::app
