/*
 * Builds the window's form from a table of number fields and turns it back into a settings value.
 * Each row of kNumbers describes a field and the member it fills; BuildForm walks the table to
 * create the boxes in numbers_, and ReadSettings walks both by the same index to write the
 * members, so the two loops depend on one order. The other fields, such as the dates, the candle
 * length and the schedule, are built and read by hand. BuildForm has to run before ReadSettings,
 * which uses the controls without testing for null.
 */
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <cmath>

#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/dialogs/PatternNumberBox.h"
#include "VelmorinCharts.App/replay/ReplayWindow.h"
#include "VelmorinCharts.App/strategies/ScheduleEditor.h"
#include "VelmorinCharts.App/strategies/StrategyHelp.h"
#include "core/util/Utf8.h"

namespace vc::app {

namespace {

using Fill = void (*)(core::ReplaySettings&, double);

// One number field of the form: where it sits, its bounds and look, what an emptied field
// means and the member it fills.
struct NumberSpec {
  const char16_t* Heading;  // starts a section when given
  const char16_t* Label;
  double Minimum;
  double Maximum;
  const char* Format;
  double Step;
  double Default;
  // Default is what the box starts with, Empty what ReadSettings takes once the user has cleared
  // it. They differ in the margin row, which starts at 2,000 and gives 0 when cleared.
  double Empty;
  // A plain function pointer, so the lambdas in the table may not capture anything.
  Fill Fills;
};

// Whole-number members take the field's value truncated toward zero.
int32_t Whole(double value) { return static_cast<int32_t>(std::trunc(value)); }

// The schedule editor sits before the field that follows this one.
constexpr const char16_t* kScheduleAfter = u"Velas máx. sin ejecutar";

// The order here is the order on screen and also what ties a box to its row. A heading belongs to
// the row that opens its section, so moving that row away takes the title along. Label is also the
// object name NumberField searches for, so labels must differ.
const NumberSpec kNumbers[] = {
    {u"Estrategia", u"Contratos por orden", 1, 20, "0", 1, 1, 1,
     [](core::ReplaySettings& s, double v) { s.Strategy.Contracts = Whole(v); }},
    {nullptr, u"Objetivo (R)", 0.25, 10, "0.##", 0.25, 1, 1,
     [](core::ReplaySettings& s, double v) { s.Strategy.RiskReward = v; }},
    {nullptr, kScheduleAfter, 1, 500, "0", 1, 20, 20,
     [](core::ReplaySettings& s, double v) { s.Strategy.MaxIdleCandles = Whole(v); }},
    {nullptr, u"Órdenes vivas máx.", 1, 50, "0", 1, 6, 6,
     [](core::ReplaySettings& s, double v) { s.Strategy.MaxLiveOrders = Whole(v); }},
    {nullptr, u"Órdenes nuevas por vela", 1, 10, "0", 1, 2, 2,
     [](core::ReplaySettings& s, double v) { s.Strategy.MaxNewOrdersPerCandle = Whole(v); }},
    {nullptr, u"Pérdida diaria máx. ($, 0 = no)", 0, 1'000'000, "0", 50, 0, 0,
     [](core::ReplaySettings& s, double v) { s.Strategy.DailyLossLimit = v; }},
    {u"Detección del Strong OB", u"Mecha máxima (%)", 0, 100, "0", 1, 25, 25,
     [](core::ReplaySettings& s, double v) { s.Ob.MaxWickPercent = v; }},
    {nullptr, u"Retroceso máximo (%)", 0, 100, "0", 1, 30, 30,
     [](core::ReplaySettings& s, double v) { s.Ob.MaxPullbackPercent = v; }},
    {nullptr, u"Cuerpo mínimo (ATR)", 0, 5, "0.0", 0.1, 0.5, 0.5,
     [](core::ReplaySettings& s, double v) { s.Ob.MinBodyAtr = v; }},
    {nullptr, u"Tamaño mínimo OB (ticks)", 1, 200, "0", 1, 3, 3,
     [](core::ReplaySettings& s, double v) { s.Ob.MinObSizeTicks = Whole(v); }},
    {u"Mercado y costes", u"Tamaño del tick", 0.0001, 100, "0.####", 0.25, 0.25, 0.25,
     [](core::ReplaySettings& s, double v) { s.TickSize = v; }},
    {nullptr, u"Valor del punto ($)", 0.01, 100'000, "0.##", 1, 5, 5,
     [](core::ReplaySettings& s, double v) { s.PointValue = v; }},
    {nullptr, u"Capital inicial ($)", 0, 100'000'000, "0", 1'000, 20'000, 20'000,
     [](core::ReplaySettings& s, double v) { s.StartingCapital = v; }},
    // Emptied, there is no margin limit rather than the default one.
    {nullptr, u"Margen por contrato ($, 0 = sin límite)", 0, 200'000, "0", 100, 2'000, 0,
     [](core::ReplaySettings& s, double v) { s.Strategy.MarginPerContract = v; }},
    {nullptr, u"Comisión por lado ($)", 0, 100, "0.00", 0.05, 0.8, 0.8,
     [](core::ReplaySettings& s, double v) { s.CommissionPerSideUsd = v; }},
    {u"Ejecución simulada", u"Ticks que debe atravesar el límite de entrada", 0, 20, "0", 1, 1, 1,
     [](core::ReplaySettings& s, double v) { s.EntryThroughTicks = Whole(v); }},
    {nullptr, u"Ticks que debe atravesar el objetivo", 0, 20, "0", 1, 1, 1,
     [](core::ReplaySettings& s, double v) { s.TargetThroughTicks = Whole(v); }},
    {nullptr, u"Deslizamiento del stop (ticks)", 0, 20, "0", 1, 1, 1,
     [](core::ReplaySettings& s, double v) { s.StopSlippageTicks = Whole(v); }},
};

constexpr int kPickerWidth = 130;
constexpr int kInstrumentWidth = 100;
constexpr int kNumberWidth = 110;
constexpr int kFieldHeight = 30;
constexpr int kRowSpacing = 8;

QString Text(const char16_t* text) { return QString::fromUtf16(text); }

QDateEdit* DatePicker(core::CalendarDate day) {
  auto* picker = new QDateEdit(QDate(static_cast<int>(day.year()),
                                     static_cast<int>(static_cast<unsigned>(day.month())),
                                     static_cast<int>(static_cast<unsigned>(day.day()))));
  picker->setCalendarPopup(true);
  picker->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
  picker->setFixedWidth(kPickerWidth);
  picker->setMinimumHeight(kFieldHeight);
  return picker;
}

core::CalendarDate DateOf(const QDateEdit* picker) {
  const QDate date = picker->date();
  return core::CalendarDate{std::chrono::year(date.year()),
                            std::chrono::month(static_cast<unsigned>(date.month())),
                            std::chrono::day(static_cast<unsigned>(date.day()))};
}

QLabel* FieldLabel(const QString& text) {
  return KitLabel(text, 12, DialogKit::PrimaryText, QFont::Normal, true);
}

}  // namespace

// The combo box is filled in this order and ReadSettings looks up Seconds by its index, so
// reordering also changes which entry BuildForm's preselected index 1 means.
const std::array<ReplayWindow::TimeframeChoice, 10> ReplayWindow::Timeframes = {{
    {u"30 s", 30},
    {u"1 min", 60},
    {u"2 min", 120},
    {u"3 min", 180},
    {u"5 min", 300},
    {u"15 min", 900},
    {u"30 min", 1'800},
    {u"1 h", 3'600},
    {u"4 h", 14'400},
    {u"1 día", 86'400},
}};

PatternNumberBox* ReplayWindow::Num(double minimum, double maximum, const char* format, double step,
                                    double value) {
  auto* box = new PatternNumberBox(format);
  // The range is set first, so the starting value meets the field's own bounds and not those the
  // box was created with; the capital field, for one, starts at 20,000.
  box->setRange(minimum, maximum);
  box->setSingleStep(step);
  box->SetValue(value);
  box->setFixedWidth(kNumberWidth);
  box->setMinimumHeight(kFieldHeight);
  return box;
}

QWidget* ReplayWindow::Row(const QString& label, QWidget* control) {
  auto* line = new QWidget;
  auto* layout = new QHBoxLayout(line);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(kRowSpacing);
  layout->addWidget(FieldLabel(label), 1, Qt::AlignVCenter);
  layout->addWidget(control, 0, Qt::AlignVCenter);
  // Explain receives the label text as well as the line, and callers must place the widget it
  // returns rather than the line built here.
  return StrategyHelp::Explain(line, label);
}

QLabel* ReplayWindow::Heading(const QString& text) {
  QLabel* heading = KitLabel(text, 14, DialogKit::PrimaryText, QFont::DemiBold);
  heading->setContentsMargins(0, 10, 0, 0);
  return heading;
}

// Finds a box by the object name BuildForm gave it, which is the exact label text, units included.
// An unknown label gives null, so the caller has to test for it.
PatternNumberBox* ReplayWindow::NumberField(const QString& label) const {
  for (PatternNumberBox* box : numbers_) {
    if (box->objectName() == label) return box;
  }
  return nullptr;
}

QWidget* ReplayWindow::BuildForm() {
  auto* form_widget = new QWidget;
  auto* form = new QVBoxLayout(form_widget);
  form->setContentsMargins(0, 0, 14, 0);
  form->setSpacing(8);

  form->addWidget(Heading(QStringLiteral("Datos")));
  // Starts from the remembered folder, which RunAsync updates after the checks pass.
  folder_ = new QLineEdit(QString::fromStdString(LoadFolder()));
  folder_->setMinimumHeight(kFieldHeight);
  auto* browse = DialogKit::Action(QStringLiteral("Elegir…"),
                                   QStringLiteral("M2,4 H6.5 L8,5.5 H14 V13 H2 Z"), false, 0);
  browse->setObjectName(QStringLiteral("BrowseButton"));
  connect(browse, &QPushButton::clicked, this, [this] { BrowseAsync(); });
  form->addWidget(FieldLabel(QStringLiteral("Carpeta de ticks")));
  form->addWidget(folder_);
  form->addWidget(browse, 0, Qt::AlignRight);

  instrument_ = new QLineEdit(QStringLiteral("MES"));
  instrument_->setFixedWidth(kInstrumentWidth);
  instrument_->setMinimumHeight(kFieldHeight);
  form->addWidget(Row(QStringLiteral("Instrumento"), instrument_));
  // A new settings value holds the window's defaults.
  const core::ReplaySettings defaults;
  from_ = DatePicker(defaults.From);
  form->addWidget(Row(QStringLiteral("Desde"), from_));
  to_ = DatePicker(defaults.To);
  form->addWidget(Row(QStringLiteral("Hasta"), to_));
  timeframe_ = new QComboBox;
  for (const TimeframeChoice& choice : Timeframes) timeframe_->addItem(Text(choice.Label));
  timeframe_->setCurrentIndex(1);
  timeframe_->setFixedWidth(kPickerWidth);
  form->addWidget(Row(QStringLiteral("Velas de"), timeframe_));

  for (const NumberSpec& spec : kNumbers) {
    if (spec.Heading != nullptr) form->addWidget(Heading(Text(spec.Heading)));
    PatternNumberBox* box = Num(spec.Minimum, spec.Maximum, spec.Format, spec.Step, spec.Default);
    box->setObjectName(Text(spec.Label));
    // Must be appended once per row, without skipping: ReadSettings takes numbers_[k] as the box
    // of kNumbers[k].
    numbers_.push_back(box);
    form->addWidget(Row(Text(spec.Label), box));
    // Compares addresses, not text: it matches because the row uses the kScheduleAfter constant
    // itself. Writing the same words in the row as a new literal could leave schedule_ null.
    if (spec.Label == kScheduleAfter) AddSchedule(form);
  }

  // The two fields meant are the first two of the last section, so the note is right only while
  // those rows stay at its head and that section stays last.
  form->addWidget(KitLabel(
      QStringLiteral("0 en los dos primeros = el límite se ejecuta con solo tocarlo (optimista)."),
      11, Muted, QFont::Normal, true));
  form->addStretch(1);

  auto* scroll = new QScrollArea;
  // Lets the form take the width of the viewport, needed because the horizontal bar is switched
  // off and a wider form could not be scrolled to.
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(form_widget);
  return scroll;
}

void ReplayWindow::AddSchedule(QVBoxLayout* form) {
  // Caption and editor share one widget so that a single Explain call covers both.
  auto* pair = new QWidget;
  auto* layout = new QVBoxLayout(pair);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  layout->addWidget(FieldLabel(QStringLiteral("Horario (Madrid)")));
  schedule_ = new ScheduleEditor;
  layout->addWidget(schedule_);
  form->addWidget(StrategyHelp::Explain(pair, u"Horario"));
}

std::string ReplayWindow::SessionsText() const { return schedule_->Text().toStdString(); }

core::ReplaySettings ReplayWindow::ReadSettings() const {
  core::ReplaySettings settings;
  settings.TickFolder = core::TrimWhiteSpace(folder_->text().toStdString());
  settings.Instrument =
      core::ToUpperInvariant(core::TrimWhiteSpace(instrument_->text().toStdString()));
  settings.From = DateOf(from_);
  settings.To = DateOf(to_);
  const int choice = timeframe_->currentIndex();
  // currentIndex is -1 when nothing is selected; the first entry, 30 seconds, is used then.
  settings.TimeframeSeconds = Timeframes.at(static_cast<size_t>(choice < 0 ? 0 : choice)).Seconds;
  // Strategy and Ob start from their defaults, so members with no field keep them. Sessions and
  // the loop must come after these assignments, which would otherwise wipe what they wrote.
  settings.Strategy = core::AutoStrategySettings{};
  settings.Strategy.Sessions = SessionsText();
  settings.Ob = core::StrongObSettings{};
  for (size_t k = 0; k < numbers_.size(); ++k) {
    // A margin box cleared by the user gives 0, which passes the margin check for any number of
    // contracts; a cleared contracts box gives 1.
    kNumbers[k].Fills(settings, numbers_[k]->ValueOr(kNumbers[k].Empty));
  }
  return settings;
}

}  // namespace vc::app
