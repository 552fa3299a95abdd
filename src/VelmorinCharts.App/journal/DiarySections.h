#pragma once

#include <QString>
#include <QWidget>
#include <vector>

#include "VelmorinCharts.App/journal/DiaryBarChart.h"
#include "core/journal/JournalRecords.h"

// The pieces of the diary's content column, built anew on every refresh. Amounts are gross
// dollars and follow the amount-privacy switch as it is when they are built.
namespace vc::app::DiarySections {

// A bordered card with the title in its header row, an optional control at the header's right
// end and the content below.
QWidget* Section(const QString& title, QWidget* content, const QString& name,
                 QWidget* header_control = nullptr);
// The wrapping row of the eight summary figures ("SummaryCard" panels of a caption and a value).
QWidget* SummaryCards(const core::JournalSummary& summary);
// Two columns of caption and value rows ("StatsLeft", "StatsRight").
QWidget* AdvancedStatistics(const core::JournalSummary& summary);
// One row per symbol with trades, win rate, result, a proportional bar and share of the trades;
// the empty text without buckets.
QWidget* InstrumentTable(const std::vector<core::BucketResult>& buckets);

// One bar per day: "dd/MM" under it, the day's result, and a tip with the date, result and count.
std::vector<ChartBar> DailyBars(const std::vector<core::DayResult>& days);
// One bar per bucket; a bucket without trades has no tip (and so no bar).
std::vector<ChartBar> BucketBars(const std::vector<core::BucketResult>& buckets);

// "+$1,250.00" or the mask.
QString Signed(double amount);
// "$1,250.00" (negative: "-$…") or the mask.
QString Plain(double amount);

}  // namespace vc::app::DiarySections
