/*
 * Turns numbers into display text, by table lookup for small whole numbers and by formatting for
 * the rest. TableIndex makes that choice for both public methods, which differ in the sign they
 * show and in their fallback format.
 */
#include "render/NumberText.h"

#include <array>
#include <cmath>

#include "core/util/NumberFormat.h"

namespace vc::render {
namespace {

using Table = std::array<QString, NumberText::TableSize>;

Table MakeTable(QStringView prefix) {
  Table table;
  for (int i = 0; i < NumberText::TableSize; ++i) {
    table[static_cast<size_t>(i)] = prefix.toString() + QString::number(i);
  }
  return table;
}

// Built on the first call; C++ initialises a local static once even when threads race for it.
const Table& PlainTable() {
  static const Table table = MakeTable(u"");
  return table;
}

const Table& PlusTable() {
  static const Table table = MakeTable(u"+");
  return table;
}

const Table& MinusTable() {
  static const Table table = MakeTable(u"-");
  return table;
}

// The table index of a whole number 0 … 9999, or -1.
int TableIndex(double magnitude) {
  // Written as a negated range test so that NaN, which fails every comparison, is turned away
  // before the cast.
  if (!(magnitude >= 0 && magnitude < NumberText::TableSize)) return -1;
  if (magnitude != std::floor(magnitude)) return -1;
  return static_cast<int>(magnitude);
}

}  // namespace

QString NumberText::Plain(double value) {
  const int index = TableIndex(value);
  if (index >= 0) return PlainTable()[static_cast<size_t>(index)];
  return QString::fromStdString(core::NumberFormat::General(value));
}

QString NumberText::Signed(double value) {
  // The magnitude picks the entry and the sign picks the table: -7 reads entry 7 of MinusTable,
  // while -7.5 goes to the formatter.
  const int index = TableIndex(std::fabs(value));
  if (index >= 0) {
    // -0 is not below 0: "+0".
    return (value < 0 ? MinusTable() : PlusTable())[static_cast<size_t>(index)];
  }
  return QString::fromStdString(core::NumberFormat::Custom(value, "+0.##;-0.##;+0"));
}

}  // namespace vc::render
