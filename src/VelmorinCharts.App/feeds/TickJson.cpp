#include "VelmorinCharts.App/feeds/TickJson.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

#include "core/util/Json.h"

namespace vc::app {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::optional<double> ReadElement(const core::Json& value) {
  if (value.is_null()) return std::nullopt;
  if (value.is_number()) return core::TryDouble(value);
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (!TickJson::IsNumberText(text)) {
      throw core::JsonError("Respuesta del servidor de ticks no válida: \"" + text.substr(0, 40) +
                            "\" no es un número");
    }
    double number = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number)) {
      return std::nullopt;  // beyond the range of a double
    }
    return number;
  }
  throw core::JsonError(
      "Respuesta del servidor de ticks no válida: se esperaba un número o null en cada fila");
}

}  // namespace

bool TickJson::IsNumberText(std::string_view text) {
  size_t i = 0;
  const size_t n = text.size();
  if (i < n && text[i] == '-') ++i;
  if (i >= n || !IsDigit(text[i])) return false;
  if (text[i] == '0') {
    ++i;
  } else {
    while (i < n && IsDigit(text[i])) ++i;
  }
  if (i < n && text[i] == '.') {
    ++i;
    if (i >= n || !IsDigit(text[i])) return false;
    while (i < n && IsDigit(text[i])) ++i;
  }
  if (i < n && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    if (i >= n || !IsDigit(text[i])) return false;
    while (i < n && IsDigit(text[i])) ++i;
  }
  return i == n;
}

TickRows TickJson::ReadRows(std::string_view body) {
  const core::Json root = core::ParseJson(body, core::JsonOverflow::AsNull);
  TickRows rows;
  if (root.is_null()) return rows;
  if (!root.is_array()) {
    throw core::JsonError("Respuesta del servidor de ticks no válida: se esperaba una lista");
  }
  rows.reserve(root.size());
  for (const core::Json& row : root) {
    if (row.is_null()) {
      rows.emplace_back();
      continue;
    }
    if (!row.is_array()) {
      throw core::JsonError(
          "Respuesta del servidor de ticks no válida: cada fila debe ser una lista o null");
    }
    TickRow elements;
    elements.reserve(row.size());
    for (const core::Json& element : row) elements.push_back(ReadElement(element));
    rows.emplace_back(std::move(elements));
  }
  return rows;
}

}  // namespace vc::app
