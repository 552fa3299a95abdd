/*
 * Shows how logged gamma levels from two sources compare, filtered by period and underlying. The
 * constructor assembles the tool bar and an empty content column; the first show, the refresh
 * button and both selection boxes all lead to Refresh. Refresh reads the whole log, refills the
 * underlying box, filters the samples and passes them to Rebuild, which empties the column and
 * fills it again with the summary and the latest downloads. Samples are not kept between
 * refreshes; the filter carries over only as the selection in the two boxes.
 */
#include "VelmorinCharts.App/options/GammaComparisonWindow.h"

#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <set>
#include <tuple>
#include <utility>

#include "VelmorinCharts.App/dialogs/ButtonIcons.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitPanel.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/journal/DiaryPalette.h"
#include "VelmorinCharts.App/panels/FlowLayout.h"
#include "core/util/AppLog.h"
#include "core/util/LocaleNumber.h"

namespace vc::app {

namespace {

using Sample = core::GammaComparisonSample;

// These texts are both what the boxes show and what Refresh compares the selection with, so the
// boxes and the filter must go on sharing the same constants.
const QString kAllUnderlyings = QStringLiteral("Todos");
const QString kToday = QStringLiteral("Hoy");
const QString kLastWeek = QStringLiteral("Últimos 7 días");
const QString kEverything = QStringLiteral("Todo");
// An en dash, which Percent and Points return where there is no figure to show.
const QString kDash = QString(QChar(0x2013));

QString Utf8(const std::string& text) { return QString::fromStdString(text); }

// A tool-bar item with the room the bar leaves after and below it.
QWidget* Spaced(QWidget* item) {
  // Adding the item to the layout makes the holder its parent, so the item is deleted with the
  // holder. The margins lie only to the right and below, so the gaps of two neighbours do not add
  // up.
  auto* holder = new QWidget;
  auto* layout = new QHBoxLayout(holder);
  layout->setContentsMargins(0, 0, 12, 8);
  layout->addWidget(item, 0, Qt::AlignVCenter);
  return holder;
}

QPushButton* ToolButton(const QString& text, const QString& icon, const QString& name) {
  auto* button = ButtonIcons::WithIcon(new QPushButton(text), icon);
  button->setObjectName(name);
  button->setMinimumHeight(32);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QPushButton { padding: 4px 14px; }"));
  return button;
}

// Asks for wrapping, which the long paragraphs of Rebuild need in a window that can shrink to 640
// pixels.
QLabel* Text(const QString& text, const QColor& colour) {
  return KitLabel(text, 0, colour, QFont::Normal, /*wrap=*/true);
}

// A grid of texts: the header row muted, the others strong; the first column takes the room
// left and reads from the left, the others fit their content and read from the right.
QWidget* Table(const QList<QStringList>& rows, const QString& name) {
  auto* table = new QWidget;
  table->setObjectName(name);
  auto* grid = new QGridLayout(table);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(18);
  grid->setVerticalSpacing(6);
  grid->setColumnStretch(0, 1);
  for (int row = 0; row < rows.size(); ++row) {
    for (int column = 0; column < rows[row].size(); ++column) {
      // Row 0 is taken as the header whatever it holds, so callers pass a header row even when
      // there are no data rows.
      auto* cell =
          KitLabel(rows[row][column], 0, row == 0 ? DiaryPalette::Muted : DiaryPalette::Text);
      const Qt::Alignment side = column == 0 ? Qt::AlignLeft : Qt::AlignRight;
      grid->addWidget(cell, row, column, side | Qt::AlignVCenter);
    }
  }
  return table;
}

}  // namespace

// stack_ is built on content_, so content_ has to stay declared before it in the class. The log is
// not read here: that waits for the first show, which leaves the caller time to set a clock or a
// launcher.
GammaComparisonWindow::GammaComparisonWindow(std::shared_ptr<const core::GammaComparisonLog> log,
                                             QWidget* parent)
    : QWidget(parent, Qt::Window),
      log_(std::move(log)),
      launcher_([](const QUrl& url) { QDesktopServices::openUrl(url); }),
      period_(new QComboBox),
      underlying_(new QComboBox),
      status_(KitLabel({}, 0, DiaryPalette::Muted)),
      content_(new QWidget),
      stack_(new QVBoxLayout(content_)) {
  setWindowTitle(QStringLiteral("Comparación Ruvuro vs niveles propios"));
  resize(900, 700);
  setMinimumWidth(640);
  DialogKit::FillBackground(this, DiaryPalette::Background);

  period_->setObjectName(QStringLiteral("PeriodBox"));
  period_->setMinimumWidth(150);
  period_->addItems({kToday, kLastWeek, kEverything});
  // Index 2 is kEverything, so the first refresh sets no lower time limit.
  period_->setCurrentIndex(2);
  underlying_->setObjectName(QStringLiteral("UnderlyingBox"));
  underlying_->setMinimumWidth(110);
  underlying_->addItem(kAllUnderlyings);
  status_->setObjectName(QStringLiteral("StatusText"));

  auto* refresh = ToolButton(QStringLiteral("Actualizar"),
                             QStringLiteral("M13,8 A5,5 0 1 1 11.2,4.2 M13,2.5 V5 H10.5"),
                             QStringLiteral("RefreshButton"));
  auto* open_csv = ToolButton(QStringLiteral("Abrir CSV"),
                              QStringLiteral("M4,2 H9.5 L12.5,5 V14 H4 Z M9.5,2 V5 H12.5"),
                              QStringLiteral("OpenCsvButton"));
  auto* open_folder =
      ToolButton(QStringLiteral("Abrir carpeta"), QStringLiteral("M2,4 H6.5 L8,5.5 H14 V13 H2 Z"),
                 QStringLiteral("OpenFolderButton"));

  auto* tool_bar = new QWidget;
  auto* flow = new FlowLayout(tool_bar);
  flow->setContentsMargins(20, 16, 20, 8);
  // The casts give the braced list a single element type, without which the loop could not deduce
  // it. The list's order is the order in which the items join the bar.
  for (QWidget* item : {static_cast<QWidget*>(period_), static_cast<QWidget*>(underlying_),
                        static_cast<QWidget*>(refresh), static_cast<QWidget*>(open_csv),
                        static_cast<QWidget*>(open_folder), static_cast<QWidget*>(status_)}) {
    flow->addWidget(Spaced(item));
  }

  content_->setObjectName(QStringLiteral("ContentStack"));
  stack_->setContentsMargins(20, 8, 20, 24);
  stack_->setSpacing(18);
  QWidget* panel = DialogKit::BarOverScrolling(tool_bar, content_);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(DialogKit::WithHero(
      panel, QStringLiteral("M2,13.5 H14 M3,10.5 L6.5,6.5 L9,9 L13,3.5"),
      QStringLiteral("Ruvuro vs niveles propios"),
      QStringLiteral("Comparación de los niveles gamma de RuvuroTrade con los calculados aquí"),
      DialogKit::AccentTeal));

  // Connected only after the boxes are filled, because addItems and setCurrentIndex change the
  // index and would call Refresh while the window is still being built.
  connect(refresh, &QPushButton::clicked, this, &GammaComparisonWindow::Refresh);
  connect(period_, &QComboBox::currentIndexChanged, this, &GammaComparisonWindow::Refresh);
  connect(underlying_, &QComboBox::currentIndexChanged, this, &GammaComparisonWindow::Refresh);
  connect(open_csv, &QPushButton::clicked, this, [this] { Open(Utf8(log_->Path())); });
  connect(open_folder, &QPushButton::clicked, this,
          [this] { Open(QFileInfo(Utf8(log_->Path())).absolutePath()); });

  // There may be no screen, and then the window system places the window. On an available area of
  // 1920 by 1040 at the origin, the centre (959, 519) less the centre of a 900 by 700 window (449,
  // 349) puts the corner at (510, 170).
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    move(screen->availableGeometry().center() - rect().center());
  }
}

void GammaComparisonWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The exchange returns the old flag, so only the first show loads the data. Hiding the window
  // and showing it again keeps the content until the user refreshes.
  if (std::exchange(opened_, true)) return;
  Refresh();
}

void GammaComparisonWindow::Refresh() {
  // Rebuilding the underlying box changes its selection, which would start another refresh.
  if (refreshing_) return;
  // Set before the box is touched and cleared after the catch block, so a failed read does not
  // block the next refresh.
  refreshing_ = true;
  try {
    // Read before anything on screen changes: if this throws, the box and the content stay as they
    // were and only the status text reports the error.
    const std::vector<Sample> samples = log_->ReadAll();

    // The set drops repeated symbols and sorts them, which gives the box its order.
    std::set<std::string> symbols;
    for (const Sample& sample : samples) symbols.insert(sample.Symbol);
    // Taken before clear(), which empties the selection.
    const QString selected = underlying_->currentText();
    underlying_->clear();
    underlying_->addItem(kAllUnderlyings);
    for (const std::string& symbol : symbols) underlying_->addItem(Utf8(symbol));
    // Index 0 is the entry for all underlyings. findText returns -1 for a symbol that is no longer
    // in the log, and the selection then falls back to index 0.
    const int kept = selected == kAllUnderlyings ? -1 : underlying_->findText(selected);
    underlying_->setCurrentIndex(kept > 0 ? kept : 0);

    std::optional<double> since;
    const QString period = period_->currentText();
    if (period == kToday || period == kLastWeek) {
      // Rounds down to midnight UTC, as a Unix day has 86,400 seconds. At 1,000,000 the day number
      // is 11, so today starts at 950,400. The seven-day period counts today as one of its days
      // and so goes back six more, to 432,000.
      const double today = std::floor(Now() / 86'400) * 86'400;
      since = period == kToday ? today : today - 6 * 86'400.0;
    }
    const QString symbol = underlying_->currentText();
    std::vector<Sample> filtered;
    // One download can leave several samples, such as one for each level. Those with the same
    // instant, symbol and expiry collapse into one entry here, so the status text counts downloads
    // and not samples.
    std::set<std::tuple<double, std::string, core::CalendarDate>> downloads;
    for (const Sample& sample : samples) {
      if (since && sample.SnapshotAt < *since) continue;
      if (symbol != kAllUnderlyings && Utf8(sample.Symbol) != symbol) continue;
      filtered.push_back(sample);
      downloads.emplace(sample.SnapshotAt, sample.Symbol, sample.Expiry);
    }
    status_->setText(QString::number(downloads.size()) +
                     QStringLiteral(" descargas de Ruvuro registradas"));
    Rebuild(filtered);
  } catch (const std::exception& error) {
    core::AppLog::Warning("No se pudo leer " + log_->Path(), std::current_exception());
    status_->setText(QStringLiteral("No se pudo leer el registro: ") +
                     QString::fromUtf8(error.what()));
  }
  refreshing_ = false;
}

// Replaces the whole content column; an empty list leaves the explanation and a hint in place of
// the tables.
void GammaComparisonWindow::Rebuild(const std::vector<Sample>& samples) {
  // takeAt only detaches an item from the layout, so both the widget and the item are deleted
  // here. The stretch added at the end has no widget, and deleting null does nothing.
  while (QLayoutItem* item = stack_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  stack_->addWidget(Text(
      QStringLiteral("Ruvuro frente al cálculo propio con las cadenas de opciones de CBOE, para el "
                     "mismo vencimiento acumulado. Se registra una vez por cada descarga de "
                     "Ruvuro mientras la aplicación tiene el indicador de gamma activo con la "
                     "fuente RuvuroTrade. «Cerca» cuenta las veces que la diferencia es de un "
                     "escalón de strike como máximo."),
      DiaryPalette::Muted));
  if (samples.empty()) {
    stack_->addWidget(Text(QStringLiteral("Todavía no hay datos para este filtro. Con la fuente "
                                          "Ruvuro activa se irán acumulando solos."),
                           DiaryPalette::Text));
  } else {
    AddSummary(samples);
    AddLatest(samples);
  }
  // Takes up the spare height, so that short content stays at the top.
  stack_->addStretch(1);
}

// The cells of each row follow the order of the header texts, so a new column has to be added in
// both places. The differences are absolute and therefore shown without a sign.
void GammaComparisonWindow::AddSummary(const std::vector<Sample>& samples) {
  QList<QStringList> rows = {{QStringLiteral("Nivel"), QStringLiteral("Muestras"),
                              QStringLiteral("Idénticos"), QStringLiteral("Cerca"),
                              QStringLiteral("Dif. media"), QStringLiteral("Dif. mediana"),
                              QStringLiteral("Dif. máxima")}};
  for (const core::GammaComparisonSummary& summary : core::GammaComparisonLog::Summarize(samples)) {
    rows.append({Utf8(summary.Label), QString::number(summary.Samples),
                 Percent(summary.Identical, summary.Samples),
                 Percent(summary.WithinTolerance, summary.Samples),
                 Points(summary.MeanAbsoluteDifference, false),
                 Points(summary.MedianAbsoluteDifference, false),
                 Points(summary.MaxAbsoluteDifference, false)});
  }
  stack_->addWidget(Section(QStringLiteral("Resumen"), Table(rows, QStringLiteral("SummaryTable")),
                            QStringLiteral("SummarySection")));
}

// Works in two passes: first the newest instant of each symbol, then the samples taken at that
// instant. The map keeps the symbols sorted in the table.
void GammaComparisonWindow::AddLatest(const std::vector<Sample>& samples) {
  std::map<std::string, double> latest;
  for (const Sample& sample : samples) {
    auto [found, added] = latest.emplace(sample.Symbol, sample.SnapshotAt);
    // The log need not be in time order: instants 100, 300 and 200 leave 300.
    if (!added) found->second = std::max(found->second, sample.SnapshotAt);
  }
  QList<QStringList> rows = {{QStringLiteral("Activo"), QStringLiteral("Nivel"),
                              QStringLiteral("Propio"), QStringLiteral("Ruvuro"),
                              QStringLiteral("Diferencia")}};
  for (const auto& [symbol, at] : latest) {
    std::vector<const Sample*> newest;
    for (const Sample& sample : samples) {
      // Exact comparison of doubles works because the instant was copied from one of these same
      // samples, so at least one matches.
      if (sample.Symbol == symbol && sample.SnapshotAt == at) newest.push_back(&sample);
    }
    // Sorts by label; the stable sort keeps log order between samples with equal labels, for
    // instance those of different expiries.
    std::ranges::stable_sort(newest, {}, &Sample::Label);
    // Shown in the user's local time, although the period filter counts its days in UTC.
    const QString time =
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(at * 1000)), Qt::LocalTime)
            .toString(QStringLiteral("dd/MM HH:mm"));
    for (const Sample* sample : newest) {
      rows.append({Utf8(symbol) + QStringLiteral(" · ") + time, Utf8(sample->Label),
                   Points(sample->Own, false), Points(sample->Ruvuro, false),
                   Points(sample->Difference(), true)});
    }
  }
  stack_->addWidget(Section(QStringLiteral("Última descarga de cada activo"),
                            Table(rows, QStringLiteral("LatestTable")),
                            QStringLiteral("LatestSection")));
}

// Frames a table under its title. The panel becomes the parent of both through its layout, so the
// next Rebuild deletes them together with it.
QWidget* GammaComparisonWindow::Section(const QString& title, QWidget* table, const QString& name) {
  auto* section = new KitPanel;
  section->setObjectName(name);
  section->SetBackground(DiaryPalette::Card);
  section->SetBorder(DiaryPalette::Border, QMargins(1, 1, 1, 1));
  section->SetCornerRadius(6);
  section->SetPadding(QMargins(16, 16, 16, 16));
  auto* column = new QVBoxLayout(section);
  column->setSpacing(10);
  column->addWidget(KitLabel(title, 15, DiaryPalette::Text, QFont::DemiBold));
  column->addWidget(table);
  return section;
}

void GammaComparisonWindow::Open(const QString& path) {
  // An empty launcher is checked too, since calling an empty std::function throws.
  if (path.isEmpty() || !QFileInfo::exists(path) || !launcher_) return;
  launcher_(QUrl::fromLocalFile(path));
}

QString GammaComparisonWindow::Percent(int part, int total) {
  if (total == 0) return kDash;
  // Starting with 100.0 makes the arithmetic floating point: 3 of 4 gives 75, where the integer
  // division 3 / 4 would give 0.
  const double share = 100.0 * part / total;
  return Utf8(core::LocaleNumber::WithPercentSign(core::LocaleNumber::Custom(share, "0")));
}

QString GammaComparisonWindow::Points(std::optional<double> value, bool signed_value) {
  if (!value) return kDash;
  // The signed pattern has separate parts for positive, negative and zero values, so a difference
  // of zero carries no sign.
  return Utf8(core::LocaleNumber::Custom(*value, signed_value ? "+0.##;-0.##;0" : "0.##"));
}

// Seconds with a fraction, from the clock that was set or else from the system.
double GammaComparisonWindow::Now() const {
  if (clock_) return clock_();
  return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
}

}  // namespace vc::app
