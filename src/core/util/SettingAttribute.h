#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vc::core {

// A short list of texts fixed when the program is built: the choices of a text setting, or their
// captions. Empty when the setting has none.
class ChoiceList {
 public:
  static constexpr size_t kCapacity = 6;

  constexpr ChoiceList() = default;
  // More than kCapacity items fail to compile in a constant table.
  constexpr ChoiceList(std::initializer_list<std::string_view> items) {
    if (items.size() > kCapacity) throw std::length_error("ChoiceList: too many items");
    for (std::string_view item : items) items_[size_++] = item;
  }

  constexpr size_t size() const { return size_; }
  constexpr bool empty() const { return size_ == 0; }
  constexpr std::string_view operator[](size_t index) const { return items_[index]; }
  constexpr const std::string_view* begin() const { return items_.data(); }
  constexpr const std::string_view* end() const { return items_.data() + size_; }

  constexpr bool operator==(const ChoiceList& other) const {
    if (size_ != other.size_) return false;
    for (size_t i = 0; i < size_; ++i) {
      if (items_[i] != other.items_[i]) return false;
    }
    return true;
  }

 private:
  std::array<std::string_view, kCapacity> items_{};
  size_t size_ = 0;
};

// How a settings editor shows one property of a settings record: its Spanish caption, the
// section it belongs to, the bounds and step of a number, the choices of a text, the editor of
// a colour or a time, and a hover text. Written in a record's field table:
//   {.Label = "Periodo", .Group = "Cálculo", .Minimum = 2, .Maximum = 200}
struct SettingAttribute {
  static constexpr std::string_view kColorKind = "color";  // "#" and eight hex digits, ARGB
  static constexpr std::string_view kTimeKind = "time";    // a time of day "HH:mm"

  std::string_view Label;
  std::string_view Group = "General";
  double Minimum = -std::numeric_limits<double>::infinity();  // infinite: unbounded
  double Maximum = std::numeric_limits<double>::infinity();
  double Step = 1;
  ChoiceList Choices;       // the values a text may take, in display order; empty: any text
  ChoiceList ChoiceLabels;  // the caption of each choice, same order
  std::optional<std::string_view> Kind;     // kColorKind or kTimeKind for a text
  std::optional<std::string_view> Tooltip;  // hover text of the whole row

  // What the editor shows for the choice at `index`: its caption, or the value without one.
  constexpr std::string_view ChoiceLabel(size_t index) const {
    return index < ChoiceLabels.size() ? ChoiceLabels[index] : Choices[index];
  }

  constexpr bool operator==(const SettingAttribute& other) const = default;
};

std::string ToString(const SettingAttribute& attribute);

}  // namespace vc::core
