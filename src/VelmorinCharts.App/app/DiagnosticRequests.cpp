/*
 * Turns the arguments of a diagnostic switch into a typed request. Required positions go through
 * At and numbers through WholeNumberArgument; both throw DiagnosticArgumentError with the switch's
 * name in the message. Optional positions are read only when present, and otherwise the request
 * keeps its default.
 */
#include "app/DiagnosticRequests.h"

#include <QLocale>
#include <QString>

namespace vc::app {
namespace {

int WholeNumberArgument(std::string_view mode, std::string_view what, const std::string& text) {
  if (const auto value = ParseWholeNumber(text)) return *value;
  throw DiagnosticArgumentError(std::string(mode) + ": se esperaba un número entero para " +
                                std::string(what) + " y se recibió «" + text + "»");
}

// Positions the caller has checked: FindDiagnostic hands over the required ones.
const std::string& At(const std::vector<std::string>& arguments, size_t index,
                      std::string_view mode) {
  if (index >= arguments.size()) {
    throw DiagnosticArgumentError(std::string(mode) + ": faltan argumentos");
  }
  return arguments[index];
}

}  // namespace

// Reads the text by the default locale, ignoring blanks around it. Empty text, decimals and values
// beyond the range of int give no value.
std::optional<int32_t> ParseWholeNumber(std::string_view text) {
  const QString trimmed =
      QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).trimmed();
  QLocale locale;
  // Grouped digits are refused rather than joined: where the point groups thousands, "1.000" is no
  // number instead of 1000.
  locale.setNumberOptions(locale.numberOptions() | QLocale::RejectGroupSeparator);
  bool ok = false;
  const int value = locale.toInt(trimmed, &ok);
  // The flag decides, not the value: toInt also returns 0 on failure, which would look like a real
  // "0".
  if (!ok) return std::nullopt;
  return value;
}

RenderPngRequest RenderPngRequestFrom(const std::vector<std::string>& arguments) {
  return {.OutputPath = At(arguments, 0, "--render-png")};
}

IbkrProbeRequest IbkrProbeRequestFrom(const std::vector<std::string>& arguments) {
  constexpr std::string_view kMode = "--ibkr-probe";
  IbkrProbeRequest request{.ReportFile = At(arguments, 0, kMode),
                           .Host = std::string(kDefaultProbeHost)};
  // The optional arguments go by position, so a port can only be given after a host.
  if (arguments.size() > 1) request.Host = arguments[1];
  if (arguments.size() > 2) request.Port = WholeNumberArgument(kMode, "el puerto", arguments[2]);
  return request;
}

IbkrBackfillProbeRequest IbkrBackfillProbeRequestFrom(const std::vector<std::string>& arguments) {
  constexpr std::string_view kMode = "--ibkr-backfill-probe";
  IbkrBackfillProbeRequest request{.ReportFile = At(arguments, 0, kMode),
                                   .Host = std::string(kDefaultProbeHost)};
  // The second argument is the minutes here, not the host, which stays at the default.
  if (arguments.size() > 1) {
    request.Minutes = WholeNumberArgument(kMode, "los minutos", arguments[1]);
  }
  return request;
}

IbkrEngineProbeRequest IbkrEngineProbeRequestFrom(const std::vector<std::string>& arguments) {
  return {.ReportFile = At(arguments, 0, "--ibkr-engine-probe"),
          .Host = std::string(kDefaultProbeHost)};
}

CrtBacktestRequest CrtBacktestRequestFrom(const std::vector<std::string>& arguments) {
  constexpr std::string_view kMode = "--crt-backtest";
  // The braces are evaluated in order, so with two arguments the first two fields are read and the
  // third At reports the missing one before any number is parsed.
  return {.Symbol = At(arguments, 0, kMode),
          .TimeframeCode = At(arguments, 1, kMode),
          .Count = WholeNumberArgument(kMode, "el número de velas", At(arguments, 2, kMode))};
}

}  // namespace vc::app
