/*
 * Recognises the measurement switch on a command line and turns the three arguments after it into
 * a checked request, refusing bad numbers with a Spanish message.
 */
#include "app/MeasurementSwitch.h"

#include <QLocale>
#include <QString>
#include <algorithm>
#include <cmath>

#include "app/DiagnosticRequests.h"

namespace vc::app {

bool MeasurementRequested(const std::vector<std::string>& arguments) {
  const auto found = std::find(arguments.begin(), arguments.end(), "--measure");
  // The distance counts the switch itself, so three arguments after it give 4.
  return found != arguments.end() && arguments.end() - found > 3;
}

MeasurementRequest MeasurementRequestFrom(const std::vector<std::string>& arguments) {
  const auto found = std::find(arguments.begin(), arguments.end(), "--measure");
  // Nothing is checked here: without the switch and its three arguments these reads would run past
  // the vector.
  const std::string& windows_text = found[1];
  const std::string& seconds_text = found[2];
  const std::optional<int32_t> windows = ParseWholeNumber(windows_text);
  if (!windows || *windows < 1) {
    throw DiagnosticArgumentError(
        "--measure: se esperaba un número entero de ventanas de al menos 1 y se recibió «" +
        windows_text + "»");
  }
  bool read = false;
  const double seconds = QLocale().toDouble(QString::fromStdString(seconds_text).trimmed(), &read);
  // NaN <= 0 is false, so the sign test alone would let NaN through.
  if (!read || !std::isfinite(seconds) || seconds <= 0) {
    throw DiagnosticArgumentError(
        "--measure: se esperaba un número positivo de segundos y se recibió «" + seconds_text +
        "»");
  }
  return {.Windows = *windows, .Seconds = seconds, .ReportFile = found[3]};
}

}  // namespace vc::app
