/*
 * Edits the settings of one strategy, in a form for Strong OB or one for ranges, and returns the
 * edited copy through a future. The constructor picks the form from the strategy key, the three
 * section methods create the widgets and store them in controls_, and Fill writes the settings
 * into them. Controls that belong to the other form stay null. OnAccept checks the schedule, hands
 * imported detection parameters to apply_ and stores what Read gathers: base_ with the values of
 * the controls laid over it. LoadPreset replaces base_ and the shown values with those of a file.
 */
#include "VelmorinCharts.App/strategies/StrongObSettingsDialog.h"

#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QUrl>
#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "VelmorinCharts.App/dialogs/ButtonIcons.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/dialogs/ModalFuture.h"
#include "VelmorinCharts.App/strategies/StrategyCatalogDialog.h"
#include "VelmorinCharts.App/strategies/StrategyHelp.h"
#include "core/strategies/SessionSchedule.h"
#include "core/strategies/StrategyPreset.h"
#include "core/util/LocaleNumber.h"
#include "core/util/Rounding.h"
#include "core/util/Utf8.h"

namespace vc::app {

using namespace Qt::StringLiterals;

namespace {

using core::AutoStrategySettings;

// Icon outlines as path commands in UTF-16 literals, which is why each use goes through
// QString::fromUtf16.
constexpr auto kChartIcon = u"M2,13.5 H14 M3,10.5 L6.5,6.5 L9,9 L13,3.5";
constexpr auto kRisingIcon = u"M2.5,13 L7,8.5 L9.5,11 L13.5,3.5 M9.5,3.5 H13.5 V7.5";
constexpr auto kFalseBreakoutIcon =
    u"M2.5,5.5 H12.5 M10,3 L12.5,5.5 L10,8 M13.5,10.5 H3.5 M6,8 L3.5,10.5 L6,13";
constexpr auto kRangeIcon = u"M2.5,5 H13.5 M2.5,11 H13.5 M5,8 H11";
constexpr auto kClockIcon = u"M8,2 A6,6 0 1 0 8,14 A6,6 0 1 0 8,2 Z M8,5 V8.5 L10.5,10";
constexpr auto kShieldIcon = u"M8,1.8 L13,3.8 V8 C13,11 10.8,13.2 8,14.2 C5.2,13.2 3,11 3,8 V3.8 Z";
constexpr auto kDownloadIcon = u"M8,2.5 V10 M5,7 L8,10 L11,7 M3,13.5 H13";
constexpr auto kCrossIcon = u"M3.5,3.5 L12.5,12.5 M12.5,3.5 L3.5,12.5";
constexpr auto kCheckIcon = u"M3,8.5 L6.5,12 L13,4.5";

const QColor kErrorText{QRgb{0xf85149}};
const QColor kGoodText{QRgb{0x3fb950}};
const QColor kWarningText{QRgb{0xd29922}};
const QColor kNeutralText{QRgb{0x808080}};

// These labels are both the visible captions and the keys for the tooltips. StrategyHelp finds a
// text only if the label begins with one of its own, as kRiskReward does with "Objetivo (R", so
// the start of a label cannot be reworded on its own.
const QString kContracts = u"Contratos por orden"_s;
const QString kRiskReward = u"Objetivo (R, medido desde la entrada)"_s;
const QString kMaxIdle = u"Velas máx. sin ejecutar"_s;
const QString kMaxLive = u"Órdenes vivas máx."_s;
const QString kMaxNew = u"Órdenes nuevas por vela"_s;
const QString kMargin = u"Margen por contrato ($) para el disponible"_s;
const QString kDailyLoss = u"Pérdida diaria máx. ($, 0 = sin límite)"_s;
const QString kMinTouches = u"Toques mínimos en el mismo lado"_s;

const QString kInvalidSchedule =
    u"Horario no válido: añade al menos un tramo y revisa que ninguno termine antes de empezar "
    u"ni se solape con otro."_s;
const QString kInvalidFile =
    u"Ese fichero no es una configuración de estrategia Strong OB exportada desde el Replay."_s;

// A number box that clips what is typed into its range, whole numbers shown as "0" and
// decimal ones as "0.##" in the user's locale.
class ClippedNumberBox : public OptionalNumberBox {
 public:
  ClippedNumberBox(double minimum, double maximum, double step, int decimals)
      : decimals_(decimals) {
    // The decimals are set before the range because the spin box rounds its bounds to the number
    // of decimals in force; a bound of 0.25 needs two of them.
    setDecimals(decimals);
    SetShownDecimals(decimals);
    setRange(minimum, maximum);
    setSingleStep(step);
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  }

  QString textFromValue(double value) const override {
    // Whole numbers keep the base class's format. For the others "0.##" drops trailing zeros, so
    // 1.50 shows as 1.5 and 2.00 as 2, with the locale's decimal separator.
    if (decimals_ == 0) return OptionalNumberBox::textFromValue(value);
    return QString::fromStdString(core::LocaleNumber::Custom(value, "0.##"));
  }

  // A number beyond a bound is let through while typing, to become that bound on leaving.
  QValidator::State validate(QString& text, int& pos) const override {
    const QValidator::State state = OptionalNumberBox::validate(text, pos);
    // Invalid would make the spin box refuse the keystroke. Text that reads as a number is
    // reported as Intermediate instead, which lets it stand until fixup runs; anything else stays
    // refused.
    if (state == QValidator::Invalid && Typed(text)) return QValidator::Intermediate;
    return state;
  }

  void fixup(QString& text) const override {
    if (const std::optional<double> typed = Typed(text)) {
      // In the box for the R multiple, whose range is 0.25 to 10, a typed 25 becomes 10 and a
      // typed 0.1 becomes 0.25. Text that is not a number is left to the base class.
      text = textFromValue(std::clamp(*typed, minimum(), maximum()));
      return;
    }
    OptionalNumberBox::fixup(text);
  }

 private:
  std::optional<double> Typed(const QString& text) const {
    bool ok = false;
    const double number = locale().toDouble(text.trimmed(), &ok);
    // Infinity and NaN count as no number, so they never reach the clamp in fixup.
    if (!ok || !std::isfinite(number)) return std::nullopt;
    return number;
  }

  int decimals_;
};

OptionalNumberBox* Number(double minimum, double maximum, double step, int decimals = 0) {
  return new ClippedNumberBox(minimum, maximum, step, decimals);
}

// Gives the box's value cut towards zero and held within the range of int32_t, or the fallback
// when the box is empty. The box itself must not be null.
int32_t WholeOr(const OptionalNumberBox* box, int32_t fallback) {
  const std::optional<double> value = box->Value();
  return value ? core::SaturatingToInt32(std::trunc(*value)) : fallback;
}

double NumberOr(const OptionalNumberBox* box, double fallback) {
  return box->Value().value_or(fallback);
}

// The tooltip is attached to the whole field that DialogKit::Field returns, not to the editor
// alone, and the same label serves as caption and as lookup key.
QWidget* ExplainedField(const QString& label, QWidget* editor) {
  return StrategyHelp::Explain(DialogKit::Field(label, editor), label);
}

// Equal columns in one row.
QWidget* Row(const QList<QWidget*>& cells) {
  auto* row = new QWidget;
  auto* grid = new QGridLayout(row);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(18);
  for (int i = 0; i < cells.size(); ++i) {
    grid->addWidget(cells[i], 0, i, Qt::AlignTop);
    // The same stretch factor for each column shares the spare width evenly, however many cells
    // there are.
    grid->setColumnStretch(i, 1);
  }
  return row;
}

// The names repeat those written in StrategyCatalog, so a rename has to be made in both places for
// the card and this dialog to agree.
QString StrategyName(bool ranges) { return ranges ? u"Rangos y rupturas"_s : u"Strong OB"_s; }

std::string PresetDetail(const core::StrategyPreset& preset) {
  const std::string timeframe = preset.TimeframeText();
  // Without a timeframe there is no detail at all, even if the instrument is known. With "5 min"
  // and "MES" the result is " (probada en velas de 5 min de MES)"; its leading space lets it
  // follow "Importada" directly.
  if (timeframe.empty()) return {};
  const std::string instrument = preset.Instrument.value_or(std::string());
  return " (probada en velas de " + timeframe + (instrument.empty() ? "" : " de " + instrument) +
         ")";
}

}  // namespace

// Takes a copy of the settings as base_, so the caller's object is not changed by editing. Any
// strategy key other than RangesKey gets the Strong OB form, and ranges_ is decided here once,
// before the sections that depend on it are built. The picker starts as PickPresetFile, held in a
// member that ImportAsync calls.
StrongObSettingsDialog::StrongObSettingsDialog(const AutoStrategySettings& settings, bool is_new,
                                               ApplyFunction apply, QWidget* owner)
    : QDialog(owner),
      base_(settings),
      ranges_(settings.Strategy == AutoStrategySettings::RangesKey),
      apply_(std::move(apply)),
      picker_(&StrongObSettingsDialog::PickPresetFile) {
  const QString name = StrategyName(ranges_);
  setWindowTitle((is_new ? u"Añadir estrategia · "_s : u"Ajustes · "_s) + name);
  const QColor accent = StrategyCatalogDialog::AccentOf(
      std::string(ranges_ ? AutoStrategySettings::RangesKey : AutoStrategySettings::StrongObKey));

  Controls& c = controls_;
  c.Notice = KitLabel(QString(), 12, kNeutralText, QFont::Normal, true);
  c.Notice->hide();
  // The section methods fill controls_ as a side effect, so they must run before Fill and before
  // anything else reads those pointers. The notice is created above because it goes into this list
  // as a finished widget.
  QWidget* page = DialogKit::Page(
      {TradingSection(accent), ScheduleSection(accent), RiskSection(accent), c.Notice});

  QWidget* footer_left = nullptr;
  // Presets are imported only for Strong OB. In the ranges form the import button is not created
  // and the left of the footer stays empty.
  if (!ranges_) {
    c.Import = DialogKit::Action(u"Importar…"_s, QString::fromUtf16(kDownloadIcon), false, 112);
    connect(c.Import, &QPushButton::clicked, this, [this] { ImportAsync(); });
    footer_left = c.Import;
  }
  c.Cancel = DialogKit::Action(u"Cancelar"_s, QString::fromUtf16(kCrossIcon), false, 112);
  c.Accept = DialogKit::Action(is_new ? u"Añadir"_s : u"Aceptar"_s, QString::fromUtf16(kCheckIcon),
                               true, 112);
  DialogKit::Frame(this, QString::fromUtf16(kChartIcon), name,
                   ranges_ ? u"Opera la zona que el precio no logra romper. Toques medidos con los "
                             u"cuerpos de las velas, siempre del mismo lado."_s
                           : u"Límite un tick por fuera de cada Strong OB nuevo, stop en la mitad "
                             u"del OB y objetivo a R veces el riesgo."_s,
                   accent, page, footer_left, {c.Cancel, c.Accept});
  c.Accept->setDefault(true);
  connect(c.Cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(c.Accept, &QPushButton::clicked, this, &StrongObSettingsDialog::OnAccept);

  // Needs the controls built above. It runs before the Changed signal of the schedule is connected
  // below, so filling in the first schedule does not trigger the resizing handler; the size is set
  // once afterwards.
  Fill(base_);
  DialogKit::SizeToContent(this, Width);
  // Added or removed slots change the height the content needs.
  connect(c.Schedule, &ScheduleEditor::Changed, this,
          [this] { DialogKit::SizeToContent(this, Width); });
}

// Builds the part that differs between the two forms. Both have the contracts box; the Strong OB
// form adds the R multiple and returns early, while the ranges form adds three switches and the
// minimum of touches.
QWidget* StrongObSettingsDialog::TradingSection(const QColor& accent) {
  Controls& c = controls_;
  c.Contracts = Number(1, AutoStrategySettings::MaxContracts, 1);
  if (!ranges_) {
    c.RiskReward = Number(0.25, 10, 0.25, 2);
    return DialogKit::Section(QString::fromUtf16(kRisingIcon), u"Operativa"_s, accent,
                              {Row({ExplainedField(kContracts, c.Contracts),
                                    ExplainedField(kRiskReward, c.RiskReward)})});
  }
  // Creates a switch and stores it in the member passed by reference, so that Fill and Read can
  // reach it. The tooltip is looked up with help_label, which may differ from the title shown.
  const auto toggle = [&](QAbstractButton*& control, const char16_t* icon, const QString& title,
                          const QString& hint, const QString& help_label) {
    control = DialogKit::Switch();
    return StrategyHelp::Explain(
        DialogKit::Toggle(QString::fromUtf16(icon), title, hint, control, accent), help_label);
  };
  // Created before the list below, because Row takes the pointer by value when the list is built.
  c.MinTouches = Number(2, 10, 1);
  return DialogKit::Section(
      QString::fromUtf16(kRisingIcon), u"Qué opera"_s, accent,
      {toggle(c.TradeFalseBreakouts, kFalseBreakoutIcon, u"Operar falsas rupturas"_s,
              u"Cierra fuera y la siguiente vela vuelve dentro: entrada en contra hacia el otro "
              u"borde"_s,
              u"Operar falsas rupturas"_s),
       toggle(c.TradeBreakouts, kRisingIcon, u"Operar rupturas válidas (retest)"_s,
              u"Dos cierres seguidos fuera: límite a favor esperando el retest del borde roto"_s,
              u"Operar rupturas válidas (retest)"_s),
       toggle(c.TradeRange, kRangeIcon, u"Operar el rango"_s,
              u"Límites en los dos bordes (desactivado por defecto)"_s,
              u"Operar el rango (límites en ambos bordes)"_s),
       Row({ExplainedField(kMinTouches, c.MinTouches), ExplainedField(kContracts, c.Contracts)})});
}

QWidget* StrongObSettingsDialog::ScheduleSection(const QColor& accent) {
  Controls& c = controls_;
  // This label is not shown anywhere; it only selects the help text stored under "Horario".
  c.Schedule = StrategyHelp::Explain(new ScheduleEditor, u"Horario por tramos (hora de Madrid)");
  c.ScheduleError = KitLabel(QString(), 12, kErrorText, QFont::Normal, true);
  // Stays hidden until OnAccept meets a schedule that cannot be parsed.
  c.ScheduleError->hide();
  c.MaxIdleCandles = Number(1, 500, 1);
  return DialogKit::Section(
      QString::fromUtf16(kClockIcon), u"Horario (hora de Madrid)"_s, accent,
      {c.Schedule, c.ScheduleError, ExplainedField(kMaxIdle, c.MaxIdleCandles)});
}

QWidget* StrongObSettingsDialog::RiskSection(const QColor& accent) {
  Controls& c = controls_;
  c.MaxLiveOrders = Number(1, 50, 1);
  c.MaxNewOrdersPerCandle = Number(1, 10, 1);
  // The margin and the daily loss may be 0, which their help texts explain as no limit. The two
  // order counts above start at 1, so neither can be switched off here.
  c.MarginPerContract = Number(0, 200000, 100);
  c.DailyLossLimit = Number(0, 1000000, 50);
  return DialogKit::Section(QString::fromUtf16(kShieldIcon), u"Control de riesgo"_s, accent,
                            {Row({ExplainedField(kMaxLive, c.MaxLiveOrders),
                                  ExplainedField(kMaxNew, c.MaxNewOrdersPerCandle),
                                  ExplainedField(kMargin, c.MarginPerContract),
                                  ExplainedField(kDailyLoss, c.DailyLossLimit)})});
}

void StrongObSettingsDialog::Fill(const AutoStrategySettings& settings) {
  const Controls& c = controls_;
  if (ranges_) {
    // Settings saved without a ranges part show the defaults of RangeStrategySettings.
    const core::RangeStrategySettings ranges =
        settings.Ranges.value_or(core::RangeStrategySettings{});
    c.TradeFalseBreakouts->setChecked(ranges.TradeFalseBreakouts);
    c.TradeBreakouts->setChecked(ranges.TradeBreakouts);
    c.TradeRange->setChecked(ranges.TradeRange);
    c.MinTouches->SetValue(ranges.MinTouches);
  } else {
    c.RiskReward->SetValue(settings.RiskReward);
  }
  c.Contracts->SetValue(settings.Contracts);
  c.MaxIdleCandles->SetValue(settings.MaxIdleCandles);
  c.Schedule->SetText(QString::fromStdString(settings.Sessions.value_or(std::string())));
  c.MaxLiveOrders->SetValue(settings.MaxLiveOrders);
  c.MaxNewOrdersPerCandle->SetValue(settings.MaxNewOrdersPerCandle);
  c.MarginPerContract->SetValue(settings.MarginPerContract);
  c.DailyLossLimit->SetValue(settings.DailyLossLimit);
}

QFuture<std::optional<AutoStrategySettings>> StrongObSettingsDialog::ShowAsync(
    QWidget* owner, const AutoStrategySettings& settings, bool is_new, ApplyFunction apply) {
  // The value comes from Result whatever the exit code is; OnAccept sets it just before accepting,
  // so a cancelled dialog gives none. A failure while building or opening the dialog ends up in
  // the future.
  try {
    return OpenModal(
        new StrongObSettingsDialog(settings, is_new, std::move(apply), owner),
        [](QDialog* dialog, int) { return static_cast<StrongObSettingsDialog*>(dialog)->Result(); },
        std::optional<AutoStrategySettings>());
  } catch (...) {
    return FailedFuture<std::optional<AutoStrategySettings>>(std::current_exception());
  }
}

QFuture<std::optional<QString>> StrongObSettingsDialog::PickPresetFile(QWidget* owner) {
  auto* picker = new QFileDialog(owner, u"Importar configuración del Replay"_s);
  picker->setAcceptMode(QFileDialog::AcceptOpen);
  picker->setFileMode(QFileDialog::ExistingFile);
  picker->setNameFilter(u"Configuración de estrategia (*.json)"_s);
  return OpenModal(
      picker,
      [](QDialog* dialog, int code) -> std::optional<QString> {
        // A selection counts only if the dialog was accepted. Remote URLs are dropped because
        // LoadPreset opens the path with QFile.
        if (code != QDialog::Accepted) return std::nullopt;
        const QList<QUrl> urls = static_cast<QFileDialog*>(dialog)->selectedUrls();
        if (urls.isEmpty() || !urls.front().isLocalFile()) return std::nullopt;
        return urls.front().toLocalFile();
      },
      std::optional<QString>());
}

QFuture<void> StrongObSettingsDialog::ImportAsync() {
  // The ranges form has no import, and an empty picker has nothing to ask; both return a future
  // that is already finished.
  if (ranges_ || !picker_) return QtFuture::makeReadyFuture();
  // With the dialog as context the continuation runs in the dialog's thread, where its widgets may
  // be changed. Cancelling the picker gives no path and leaves the form as it was.
  return picker_(this).then(this, [this](const std::optional<QString>& path) {
    if (path && !path->isEmpty()) LoadPreset(*path);
  });
}

// Works only with the Strong OB form, since it writes to RiskReward, which the ranges form does
// not create; ImportAsync returns early for that form.
void StrongObSettingsDialog::LoadPreset(const QString& path) {
  std::optional<core::StrategyPreset> preset;
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) {
    const QByteArray bytes = file.readAll();
    if (file.error() == QFileDevice::NoError) {
      preset = core::StrategyPreset::FromJson(
          core::RepairedUtf8(std::string_view(bytes.constData(), bytes.size())));
    }
  }
  // A file that cannot be opened or read, text that is not a preset and a preset without settings
  // all end here with the same notice. Nothing has been changed yet, so the form and any earlier
  // import stay in force.
  if (!preset || !preset->Settings) {
    ShowNotice(kInvalidFile, kErrorText);
    return;
  }
  const AutoStrategySettings& settings = *preset->Settings;
  // Read starts from base_, so replacing it carries over the imported settings that have no
  // control in this form too.
  base_ = settings;
  const Controls& c = controls_;
  c.Contracts->SetValue(settings.Contracts);
  c.RiskReward->SetValue(settings.RiskReward);
  c.MaxIdleCandles->SetValue(settings.MaxIdleCandles);
  c.Schedule->SetText(QString::fromStdString(settings.Sessions.value_or(std::string())));
  c.MaxLiveOrders->SetValue(settings.MaxLiveOrders);
  c.MaxNewOrdersPerCandle->SetValue(settings.MaxNewOrdersPerCandle);
  c.MarginPerContract->SetValue(settings.MarginPerContract);
  c.DailyLossLimit->SetValue(settings.DailyLossLimit);
  // The complaint was about the schedule that has just been replaced; the new one is checked on
  // acceptance.
  c.ScheduleError->hide();
  // The detection parameters are only kept here; OnAccept hands them to apply_. Clearing warned_
  // makes sure a newly imported preset gets its own attempt, even after an earlier one was turned
  // down.
  imported_ = preset->Ob;
  warned_ = false;
  ShowNotice(u"Importada"_s + QString::fromStdString(PresetDetail(*preset)) +
                 u". Al aceptar se aplican también los parámetros de detección del Strong OB al "
                 u"indicador de este gráfico: usa la misma temporalidad."_s,
             kGoodText);
}

AutoStrategySettings StrongObSettingsDialog::Read() const {
  const Controls& c = controls_;
  // A number still being typed counts as the box would take it on leaving.
  for (OptionalNumberBox* box :
       {c.MinTouches, c.Contracts, c.RiskReward, c.MaxIdleCandles, c.MaxLiveOrders,
        c.MaxNewOrdersPerCandle, c.MarginPerContract, c.DailyLossLimit}) {
    // Controls of the other form are null and are skipped.
    if (box) box->interpretText();
  }
  // Starting from base_ keeps the settings that no control edits, such as the strategy key.
  AutoStrategySettings read = base_;
  core::RangeStrategySettings ranges = base_.Ranges.value_or(core::RangeStrategySettings{});
  if (ranges_) {
    ranges.MinTouches = WholeOr(c.MinTouches, 3);
    ranges.TradeFalseBreakouts = c.TradeFalseBreakouts->isChecked();
    ranges.TradeBreakouts = c.TradeBreakouts->isChecked();
    ranges.TradeRange = c.TradeRange->isChecked();
  }
  // Written for both forms, so a Strong OB result also has a ranges part: the one in base_, or the
  // defaults if it had none.
  read.Ranges = ranges;
  // The second argument is used only when a box is empty. An empty box for live orders, for
  // example, gives 6, while a typed value has already been brought into range by interpretText.
  read.Contracts = WholeOr(c.Contracts, 1);
  // The ranges form has no such box, so there the value from base_ is kept.
  if (c.RiskReward) read.RiskReward = NumberOr(c.RiskReward, 1);
  read.MaxIdleCandles = WholeOr(c.MaxIdleCandles, 20);
  read.MaxLiveOrders = WholeOr(c.MaxLiveOrders, 6);
  read.MaxNewOrdersPerCandle = WholeOr(c.MaxNewOrdersPerCandle, 2);
  read.MarginPerContract = WholeOr(c.MarginPerContract, 0);
  read.DailyLossLimit = WholeOr(c.DailyLossLimit, 0);
  const QString schedule = c.Schedule->Text();
  // An empty schedule is stored as the default sessions, not as an empty text.
  read.Sessions =
      schedule.isEmpty() ? std::string(core::SessionSchedule::Default) : schedule.toStdString();
  return read;
}

void StrongObSettingsDialog::ShowNotice(const QString& text, const QColor& colour) {
  notice_colour_ = colour;
  controls_.Notice->setText(text);
  SetTextColour(controls_.Notice, colour);
  controls_.Notice->show();
  // The notice takes part in the layout only once it is shown, so the height is worked out after
  // show().
  DialogKit::SizeToContent(this, Width);
}

void StrongObSettingsDialog::OnAccept() {
  const Controls& c = controls_;
  // Comes first, so that a schedule that cannot be parsed stops the acceptance before apply_ has
  // changed anything outside the dialog.
  if (!core::SessionSchedule::TryParse(c.Schedule->Text().toStdString())) {
    c.ScheduleError->setText(kInvalidSchedule);
    c.ScheduleError->show();
    DialogKit::SizeToContent(this, Width);
    return;
  }
  // apply_ returns an error text, or nothing on success. After an error the dialog stays open with
  // the warning and warned_ is set, so the next press skips this block and saves the strategy
  // settings alone. Without an import, or without a callback, the block is skipped from the start.
  if (imported_ && apply_ && !warned_) {
    if (const std::optional<QString> error = apply_(*imported_)) {
      warned_ = true;
      ShowNotice(
          *error + u" Pulsa Aceptar otra vez para guardar solo los ajustes de la estrategia."_s,
          kWarningText);
      return;
    }
  }
  // Set before accept(), because ShowAsync takes the future's value from Result() once the dialog
  // has closed.
  result_ = Read();
  accept();
}

}  // namespace vc::app
