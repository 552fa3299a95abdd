/*
 * Shows macro events in a scrolling table under three filter boxes. FillCalendar clears the table
 * and builds it again from the service's current events; it runs when the service reports a
 * change, when the user toggles a filter and when a setter changes one. Both kinds of filter
 * change go through the same check boxes, and suppress_ tells them apart so that only the user's
 * are announced by signal.
 */
#include "VelmorinCharts.App/panels/left/LeftPanelMacroSection.h"

#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QScrollArea>
#include <QTimeZone>
#include <QVBoxLayout>

#include "VelmorinCharts.App/dialogs/MacroEventDialog.h"
#include "VelmorinCharts.App/market/MacroCalendarService.h"
#include "VelmorinCharts.App/panels/FlowLayout.h"
#include "VelmorinCharts.App/panels/left/LeftPanelTables.h"
#include "core/market/MacroCalendar.h"
#include "core/market/MacroImpact.h"

namespace vc::app {
namespace {

// Header and rows are built from this same specification, so a column index means the same column
// in both and in widths_.
constexpr const char* kColumns = "Auto,Auto,*,Auto";

// The length is passed explicitly because a string_view need not end in a null character.
QColor ColourOf(std::string_view css) { return QColor(QString::fromUtf8(css.data(), css.size())); }

// A macro row opens the event's dialog on a double press.
class MacroRowFilter : public QObject {
 public:
  // The row is the filter's parent and deletes it. The event is held by value because the list it
  // comes from is local to FillCalendar.
  MacroRowFilter(QWidget* row, core::MacroEvent event) : QObject(row), event_(std::move(event)) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::MouseButtonDblClick) return false;
    auto* row = static_cast<QWidget*>(watched);
    // Outside a window there is nothing to open the dialog over.
    QWidget* owner = row->window();
    // window() returns the row itself when it has no parent window, hence the comparison with row.
    // The double press is consumed in that case too.
    if (!owner || owner == row || !owner->isWindow()) return true;
    // Modal over its window only, and without an event loop of its own here: a refill deletes
    // this row, and the filter with it, while the dialog is open.
    MacroEventDialog::Open(owner, event_);
    return true;
  }

 private:
  core::MacroEvent event_;
};

}  // namespace

LeftPanelMacroSection::LeftPanelMacroSection(MacroCalendarService& service,
                                             std::function<double()> now, QWidget* parent)
    : QWidget(parent), service_(&service), now_(std::move(now)) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(LeftPanelTables::SectionTitle(QStringLiteral("Eventos Macro")));
  auto* filters = new QWidget;
  auto* flow = new FlowLayout(filters);
  high_impact_ =
      FilterBox(QStringLiteral("Solo alto impacto"), &LeftPanelMacroSection::HighImpactOnlyChanged);
  united_states_ =
      FilterBox(QStringLiteral("Solo EEUU"), &LeftPanelMacroSection::UnitedStatesOnlyChanged);
  show_past_ =
      FilterBox(QStringLiteral("Incluir pasados"), &LeftPanelMacroSection::ShowPastChanged);
  flow->addWidget(high_impact_);
  flow->addWidget(united_states_);
  flow->addWidget(show_past_);
  layout->addWidget(filters);
  table_ = new QWidget;
  auto* rows = new QVBoxLayout(table_);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  rows->setAlignment(Qt::AlignTop);
  auto* scroll = new QScrollArea;
  // With the horizontal bar off, the table has to follow the viewport's width, and a resizable
  // scroll widget does.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(table_);
  layout->addWidget(scroll, 1);
  connect(&service, &MacroCalendarService::Changed, this, &LeftPanelMacroSection::FillCalendar);
}

QCheckBox* LeftPanelMacroSection::FilterBox(const QString& text,
                                            void (LeftPanelMacroSection::*changed)(bool)) {
  auto* box = new QCheckBox(text);
  box->setContentsMargins(6, 4, 6, 4);
  // toggled also fires for setChecked, so the flag is needed to recognise a change made by
  // SetQuietly. The refill comes before the signal, so directly connected listeners find the table
  // already showing the new filter.
  connect(box, &QCheckBox::toggled, this, [this, changed](bool value) {
    if (suppress_) return;
    FillCalendar();
    emit(this->*changed)(value);
  });
  return box;
}

// An unchanged value neither refills nor signals. setChecked runs the toggled handler before it
// returns, so the flag has to cover that one call only; the refill the handler skipped is then
// done here.
void LeftPanelMacroSection::SetQuietly(QCheckBox* box, bool value) {
  if (box->isChecked() == value) return;
  suppress_ = true;
  box->setChecked(value);
  suppress_ = false;
  FillCalendar();
}

void LeftPanelMacroSection::SetHighImpactOnly(bool value) { SetQuietly(high_impact_, value); }
void LeftPanelMacroSection::SetUnitedStatesOnly(bool value) { SetQuietly(united_states_, value); }
void LeftPanelMacroSection::SetShowPast(bool value) { SetQuietly(show_past_, value); }

void LeftPanelMacroSection::Detach() {
  // The null signal and slot match every connection from the service to this section. service_
  // itself is kept, so a direct FillCalendar call still reads the service.
  if (service_) disconnect(service_, nullptr, this, nullptr);
}

void LeftPanelMacroSection::FillCalendar() {
  // Raised before the rows are touched, and before the early return below.
  emit Filled();
  // The header is rebuilt along with the rows, so a refill during a drag would delete the grip
  // under the pointer.
  if (widths_.Dragging() || !service_) return;
  LeftPanelTables::Clear(table_);
  QLayout* rows = table_->layout();
  const std::optional<std::string>& error = service_->LastError();
  // Before the first load an error takes the place of the table; after it, the error is a line
  // above the events already held.
  if (!service_->HasLoaded()) {
    rows->addWidget(
        LeftPanelTables::Hint(error ? QStringLiteral("No se pudo descargar el calendario: ") +
                                          QString::fromStdString(*error)
                                    : QStringLiteral("Descargando el calendario…")));
    return;
  }
  // Read once, so that choosing the events and fading the past ones use the same instant.
  const double now = now_();
  const std::vector<core::MacroEvent> events = core::MacroCalendar::UpcomingOrEarlierToday(
      core::MacroCalendar::Filter(service_->Events(), high_impact_->isChecked(),
                                  united_states_->isChecked()),
      now, show_past_->isChecked(), QTimeZone::systemTimeZone(),
      core::MacroCalendar::PanelMaximumRows);
  // This line takes layout position 0 and moves the first event from position 1 to 2, so striping
  // then starts with the first event instead of the second.
  if (error) {
    rows->addWidget(LeftPanelTables::Hint(QStringLiteral("Calendario sin actualizar: ") +
                                          QString::fromStdString(*error)));
  }
  if (events.empty()) {
    rows->addWidget(LeftPanelTables::Hint(QStringLiteral("Sin eventos macro (USD/EUR) por ahora")));
    return;
  }
  rows->addWidget(LeftPanelTables::Header(kColumns, {"Hora", "Divisa", "Evento", "Prev. / Ant."},
                                          widths_, {3}));
  for (const core::MacroEvent& event : events) {
    const QDateTime time = core::MacroCalendar::LocalTime(event.Time, QTimeZone::systemTimeZone());
    const std::optional<std::string_view> result = core::MacroCalendar::ResultColor(event);
    LeftPanelRowFrame* row = LeftPanelTables::Row(
        kColumns, widths_,
        {LeftPanelTables::Cell(QLocale::system().toString(time, QStringLiteral("ddd HH:mm")),
                               ColourOf(core::MacroImpact::ColorOf(event.Impact))),
         LeftPanelTables::Cell(QString::fromStdString(event.Currency)),
         LeftPanelTables::Cell(QString::fromStdString(event.Title)),
         LeftPanelTables::Cell(QString::fromStdString(core::MacroCalendar::ForecastText(event)),
                               result ? std::optional<QColor>(ColourOf(*result)) : std::nullopt,
                               true)});
    row->setToolTip(QStringLiteral("Doble clic para ver qué es y cómo suele afectar"));
    row->installEventFilter(new MacroRowFilter(row, event));
    // Past events are faded as a whole, cells included; the row takes ownership of the effect.
    if (event.Time < now) {
      auto* faded = new QGraphicsOpacityEffect(row);
      faded->setOpacity(0.6);
      row->setGraphicsEffect(faded);
    }
    rows->addWidget(row);
  }
  // Has to come last: it measures the cells and counts the positions of the rows already in the
  // layout.
  LeftPanelTables::StripeRows(table_, widths_);
}

}  // namespace vc::app
