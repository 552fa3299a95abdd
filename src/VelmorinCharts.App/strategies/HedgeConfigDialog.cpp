/*
 * Turns a HedgeSettings into widgets and back into a new HedgeSettings. The constructor keeps a
 * copy of the settings it was opened with, fills the boxes and lays out the page; Result starts
 * from that copy and overwrites just the members that have a widget, falling back to the opened
 * value where a box has nothing to offer. AskAsync wraps both for callers: it opens the dialog and
 * turns acceptance into a result, a cancel into none and an exception while opening into a failed
 * future.
 */
#include "VelmorinCharts.App/strategies/HedgeConfigDialog.h"

#include <QLabel>
#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/ModalFuture.h"
#include "core/marketdata/Timeframe.h"
#include "core/util/Rounding.h"

namespace vc::app {
namespace {

constexpr auto kClockIcon = u"M8,2 A6,6 0 1 0 8,14 A6,6 0 1 0 8,2 Z M8,5 V8.5 L10.5,10";
constexpr auto kArrowsIcon =
    u"M2.5,5 H13.5 M11,2.5 L13.5,5 L11,7.5 M13.5,11 H2.5 M5,8.5 L2.5,11 L5,13.5";
constexpr auto kCrossIcon = u"M3.5,3.5 L12.5,12.5 M12.5,3.5 L3.5,12.5";
constexpr auto kSaveIcon =
    u"M3,2.5 H11 L13.5,5 V13.5 H3 Z M5.5,2.5 V6 H10 V2.5 M5.5,13.5 V9.5 H10.5 V13.5";
constexpr auto kNoteColour = "#93a0b1";

// A code that is not in the list makes indexOf return -1, which leaves the box without a
// selection; Selected then hands back the opened code, so an unknown one survives a save
// unchanged.
QComboBox* CodeBox(const std::optional<std::string>& code) {
  auto* box = new QComboBox;
  box->addItems(HedgeConfigDialog::TimeframeCodes());
  box->setCurrentIndex(
      HedgeConfigDialog::TimeframeCodes().indexOf(QString::fromStdString(code.value_or(""))));
  return box;
}

ClippedNumberBox* NumberBox(int minimum, int maximum, int value) {
  auto* box = new ClippedNumberBox(minimum, maximum, 1, 0);
  box->SetValue(value);
  return box;
}

// The box's number truncated to a whole one; the opened value while it is empty.
int32_t Whole(const ClippedNumberBox* box, int32_t opened) {
  const std::optional<double> value = box->Value();
  // trunc drops the fraction, so 2.9 gives 2, before the value is turned into an int32.
  return value ? core::SaturatingToInt32(std::trunc(*value)) : opened;
}

}  // namespace

// Built on the first call and kept for the whole run, so the returned reference stays valid. The
// index of a code here is also its index in each box that CodeBox fills.
const QStringList& HedgeConfigDialog::TimeframeCodes() {
  static const QStringList codes = [] {
    std::vector<const core::Timeframe*> all(core::Timeframes::All().begin(),
                                            core::Timeframes::All().end());
    // Stable, so timeframes with equal Seconds keep their order from Timeframes::All().
    std::stable_sort(all.begin(), all.end(),
                     [](const auto* a, const auto* b) { return a->Seconds < b->Seconds; });
    QStringList list;
    for (const core::Timeframe* timeframe : all) {
      // The length is passed along with the data, so the code needs no terminating zero.
      list.append(QString::fromUtf8(timeframe->Code.data(),
                                    static_cast<qsizetype>(timeframe->Code.size())));
    }
    return list;
  }();
  return codes;
}

HedgeConfigDialog::HedgeConfigDialog(const core::HedgeSettings& settings, QWidget* owner)
    : QDialog(owner), settings_(settings) {
  setWindowTitle(QStringLiteral("Configurar cobertura"));
  entry_ = CodeBox(settings.EntryTimeframe);
  exit_ = CodeBox(settings.ExitTimeframe);
  context_ = CodeBox(settings.ContextTimeframe);
  context_toggle_ = DialogKit::Switch();
  context_toggle_->setChecked(settings.ContextFilter);
  // setChecked ran before the connection below existed, so the starting state is set by hand; from
  // then on the toggle drives the box.
  context_->setEnabled(settings.ContextFilter);
  connect(context_toggle_, &QAbstractButton::toggled, context_, &QWidget::setEnabled);
  // HedgeTab gives its own contracts box the same limits, 1 to 20; the two should change together,
  // as both edit Contracts.
  contracts_ = NumberBox(1, 20, settings.Contracts);
  slippage_ = NumberBox(0, core::MaxSlippageTicks, settings.SlippageTicks);

  const QString shield = QString::fromUtf16(ShieldIcon);
  const QColor accent = DialogKit::AccentAmber;
  auto* note = new QLabel(QStringLiteral(
      "En simulación solo calcula y avisa; las órdenes reales se activan aparte, en la pestaña. "
      "Las temporalidades no pueden ser menores que la del gráfico principal."));
  note->setWordWrap(true);
  note->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(kNoteColour));
  auto* page = DialogKit::Page(
      {DialogKit::Section(
           QString::fromUtf16(kClockIcon), QStringLiteral("Temporalidades"), accent,
           {DialogKit::Columns(
               {DialogKit::Field(
                    QStringLiteral("Entrada (BOS bajista de swing, al cierre de la vela)"), entry_),
                DialogKit::Field(
                    QStringLiteral("Salida (primera ruptura alcista interna, al cierre)"),
                    exit_)})}),
       DialogKit::Section(
           shield, QStringLiteral("Filtro de contexto bajista"), accent,
           {DialogKit::Toggle(
                shield, QStringLiteral("Filtro de contexto bajista"),
                QStringLiteral("Solo abrir si la tendencia swing de esa temporalidad es bajista"),
                context_toggle_, accent),
            DialogKit::Field(QStringLiteral("Temporalidad del contexto"), context_)}),
       DialogKit::Section(
           QString::fromUtf16(kArrowsIcon), QStringLiteral("Órdenes"), accent,
           {DialogKit::Columns(
               {DialogKit::Field(QStringLiteral("Contratos de MES en corto"), contracts_),
                DialogKit::Field(QStringLiteral("Ticks que el límite cruza el spread en órdenes "
                                                "reales (más ticks: ejecuta antes, peor precio)"),
                                 slippage_)})}),
       note});

  cancel_ =
      DialogKit::Action(QStringLiteral("Cancelar"), QString::fromUtf16(kCrossIcon), false, 112);
  save_ = DialogKit::Action(QStringLiteral("Guardar"), QString::fromUtf16(kSaveIcon), true, 112);
  DialogKit::Frame(this, shield, QStringLiteral("Configurar cobertura"),
                   QStringLiteral("Corto de MES sobre una señal de ruptura bajista de swing, con "
                                  "salida en la primera ruptura alcista interna."),
                   accent, page, nullptr, {cancel_, save_});
  save_->setDefault(true);
  DialogKit::SizeToContent(this, Width);
  // No check stands between the button and accept: the values go to the caller as Result reads
  // them.
  connect(save_, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
}

std::string HedgeConfigDialog::Selected(const QComboBox* box,
                                        const std::optional<std::string>& opened) {
  if (box->currentIndex() < 0) return opened.value_or("");
  return box->currentText().toStdString();
}

core::HedgeSettings HedgeConfigDialog::Result() const {
  core::HedgeSettings result = settings_;
  result.EntryTimeframe = Selected(entry_, settings_.EntryTimeframe);
  result.ExitTimeframe = Selected(exit_, settings_.ExitTimeframe);
  // Taken even with the filter off, when the box is disabled, so the chosen code is still there if
  // the filter is switched on later.
  result.ContextTimeframe = Selected(context_, settings_.ContextTimeframe);
  result.ContextFilter = context_toggle_->isChecked();
  result.Contracts = Whole(contracts_, settings_.Contracts);
  result.SlippageTicks = Whole(slippage_, settings_.SlippageTicks);
  return result;
}

QFuture<std::optional<core::HedgeSettings>> HedgeConfigDialog::AskAsync(
    QWidget* owner, const core::HedgeSettings& settings) {
  using Outcome = std::optional<core::HedgeSettings>;
  try {
    return OpenModal(
        new HedgeConfigDialog(settings, owner),
        [](QDialog* dialog, int code) -> Outcome {
          if (code != QDialog::Accepted) return std::nullopt;
          // The cast relies on OpenModal handing back the dialog created above.
          return static_cast<HedgeConfigDialog*>(dialog)->Result();
        },
        Outcome());
  } catch (...) {
    // An exception thrown while building or opening the dialog travels in the future, so a caller
    // meets it where it reads the result, as HedgeTab::ConfigureAsync does.
    return FailedFuture<Outcome>(std::current_exception());
  }
}

}  // namespace vc::app
