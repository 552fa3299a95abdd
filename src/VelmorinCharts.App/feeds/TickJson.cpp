#include "VelmorinCharts.App/feeds/TickJson.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

#include "core/util/Json.h"

namespace vc::app {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Only the elements read into ticks are kept: time, price, size, bid and ask.
constexpr size_t kKeptTickElements = 5;

[[noreturn]] void RefuseTickAnswer(const std::string& why) {
  throw core::JsonError("Respuesta del servidor de ticks no válida: " + why);
}

// The number a string element holds; none beyond the range of a double.
std::optional<double> NumberOfText(const std::string& text) {
  if (!TickJson::IsNumberText(text)) {
    RefuseTickAnswer("\"" + text.substr(0, 40) + "\" no es un número");
  }
  double number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(number)) {
    return std::nullopt;
  }
  return number;
}

// Keeps the rows of an answer as the parser reads them. Whatever is not a list of rows is
// refused where it begins, and so is the first row past the number asked for, before any of it
// is kept.
class TickRowsReader final : public core::Json::json_sax_t {
 public:
  explicit TickRowsReader(size_t max_rows) : max_rows_(max_rows) {}

  TickRows Take() { return std::move(rows_); }

  bool null() override {
    if (depth_ == 1) {
      BeginRow();
      rows_.emplace_back();
    } else if (depth_ == 2) {
      Keep(std::nullopt);
    }
    return true;  // at the top, null is an answer without rows
  }
  bool boolean(bool) override { RefuseKind(); }
  bool number_integer(number_integer_t value) override {
    return Number(static_cast<double>(value));
  }
  bool number_unsigned(number_unsigned_t value) override {
    return Number(static_cast<double>(value));
  }
  bool number_float(number_float_t value, const string_t&) override { return Number(value); }
  bool string(string_t& text) override {
    if (depth_ != 2) RefuseKind();
    Keep(NumberOfText(text));
    return true;
  }
  bool binary(binary_t&) override { RefuseKind(); }
  // Objects are refused where they begin, so their keys and ends are never read.
  bool start_object(size_t) override { RefuseKind(); }
  bool key(string_t&) override { RefuseKind(); }
  bool end_object() override { RefuseKind(); }
  bool start_array(size_t) override {
    if (depth_ == 2) RefuseKind();
    if (depth_ == 1) {
      BeginRow();
      rows_.emplace_back(TickRow{});
    }
    ++depth_;
    return true;
  }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool parse_error(size_t, const std::string&, const nlohmann::detail::exception& error) override {
    throw core::JsonError(std::string("JSON no válido: ") + error.what());
  }

 private:
  [[noreturn]] void RefuseKind() const {
    if (depth_ == 0) RefuseTickAnswer("se esperaba una lista");
    if (depth_ == 1) RefuseTickAnswer("cada fila debe ser una lista o null");
    RefuseTickAnswer("se esperaba un número o null en cada fila");
  }
  bool Number(double value) {
    if (depth_ != 2) RefuseKind();
    Keep(value);
    return true;
  }
  void BeginRow() const {
    if (rows_.size() == max_rows_) RefuseTickAnswer("más filas de las pedidas");
  }
  void Keep(std::optional<double> value) {
    TickRow& row = *rows_.back();
    if (row.size() < kKeptTickElements) row.push_back(value);
  }

  const size_t max_rows_;
  int depth_ = 0;  // 1 inside the list of rows, 2 inside a row
  TickRows rows_;
};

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

TickRows TickJson::ReadRows(std::string_view body, size_t max_rows) {
  TickRowsReader reader(max_rows);
  core::ReadJsonEvents(body, reader, core::JsonOverflow::AsNull);
  return reader.Take();
}

}  // namespace vc::app
