/*
 * Writes a ReplaySettings value as text by adding its members one after another, in declaration
 * order, to a RecordText. The list is kept by hand: a member added to the struct joins its
 * defaulted equality at once, but is missing from this text until it gets a line here.
 */
#include "core/replay/ReplaySettings.h"

#include <QDate>
#include <QLocale>

#include "core/util/RecordText.h"

namespace vc::core {
namespace {

// QDate takes plain ints, while month and day convert only explicitly and to unsigned, hence the
// double casts.
std::string ShortDate(CalendarDate date) {
  const QDate day(static_cast<int>(date.year()), static_cast<int>(unsigned(date.month())),
                  static_cast<int>(unsigned(date.day())));
  return QLocale().toString(day, QLocale::ShortFormat).toStdString();
}

}  // namespace

std::string ToString(const ReplaySettings& settings) {
  return RecordText("ReplaySettings")
      .Field("TickFolder", settings.TickFolder)
      .Field("Instrument", settings.Instrument)
      .Raw("From", ShortDate(settings.From))
      .Raw("To", ShortDate(settings.To))
      .LocalField("TimeframeSeconds", settings.TimeframeSeconds)
      .Raw("Strategy", ToString(settings.Strategy))
      .Raw("Ob", ToString(settings.Ob))
      .LocalField("TickSize", settings.TickSize)
      .LocalField("PointValue", settings.PointValue)
      .LocalField("StartingCapital", settings.StartingCapital)
      .LocalField("CommissionPerSideUsd", settings.CommissionPerSideUsd)
      .LocalField("EntryThroughTicks", settings.EntryThroughTicks)
      .LocalField("TargetThroughTicks", settings.TargetThroughTicks)
      .LocalField("StopSlippageTicks", settings.StopSlippageTicks)
      .Str();
}

}  // namespace vc::core
