/*
 * Replays recorded trades by moving a cursor, the loaded day and the index of its next trade,
 * along the tape. Start posts the warm-up and places the cursor; each Step then turns elapsed real
 * time into a target time for EmitUntil or, at infinite speed, spends a trade budget in
 * EmitBudget. Both collect trades across days, update the position and the finished flag, and pass
 * the batch to Post, which feeds the chart and raises the signal. Times are Unix milliseconds, and
 * the end is inclusive.
 */
#include "VelmorinCharts.App/feeds/ReplayFeedDriver.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/util/AppLog.h"
#include "core/util/DayStamp.h"
#include "core/util/Rounding.h"

namespace vc::app {

namespace {

constexpr int64_t kOpenEnd = std::numeric_limits<int64_t>::max();

// Keeps a huge speed or an open end from wrapping around: an overflowing sum sticks at the limit
// on the side of b's sign.
int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

// Rounds down where plain division rounds towards zero, so times before 1970 fall on the right
// second: -1500 / 1000 gives -2, not -1.
int64_t FloorDiv(int64_t a, int64_t b) {
  const int64_t quotient = a / b;
  return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

}  // namespace

ReplayFeedDriver::ReplayFeedDriver(core::IChartInput& input, const core::TickTape& tape,
                                   core::InstrumentPtr instrument, ReplayFeedOptions options)
    : input_(input),
      tape_(tape),
      instrument_(std::move(instrument)),
      options_(std::move(options)),
      timer_("feed de repetición", StepInterval, [this](const std::stop_token&) { Step(); }) {}

ReplayFeedDriver::~ReplayFeedDriver() { Stop(); }

double ReplayFeedDriver::Now() const {
  if (options_.Milliseconds) return options_.Milliseconds();
  const auto now = std::chrono::steady_clock::now().time_since_epoch();
  return std::chrono::duration<double, std::milli>(now).count();
}

// A day that cannot be read is logged and skipped by the callers, so one bad day does not end the
// replay.
std::optional<core::TickDay> ReplayFeedDriver::TryRead(core::CalendarDate day) const {
  try {
    return tape_.Read(day);
  } catch (...) {
    core::AppLog::Warning("No se pudo leer el día " + core::DayStamp(day) + " de " +
                              tape_.Instrument() + " para la repetición",
                          std::current_exception());
    return std::nullopt;
  }
}

// Relies on the tape's days being in ascending order, so the first readable one after `day` is the
// nearest. Without one the cursor is emptied and the replay marked finished.
void ReplayFeedDriver::LoadNextDay(core::CalendarDate day) {
  for (const core::CalendarDate& next : tape_.Days()) {
    if (next <= day) continue;
    if (std::optional<core::TickDay> read = TryRead(next)) {
      day_ = std::move(read);
      index_ = 0;
      return;
    }
  }
  day_.reset();
  index_ = 0;
  finished_ = true;
}

// The day stores whole numbers: milliseconds from its start and prices in ticks. With a tick size
// of 0.25, a stored price of 20,001 becomes 5000.25.
core::Tick ReplayFeedDriver::TickAt(const core::TickDay& day, int32_t index) const {
  const auto i = static_cast<size_t>(index);
  return core::Tick{
      .Timestamp =
          static_cast<double>(day.StartUnixMilliseconds() + day.Milliseconds()[i]) / 1000.0,
      .Price = day.PriceTicks()[i] * instrument_->TickSize,
      .Size = static_cast<double>(day.Volumes()[i])};
}

void ReplayFeedDriver::AppendTicks(std::vector<core::Tick>& to, const core::TickDay& day,
                                   int32_t first, int32_t last) const {
  to.reserve(to.size() + static_cast<size_t>(std::max(0, last - first)));
  for (int32_t i = first; i < last; ++i) to.push_back(TickAt(day, i));
}

void ReplayFeedDriver::Start(const core::Timeframe& timeframe, Time from, std::optional<Time> to) {
  // Called before the lock is taken: Stop waits for a running step, and that step needs the same
  // lock.
  Stop();
  {
    std::lock_guard lock(lock_);
    timeframe_ = &timeframe;
    start_ = from.time_since_epoch().count();
    end_ = to ? to->time_since_epoch().count() : kOpenEnd;
    input_.Reset(instrument_, timeframe);
    playing_ = false;
    finished_ = false;
    position_ = start_;
    day_.reset();
    index_ = 0;

    const core::CalendarDate from_day = core::UtcDateOfSeconds(FloorDiv(start_, 1000));
    const std::vector<core::CalendarDate>& days = tape_.Days();
    // The first recorded day not before the start's UTC day; when that day was not recorded, this
    // is a later day or the end.
    const auto first_of_day = std::lower_bound(days.begin(), days.end(), from_day);
    // Counts recorded days, not calendar days, and is capped by those that exist: with two earlier
    // days the warm-up takes two. An unreadable day still uses up its place.
    const auto warm_up_begin =
        first_of_day - std::min<std::ptrdiff_t>(WarmUpDays, first_of_day - days.begin());
    for (auto it = warm_up_begin; it != first_of_day; ++it) {
      if (std::optional<core::TickDay> day = TryRead(*it)) {
        std::vector<core::Tick> ticks;
        AppendTicks(ticks, *day, 0, day->Count());
        Post(ticks, false);
      }
    }

    std::optional<core::TickDay> today;
    if (first_of_day != days.end() && *first_of_day == from_day) today = TryRead(from_day);
    if (today) {
      day_ = std::move(today);
      // Splits the day: trades below the index join the warm-up, and the one at the index is the
      // first to be played.
      index_ = day_->FirstAtOrAfter(start_ - day_->StartUnixMilliseconds());
      std::vector<core::Tick> earlier;
      AppendTicks(earlier, *day_, 0, index_);
      Post(earlier, false);
    } else {
      LoadNextDay(from_day);
    }
    stopwatch_start_ = Now();
  }
  ArmTimer();
}

void ReplayFeedDriver::ArmTimer() {
  // Another Start may have armed it meanwhile: the timer keeps its running thread.
  if (options_.RunTimer) timer_.Arm();
}

void ReplayFeedDriver::Stop() { timer_.Stop(); }

void ReplayFeedDriver::Play() {
  std::lock_guard lock(lock_);
  if (finished_) return;
  playing_ = true;
  // Restarts the stopwatch so that the time before Play is not played as one jump.
  stopwatch_start_ = Now();
}

void ReplayFeedDriver::Pause() {
  std::lock_guard lock(lock_);
  playing_ = false;
}

void ReplayFeedDriver::SetSpeed(double speed) {
  std::lock_guard lock(lock_);
  speed_ = speed;
}

void ReplayFeedDriver::StepCandle(const core::Timeframe& timeframe) {
  std::lock_guard lock(lock_);
  playing_ = false;
  const int64_t seconds = timeframe.Seconds;
  // Integer division finds the current candle and the + 1 goes to the next. For 300 s candles,
  // position 1,000,000 ms leads to 1,200,000, and from exactly 1,200,000 it leads to 1,500,000.
  EmitUntil((position_.load() / 1000 / seconds + 1) * seconds * 1000);
}

void ReplayFeedDriver::Rewind() {
  const core::Timeframe* timeframe = nullptr;
  int64_t start = 0;
  int64_t end = 0;
  {
    // The values are copied and the lock released before Start, whose Stop may have to wait for a
    // step that needs it.
    std::lock_guard lock(lock_);
    timeframe = timeframe_;
    start = start_;
    end = end_;
  }
  Start(*timeframe, Time(std::chrono::milliseconds(start)),
        end == kOpenEnd ? std::nullopt : std::optional(Time(std::chrono::milliseconds(end))));
}

void ReplayFeedDriver::ChangeTimeframe(const core::Timeframe& timeframe) {
  int64_t start = 0;
  int64_t end = 0;
  {
    std::lock_guard lock(lock_);
    start = start_;
    end = end_;
  }
  Start(timeframe, Position(),
        end == kOpenEnd ? std::nullopt : std::optional(Time(std::chrono::milliseconds(end))));
  std::lock_guard lock(lock_);
  // Start has set start_ to the current position; the first start is put back for Rewind.
  start_ = start;
}

void ReplayFeedDriver::Step() {
  std::lock_guard lock(lock_);
  const double now = Now();
  const double elapsed = now - stopwatch_start_;
  // Updated while paused as well, so paused time never counts as elapsed. At speed 10, a step 30
  // ms after the last one covers 300 ms of replay.
  stopwatch_start_ = now;
  if (!playing_) return;
  if (speed_ != std::numeric_limits<double>::infinity()) {
    EmitUntil(SaturatingAdd(position_, core::SaturatingToInt64(speed_ * elapsed)));
  } else {
    EmitBudget(FastestStepTicks);
  }
  if (finished_ && playing_) playing_ = false;
}

// Plays the trades up to and including the target or the end, whichever is earlier, crossing into
// later days where needed.
void ReplayFeedDriver::EmitUntil(int64_t target) {
  const int64_t limit = std::min(end_.load(), target);
  std::vector<core::Tick> played;
  std::optional<int64_t> last_played;
  while (day_) {
    const core::TickDay& day = *day_;
    const int64_t base = day.StartUnixMilliseconds();
    const std::vector<int32_t>& offsets = day.Milliseconds();
    int32_t last = index_;
    while (last < day.Count() && base + offsets[static_cast<size_t>(last)] <= limit) ++last;
    if (last > index_) {
      AppendTicks(played, day, index_, last);
      last_played = base + offsets[static_cast<size_t>(last - 1)];
      index_ = last;
    }
    if (index_ < day.Count()) break;
    LoadNextDay(day.Date());
    if (!day_ || day_->Count() == 0) continue;
    // The next trade lies beyond the limit, so the cursor waits at the start of that day.
    if (limit < day_->StartUnixMilliseconds() + day_->Milliseconds().front()) break;
  }
  if (finished_) {
    // With no day left the position rests on the last trade played and does not run on to the
    // limit; it never moves back.
    position_ = std::max(position_.load(), last_played.value_or(0));
  } else {
    // Moves on even when no trade was due, so quiet stretches pass at the chosen speed.
    position_ = limit;
  }
  if (position_ >= end_) finished_ = true;
  // Posted last, so a TicksPlayed handler that calls back into the driver finds the cursor and
  // position up to date.
  Post(played, true);
}

void ReplayFeedDriver::EmitBudget(int64_t budget) {
  if (!day_) {
    finished_ = true;
    return;
  }
  std::vector<core::Tick> taken;
  std::vector<int64_t> taken_ms;
  // The budget carries over between days: with 50,000 trades left in this day, 120,000 leaves
  // 70,000 for the next ones.
  while (day_ && budget > 0) {
    const core::TickDay& day = *day_;
    const int32_t count = static_cast<int32_t>(std::min<int64_t>(day.Count() - index_, budget));
    AppendTicks(taken, day, index_, index_ + count);
    for (int32_t i = index_; i < index_ + count; ++i) {
      taken_ms.push_back(day.StartUnixMilliseconds() + day.Milliseconds()[static_cast<size_t>(i)]);
    }
    index_ += count;
    budget -= count;
    if (index_ >= day.Count()) LoadNextDay(day.Date());
  }
  // Trades past the end are not played; the replay then ends at the end.
  const auto past_end =
      std::find_if(taken_ms.begin(), taken_ms.end(), [&](int64_t ms) { return ms > end_; });
  // With the end at 1000 and trades at 900, 1000 and 1100, two are kept; the dropped third moves
  // the position to the end and finishes the replay.
  const size_t remaining = static_cast<size_t>(past_end - taken_ms.begin());
  const bool dropped = remaining < taken.size();
  taken.resize(remaining);
  if (remaining > 0) position_ = std::max(position_.load(), taken_ms[remaining - 1]);
  if (dropped) {
    position_ = end_.load();
    finished_ = true;
  }
  Post(taken, true);
}

void ReplayFeedDriver::Post(const std::vector<core::Tick>& ticks, bool played) {
  // Splits the batch to bound the size of each post: 12,000 trades go out as 5000, 5000 and 2000.
  for (size_t first = 0; first < ticks.size(); first += ChunkTicks) {
    const size_t last = std::min(first + ChunkTicks, ticks.size());
    input_.PostTicks(std::make_shared<const std::vector<core::Tick>>(
        ticks.begin() + static_cast<std::ptrdiff_t>(first),
        ticks.begin() + static_cast<std::ptrdiff_t>(last)));
  }
  if (!played || ticks.empty()) return;
  const double last_price = ticks.back().Price;
  // The tape's ticks carry no bid or ask here, so the last trade price stands for both.
  input_.PostQuote(last_price, last_price);
  emit TicksPlayed(std::make_shared<const std::vector<core::Tick>>(ticks));
}

}  // namespace vc::app
