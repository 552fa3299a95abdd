/*
 * Shows the preferences in a window and returns the edited set, or none when the user cancels. The
 * constructor builds the sections from the given preferences and the section methods store their
 * input widgets in controls_. Accepting makes Edited read those widgets back into result_, which
 * ShowAsync delivers through a future when the dialog closes. Nothing is saved or applied here;
 * that is left to whoever receives the result.
 */
#include "VelmorinCharts.App/dialogs/PreferencesDialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QUrl>
#include <QVBoxLayout>
#include <cmath>
#include <exception>

#include "VelmorinCharts.App/dialogs/ConfirmDialog.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/dialogs/ModalFuture.h"
#include "core/app/NtfyRequest.h"
#include "core/app/UpdateChannels.h"
#include "core/util/Rounding.h"

namespace vc::app {

namespace {

using core::Preferences;

// The icons are SVG path data. This one equals the path of the "Preferencias" entry in MenuIcons,
// so change both to keep the menu and the dialog alike.
constexpr auto kPreferencesIcon = u"M2.5,5 H13.5 M2.5,11 H13.5 M10,3 V7 M6,9 V13";
constexpr auto kTradingIcon = u"M2.5,13 L7,8.5 L9.5,11 L13.5,3.5 M9.5,3.5 H13.5 V7.5";
constexpr auto kChartIcon = u"M2,13.5 H14 M3,10.5 L6.5,6.5 L9,9 L13,3.5";
constexpr auto kPushIcon =
    u"M5.5,2 V5.5 M10.5,2 V5.5 M3.5,5.5 H12.5 V8.5 A4.5,4.5 0 0 1 3.5,8.5 Z M8,13 V15";
constexpr auto kUpdatesIcon = u"M8,2.5 V10 M5,7 L8,10 L11,7 M3,13.5 H13";
constexpr auto kSoundsIcon = u"M8,2 A6,6 0 1 0 8,14 A6,6 0 1 0 8,2 Z M8,5 V8.5 L10.5,10";
constexpr auto kCacheIcon = u"M2,4 H6.5 L8,5.5 H14 V13 H2 Z";
constexpr int kControlMinWidth = 200;
constexpr int kRowSpacing = 16;
// Position of the beta entry in the channel list. UpdatesSection uses it to select the entry and
// Edited to read it back, so it must follow the order of addItems.
constexpr int kBetaIndex = 1;

// A whole-number box of the given range; an emptied box stays empty.
OptionalNumberBox* Number(int minimum, int maximum, int step = 1, const QString& suffix = {}) {
  auto* box = new OptionalNumberBox;
  // Both settings are needed: this one limits the number itself, in place of the 6 decimals set by
  // OptionalNumberBox, and the next one limits the text, which would otherwise show 5 with one
  // decimal.
  box->setDecimals(0);
  box->SetShownDecimals(0);
  box->setRange(minimum, maximum);
  box->setSingleStep(step);
  box->setSuffix(suffix);
  // A number typed beyond a bound becomes that bound rather than the value before it.
  box->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
  return box;
}

// The label on the left, the control on the right; the tooltip covers the whole row.
QWidget* Row(const QString& label, QWidget* control, const QString& tooltip = {}) {
  auto* row = new QWidget;
  auto* grid = new QGridLayout(row);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(kRowSpacing);
  grid->addWidget(KitLabel(label, 0, DialogKit::PrimaryText, QFont::Normal, true), 0, 0,
                  Qt::AlignVCenter);
  // Rows are separate grids that know nothing of each other's columns; a shared minimum width
  // helps their controls line up.
  control->setMinimumWidth(kControlMinWidth);
  grid->addWidget(control, 0, 1, Qt::AlignVCenter);
  // The label column takes the spare width, which pushes the control to the right edge.
  grid->setColumnStretch(0, 1);
  // Qt passes a tooltip request up to the parent when a child has no tooltip of its own, so
  // setting it on the row serves label and control.
  row->setToolTip(tooltip);
  return row;
}

QCheckBox* Check(const QString& label, bool checked) {
  auto* box = new QCheckBox(label);
  box->setChecked(checked);
  return box;
}

// Moves a control to the right by wrapping it in a holder with a left margin, which marks it as
// depending on the one above.
QWidget* Indented(QWidget* control, int left) {
  auto* holder = new QWidget;
  auto* layout = new QHBoxLayout(holder);
  layout->setContentsMargins(left, 0, 0, 0);
  layout->addWidget(control);
  return holder;
}

// Returns the box so that creating and filling it fit in one expression. The range must already be
// set, because the spin box clamps the value: a stored alarm distance of 0 appears as 1, the
// minimum of that box.
OptionalNumberBox* WithValue(OptionalNumberBox* box, int32_t value) {
  box->SetValue(value);
  return box;
}

}  // namespace

PreferencesDialog::PreferencesDialog(const Preferences& preferences,
                                     HistoryCacheRow::SizesOperation sizes,
                                     HistoryCacheRow::ClearOperation clear, SoundPlayer& player,
                                     QWidget* owner)
    : QDialog(owner), given_(preferences) {
  setWindowTitle(QStringLiteral("Preferencias"));
  // The section methods read given_, which the initialiser list has already filled. Their order
  // here is the order passed to the page.
  QList<QWidget*> sections = {TradingSection(), ChartSection(), PushSection(), UpdatesSection()};
  controls_.Sounds = new SoundChoiceRows(given_.Sounds, player);
  sections.append(
      Section(kSoundsIcon, QStringLiteral("Sonidos"), DialogKit::AccentAmber, {controls_.Sounds}));
  // Without a clear operation the cache section is left out, even when sizes were supplied. The
  // test has to come before the move, which may empty the function.
  if (clear) {
    controls_.Cache = new HistoryCacheRow(std::move(sizes), std::move(clear));
    sections.append(Section(kCacheIcon, QStringLiteral("Caché de histórico"), DialogKit::AccentRed,
                            {controls_.Cache}));
  }

  controls_.Cancel = DialogKit::Action(QStringLiteral("Cancelar"),
                                       QString::fromUtf16(ConfirmDialog::CrossIcon), false, 112);
  controls_.Accept = DialogKit::Action(QStringLiteral("Aceptar"),
                                       QString::fromUtf16(ConfirmDialog::CheckIcon), true, 112);
  QWidget* page = DialogKit::Page(sections);
  // A window made taller than its content leaves the space below the sections.
  static_cast<QBoxLayout*>(page->layout())->addStretch(1);
  DialogKit::Frame(this, QString::fromUtf16(kPreferencesIcon), QStringLiteral("Preferencias"),
                   QStringLiteral("Operativa, gráfico, avisos, actualizaciones y sonidos"),
                   DialogKit::AccentBlue, page, nullptr, {controls_.Cancel, controls_.Accept});
  // Escape rejects any QDialog; Enter presses the default button.
  controls_.Accept->setDefault(true);
  DialogKit::SizeToContent(this, Width);
  // Fitted to the content, then free to resize up to the kit's maximum height.
  const QSize fitted = size();
  // The limits are lifted before resize(), since a widget's size is held within its current
  // minimum and maximum.
  setMinimumSize(0, 0);
  setMaximumSize(QWIDGETSIZE_MAX, DialogKit::MaxDialogHeight());
  resize(fitted);

  connect(controls_.Cancel, &QPushButton::clicked, this, &QDialog::reject);
  // result_ must be set before accept(): closing emits finished, and the handler installed by
  // FutureOfClose reads Result() at that moment. Cancel and Escape go through reject() and leave
  // result_ untouched.
  connect(controls_.Accept, &QPushButton::clicked, this, [this] {
    result_ = Edited();
    accept();
  });
}

// Sections are created through this method so that section_titles_ records their titles in the
// order they are built.
QWidget* PreferencesDialog::Section(const char16_t* icon, const QString& title,
                                    const QColor& accent, const QList<QWidget*>& controls) {
  section_titles_.append(title);
  return DialogKit::Section(QString::fromUtf16(icon), title, accent, controls);
}

QWidget* PreferencesDialog::TradingSection() {
  Controls& c = controls_;
  c.DefaultStopTicks =
      WithValue(Number(0, Preferences::MaxDefaultExitTicks), given_.DefaultStopTicks);
  c.DefaultTargetTicks =
      WithValue(Number(0, Preferences::MaxDefaultExitTicks), given_.DefaultTargetTicks);
  c.BreakEvenOffsetTicks =
      WithValue(Number(0, Preferences::MaxBreakEvenOffsetTicks), given_.BreakEvenOffsetTicks);
  // The minimum is 1 here, while the three boxes above accept 0; for the stop and the target 0
  // means manual.
  c.AlarmDistanceTicks =
      WithValue(Number(1, Preferences::MaxAlarmDistanceTicks), given_.AlarmDistanceTicks);
  c.ArmOrdersByDefault =
      Check(QStringLiteral("Envío de órdenes activado al abrir una sesión de operativa"),
            given_.ArmOrdersByDefault);
  return Section(kTradingIcon, QStringLiteral("Operativa"), DialogKit::AccentBlue,
                 {Row(QStringLiteral("SL por defecto (ticks, 0 = manual)"), c.DefaultStopTicks),
                  Row(QStringLiteral("TP por defecto (ticks, 0 = manual)"), c.DefaultTargetTicks),
                  Row(QStringLiteral("Offset del break even (ticks)"), c.BreakEvenOffsetTicks),
                  Row(QStringLiteral("Distancia de la alarma (ticks)"), c.AlarmDistanceTicks),
                  c.ArmOrdersByDefault});
}

QWidget* PreferencesDialog::ChartSection() {
  Controls& c = controls_;
  const QString ms = QStringLiteral(" ms");
  // The last numbers are the steps: one click changes the latency limit by 100 ms and the repaint
  // interval further down by 10 ms.
  c.LatencyWarningMs =
      WithValue(Number(Preferences::MinLatencyWarningMs, Preferences::MaxLatencyWarningMs, 100, ms),
                given_.LatencyWarningMs);
  // Here 0 is a real choice, meaning that Auto fits the whole set of candles, and differs from an
  // emptied box, which Edited replaces with the default.
  c.AutoZoomCandles = WithValue(Number(0, Preferences::MaxAutoZoomCandles), given_.AutoZoomCandles);
  c.RepaintIntervalMs = WithValue(
      Number(Preferences::MinRepaintIntervalMs, Preferences::MaxRepaintIntervalMs, 10, ms),
      given_.RepaintIntervalMs);
  c.ShowContractNumbers =
      Check(QStringLiteral("Mostrar los contratos (bid x ask) al acercar el zoom"),
            given_.ShowContractNumbers);
  c.ShowCandlePointOfControl =
      Check(QStringLiteral("Marcar el POC de cada vela en la vista de solo velas"),
            given_.ShowCandlePointOfControl);
  c.MacroCalendarHighImpactOnly =
      Check(QStringLiteral("Calendario macro: solo eventos de impacto alto"),
            given_.MacroCalendarHighImpactOnly);
  return Section(
      kChartIcon, QStringLiteral("Gráfico"), DialogKit::AccentTeal,
      {Row(QStringLiteral("Aviso de latencia"), c.LatencyWarningMs,
           QStringLiteral("Si la latencia media de los datos supera este valor: aviso en el "
                          "gráfico principal (sin posición abierta) y latencia en rojo y negrita "
                          "abajo a la derecha")),
       Row(QStringLiteral("Velas con Auto (0 = todas)"), c.AutoZoomCandles,
           QStringLiteral("Al pulsar Auto se encajan estas velas, las más recientes, a lo ancho "
                          "del panel, con su máximo y mínimo dentro. Si el panel es estrecho y no "
                          "caben, se muestran las que quepan")),
       Row(QStringLiteral("Intervalo de repintado"), c.RepaintIntervalMs,
           QStringLiteral("Cada cuánto se repinta el gráfico: menos ms = más fluido pero más CPU")),
       c.ShowContractNumbers, c.ShowCandlePointOfControl, c.MacroCalendarHighImpactOnly});
}

QWidget* PreferencesDialog::PushSection() {
  Controls& c = controls_;
  c.NtfyTopic = new QLineEdit(QString::fromStdString(given_.NtfyTopic));
  c.NtfyTopic->setPlaceholderText(QStringLiteral("vacío = sin avisos push"));
  c.NtfyServer = new QLineEdit(QString::fromStdString(given_.NtfyServer));
  // The default server appears only as a hint; the field itself stays empty, and Edited returns it
  // as empty text.
  c.NtfyServer->setPlaceholderText(ServerPlaceholder());
  auto* send_label = KitLabel(QStringLiteral("Enviar al móvil:"), 0, DialogKit::PrimaryText);
  send_label->setContentsMargins(0, 4, 0, 0);
  c.NtfyOrders = Check(QStringLiteral("Órdenes ejecutadas y rechazadas"), given_.NtfyOrders);
  c.NtfySimulatedOrders =
      Check(QStringLiteral("También las de la cuenta simulada"), given_.NtfySimulatedOrders);
  // Follows the orders box, keeping its own tick while disabled.
  c.NtfySimulatedOrders->setEnabled(given_.NtfyOrders);
  // toggled fires only when the tick changes, and the tick was set before this connection, so the
  // state at opening needs the explicit setEnabled call above.
  connect(c.NtfyOrders, &QCheckBox::toggled, c.NtfySimulatedOrders, &QWidget::setEnabled);
  c.NtfyLineAlarms = Check(QStringLiteral("Alarmas de líneas"), given_.NtfyLineAlarms);
  c.NtfyRectangleAlarms =
      Check(QStringLiteral("Alarmas de rectángulos"), given_.NtfyRectangleAlarms);
  c.NtfyIndicatorAlerts =
      Check(QStringLiteral("Alertas de indicadores (entrada CRT)"), given_.NtfyIndicatorAlerts);
  return Section(
      kPushIcon, QStringLiteral("Aviso push (ntfy)"), DialogKit::AccentViolet,
      {Row(QStringLiteral("Tema"), c.NtfyTopic), Row(QStringLiteral("Servidor"), c.NtfyServer),
       send_label, c.NtfyOrders, Indented(c.NtfySimulatedOrders, 24), c.NtfyLineAlarms,
       c.NtfyRectangleAlarms, c.NtfyIndicatorAlerts});
}

QWidget* PreferencesDialog::UpdatesSection() {
  Controls& c = controls_;
  c.UpdateChannel = new QComboBox;
  c.UpdateChannel->addItems({QStringLiteral("Estable"), QStringLiteral("Beta - experimental")});
  // A stored channel other than beta selects the stable entry, and accepting then writes the
  // stable channel in its place.
  c.UpdateChannel->setCurrentIndex(given_.UpdateChannel == core::UpdateChannels::Beta ? kBetaIndex
                                                                                      : 0);
  return Section(
      kUpdatesIcon, QStringLiteral("Actualizaciones"), DialogKit::AccentGreen,
      {Row(QStringLiteral("Canal de actualizaciones"), c.UpdateChannel,
           QStringLiteral("Estable: versiones probadas. Beta - experimental: las ultimas "
                          "novedades en cuanto se publican, pero puede tener errores con "
                          "frecuencia. No se puede volver de beta a estable con una version mas "
                          "antigua: se espera a que estable la alcance"))});
}

// Shows just the host of the default server, without scheme or path, to keep the hint short.
QString PreferencesDialog::ServerPlaceholder() {
  const QUrl server(QString::fromStdString(core::NtfyRequest::DefaultServer()));
  return QStringLiteral("vacío = ") + server.host();
}

int32_t PreferencesDialog::WholeOr(std::optional<double> value, int32_t fallback) {
  if (!value) return fallback;
  return core::SaturatingToInt32(std::trunc(*value));
}

Preferences PreferencesDialog::Edited() const {
  const Controls& c = controls_;
  // A number still being typed counts as the box would take it on leaving.
  for (OptionalNumberBox* box :
       {c.DefaultStopTicks, c.DefaultTargetTicks, c.BreakEvenOffsetTicks, c.AlarmDistanceTicks,
        c.LatencyWarningMs, c.AutoZoomCandles, c.RepaintIntervalMs}) {
    // This must come before the Value() calls below. It can change what the boxes hold although
    // the method is const, because controls_ stores pointers to them.
    box->interpretText();
  }
  // Starting from a copy keeps preferences that have no control in this dialog as they were given.
  Preferences edited = given_;
  // An emptied stop, target or offset box counts as 0, which for the stop and the target means
  // manual.
  edited.DefaultStopTicks = WholeOr(c.DefaultStopTicks->Value(), 0);
  edited.DefaultTargetTicks = WholeOr(c.DefaultTargetTicks->Value(), 0);
  edited.BreakEvenOffsetTicks = WholeOr(c.BreakEvenOffsetTicks->Value(), 0);
  // The fallback equals the lower bound of the box, since 0 is not an allowed distance.
  edited.AlarmDistanceTicks = WholeOr(c.AlarmDistanceTicks->Value(), 1);
  // Falling back to 0 would mean showing the whole set of candles, so an emptied box takes the
  // default constant, as do the two intervals below.
  edited.AutoZoomCandles = WholeOr(c.AutoZoomCandles->Value(), Preferences::DefaultAutoZoomCandles);
  edited.RepaintIntervalMs =
      WholeOr(c.RepaintIntervalMs->Value(), Preferences::DefaultRepaintIntervalMs);
  edited.LatencyWarningMs =
      WholeOr(c.LatencyWarningMs->Value(), Preferences::DefaultLatencyWarningMs);
  edited.ShowContractNumbers = c.ShowContractNumbers->isChecked();
  edited.ShowCandlePointOfControl = c.ShowCandlePointOfControl->isChecked();
  edited.ArmOrdersByDefault = c.ArmOrdersByDefault->isChecked();
  edited.MacroCalendarHighImpactOnly = c.MacroCalendarHighImpactOnly->isChecked();
  edited.NtfyOrders = c.NtfyOrders->isChecked();
  // A disabled check box still reports its tick, so this choice survives while order notices are
  // switched off.
  edited.NtfySimulatedOrders = c.NtfySimulatedOrders->isChecked();
  edited.NtfyLineAlarms = c.NtfyLineAlarms->isChecked();
  edited.NtfyRectangleAlarms = c.NtfyRectangleAlarms->isChecked();
  edited.NtfyIndicatorAlerts = c.NtfyIndicatorAlerts->isChecked();
  // The topic and the server are taken as typed; no trimming or checking happens at this point.
  edited.NtfyTopic = c.NtfyTopic->text().toStdString();
  edited.NtfyServer = c.NtfyServer->text().toStdString();
  edited.UpdateChannel =
      std::string(c.UpdateChannel->currentIndex() == kBetaIndex ? core::UpdateChannels::Beta
                                                                : core::UpdateChannels::Stable);
  edited.Sounds = c.Sounds->Selected();
  // The normalised copy is what callers receive, so it may differ from what the controls show.
  return edited.Normalized();
}

// Returns at once; the future completes when the dialog closes. The dialog belongs to the owner
// and also deletes itself on closing, so callers never hold or delete it.
QFuture<std::optional<Preferences>> PreferencesDialog::ShowAsync(
    QWidget* owner, const Preferences& preferences, HistoryCacheRow::SizesOperation sizes,
    HistoryCacheRow::ClearOperation clear) {
  try {
    // The close code is ignored because result_ already tells the outcome: it is assigned only
    // when the user accepts. The cast holds since the dialog passed in is the one created here.
    // The empty optional at the end is the answer when the owner is destroyed while the dialog is
    // still open.
    return OpenModal(
        new PreferencesDialog(preferences, std::move(sizes), std::move(clear),
                              SoundPlayer::Shared(), owner),
        [](QDialog* dialog, int) { return static_cast<PreferencesDialog*>(dialog)->Result(); },
        std::optional<Preferences>());
  } catch (...) {
    // An exception from building or opening the dialog is delivered through the future, so callers
    // handle failures in the same place as results.
    return FailedFuture<std::optional<Preferences>>(std::current_exception());
  }
}

}  // namespace vc::app
