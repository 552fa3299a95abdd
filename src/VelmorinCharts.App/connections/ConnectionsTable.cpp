/*
 * Builds the rows of the connection list, each one a frame with its own grid whose column widths
 * come from kColumns, so that separate rows still line up under the header. Rebuild drops the old
 * rows and makes new ones from the entries it is given, with the simulated row first. The handlers
 * of the check boxes and buttons only emit a signal carrying the entry's name and change no
 * connection themselves. What a row shows is settled while it is built, so a change of state
 * appears with the next Rebuild.
 */
#include "VelmorinCharts.App/connections/ConnectionsTable.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <array>

#include "VelmorinCharts.App/dialogs/ButtonIcons.h"
#include "VelmorinCharts.App/dialogs/Flyout.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/dialogs/PathData.h"
#include "VelmorinCharts.App/dialogs/PathIcon.h"
#include "core/settings/ConnectionRules.h"

namespace vc::app {

namespace {

constexpr auto kGearIcon =
    u"M10,4.5 A5.5,5.5 0 1 1 10,15.5 A5.5,5.5 0 1 1 10,4.5 M10,7.5 A2.5,2.5 0 1 1 10,12.5 "
    u"A2.5,2.5 0 1 1 10,7.5 M10,2 L10,4.5 M10,15.5 L10,18 M2,10 L4.5,10 M15.5,10 L18,10 M4.3,4.3 "
    u"L6.1,6.1 M13.9,13.9 L15.7,15.7 M4.3,15.7 L6.1,13.9 M13.9,6.1 L15.7,4.3";
constexpr auto kBinIcon =
    u"M4,6 L16,6 M8,6 L8,4 L12,4 L12,6 M5.5,6 L6.5,17 L13.5,17 L14.5,6 M8.5,9 L8.5,14 M11.5,9 "
    u"L11.5,14";
constexpr auto kSmallBinIcon = u"M3,4.5 H13 M6,4.5 V3 H10 V4.5 M4.5,4.5 L5.2,13.5 H10.8 L11.5,4.5";
constexpr auto kPlugIcon =
    u"M5.5,2 V5.5 M10.5,2 V5.5 M3.5,5.5 H12.5 V8.5 A4.5,4.5 0 0 1 3.5,8.5 Z M8,13 V15";
constexpr auto kUnpluggedIcon =
    u"M5.5,2 V5.5 M10.5,2 V5.5 M3.5,5.5 H12.5 V8.5 A4.5,4.5 0 0 1 3.5,8.5 Z M2,2 L14,14";

constexpr QRgb kGreen = 0x3fb950;
constexpr QRgb kAmber = 0xd29922;
constexpr QRgb kRed = 0xff6b6b;
constexpr QRgb kEvenRow = 0x14171c;
constexpr QRgb kOddRow = 0x1c2331;
constexpr QRgb kHeader = 0x30363d;
constexpr QRgb kIconEnabled = 0xc9d1d9;
constexpr QRgb kIconDisabled = 0x6e7681;

// "160,*,120,120,150,44,44,130": 0 is the column that takes what is left.
constexpr std::array<int, 8> kColumns = {160, 0, 120, 120, 150, 44, 44, 130};
constexpr int kRowMinHeight = 34;
constexpr QSize kIconButtonSize{32, 28};
constexpr int kIconSize = 20;
constexpr int kActionMinWidth = 110;

// The length is passed along because a string_view need not end in a null character.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), text.size()); }

// A row of the table's columns on its background.
QGridLayout* RowGrid(QFrame* row, QRgb background, const QMargins& padding,
                     const QString& extra_style = {}) {
  // The object name limits the style to the row's own frame. QLabel derives from QFrame, so a
  // plain QFrame selector would put the background and the extra style on the texts inside too.
  row->setObjectName(QStringLiteral("ConnectionRow"));
  row->setStyleSheet(QStringLiteral("QFrame#ConnectionRow { background: %1; %2 }")
                         .arg(CssColour(QColor(background)), extra_style));
  auto* grid = new QGridLayout(row);
  grid->setContentsMargins(padding);
  grid->setHorizontalSpacing(0);
  grid->setVerticalSpacing(0);
  for (size_t column = 0; column < kColumns.size(); ++column) {
    // Spare width goes to the single column of width 0, since the others get no stretch.
    grid->setColumnStretch(static_cast<int>(column), kColumns[column] == 0 ? 1 : 0);
  }
  return grid;
}

// Puts the widget in its column; a fixed column holds it in a box of the column's width, so
// every row lines up with the header whatever its content asks for.
void Place(QGridLayout* grid, QWidget* widget, int column, Qt::Alignment alignment) {
  // Column 1 has width 0, so its widget goes straight into the grid and may grow. Column 5 gets a
  // box 44 wide, in which a centred icon button of 32 leaves 6 on either side.
  const int width = kColumns[static_cast<size_t>(column)];
  if (width == 0) {
    grid->addWidget(widget, 0, column, alignment | Qt::AlignVCenter);
    return;
  }
  auto* cell = new QWidget;
  cell->setFixedWidth(width);
  auto* layout = new QHBoxLayout(cell);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(widget, 0, alignment | Qt::AlignVCenter);
  grid->addWidget(cell, 0, column);
}

QLabel* TextCell(const QString& text, const QColor& colour, int weight = QFont::Normal) {
  return KitLabel(text, 0, colour, weight);
}

// The icon is a child widget laid over the button, and its colour is picked here from enabled. A
// later setEnabled on the button would not recolour it; the row has to be built again.
QPushButton* IconButton(const char16_t* icon, const QString& text, bool enabled) {
  auto* button = new QPushButton;
  button->setFixedSize(kIconButtonSize);
  button->setToolTip(text);
  button->setAccessibleName(text);
  button->setCursor(Qt::PointingHandCursor);
  button->setStyleSheet(QStringLiteral("QPushButton { padding: 0px; }"));
  auto* layout = new QHBoxLayout(button);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* path = new PathIcon(ParsePathData(QString::fromUtf16(icon)),
                            QColor(enabled ? kIconEnabled : kIconDisabled), 1.5,
                            QSize(kIconSize, kIconSize), PathIcon::Fit::Pixels);
  // Without this the icon would be the target of the mouse press in the middle of the button
  // instead of the button itself.
  path->setAttribute(Qt::WA_TransparentForMouseEvents);
  layout->addWidget(path, 0, Qt::AlignCenter);
  button->setEnabled(enabled);
  return button;
}

}  // namespace

// The header is added once and stays the first item of the layout; Rebuild appends below it and
// leaves it alone, as it is not in row_widgets_.
ConnectionsTable::ConnectionsTable(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(HeaderRow());
}

void ConnectionsTable::Rebuild(const std::vector<Entry>& entries, bool busy) {
  // Later: the rebuild often runs inside a handler of a widget of the old rows.
  for (QWidget* old : row_widgets_) {
    // deleteLater leaves the old rows in the layout until the event loop runs. Hidden widgets take
    // no room there, so old and new rows are not seen together in the meantime.
    old->hide();
    old->deleteLater();
  }
  // Both lists are emptied together because they run in parallel. Widget pointers taken from
  // Rows() before this call must not be used afterwards.
  row_widgets_.clear();
  rows_.clear();
  // The simulated row takes position 0, so entries[i] ends up in rows_[i + 1], also when there are
  // no entries at all.
  row_widgets_.push_back(SimulatedRow());
  for (size_t i = 0; i < entries.size(); ++i) {
    row_widgets_.push_back(EntryRow(entries[i], static_cast<int>(i) + 1, busy));
  }
  // Adding a row to the layout also makes this table its parent, which then owns it.
  for (QWidget* row : row_widgets_) layout()->addWidget(row);
}

QWidget* ConnectionsTable::HeaderRow() {
  auto* header = new QFrame;
  QGridLayout* grid = RowGrid(header, kHeader, QMargins(10, 7, 10, 7),
                              QStringLiteral("border-top-left-radius: 6px; "
                                             "border-top-right-radius: 6px;"));
  // One caption for each column of kColumns, because the loop below indexes this array by column.
  // The three button columns have empty ones.
  const QString captions[] = {QStringLiteral("Tipo"),
                              QStringLiteral("Nombre"),
                              QStringLiteral("Estado"),
                              QStringLiteral("Auto conectar"),
                              QStringLiteral("Datos de mercado"),
                              QString(),
                              QString(),
                              QString()};
  for (int column = 0; column < static_cast<int>(kColumns.size()); ++column) {
    Place(grid, TextCell(captions[column], Qt::white, QFont::Bold), column,
          column < 2 ? Qt::AlignLeft : Qt::AlignHCenter);
  }
  return header;
}

// Fills only the three texts and leaves the other pointers of the Row null, so code that walks
// Rows() must expect null check boxes and buttons at position 0. The state is a constant text, not
// read from a connection.
QWidget* ConnectionsTable::SimulatedRow() {
  auto* frame = new QFrame;
  frame->setMinimumHeight(kRowMinHeight);
  QGridLayout* grid = RowGrid(frame, kEvenRow, QMargins(10, 3, 10, 3));
  Row row;
  const QString simulated = Q(core::ConnectionRules::SimulatedName);
  row.Kind = TextCell(simulated, Qt::white);
  row.Name = TextCell(simulated, Qt::white);
  row.State = TextCell(QStringLiteral("Conectado"), QColor(kGreen));
  Place(grid, row.Kind, 0, Qt::AlignLeft);
  Place(grid, row.Name, 1, Qt::AlignLeft);
  Place(grid, row.State, 2, Qt::AlignHCenter);
  rows_.push_back(row);
  return frame;
}

// The index counts from 1 for saved entries. The first one therefore gets kOddRow and the second
// kEvenRow, which continues the alternation begun by the simulated row.
QWidget* ConnectionsTable::EntryRow(const Entry& entry, int index, bool busy) {
  const core::Connection& connection = entry.Connection;
  const std::string& name = connection.Name;
  auto* frame = new QFrame;
  frame->setMinimumHeight(kRowMinHeight);
  QGridLayout* grid = RowGrid(frame, index % 2 == 0 ? kEvenRow : kOddRow, QMargins(10, 3, 10, 3));
  Row row;
  row.Kind = TextCell(Q(core::ConnectionKinds::Label(connection.Kind)), Qt::white);
  row.Name = TextCell(Q(name), Qt::white);
  // Connected is tested first, so an entry with both flags set shows as connected.
  if (entry.Connected) {
    row.State = TextCell(QStringLiteral("Conectado"), QColor(kGreen));
  } else if (entry.Connecting) {
    row.State = TextCell(QStringLiteral("Conectando…"), QColor(kAmber));
  } else {
    row.State = TextCell(QStringLiteral("Desconectado"), QColor(kRed));
  }
  row.AutoConnect = new QCheckBox;
  // Both boxes get their value before toggled is connected further down. Otherwise each rebuild
  // would emit change signals for values that nobody changed.
  row.AutoConnect->setChecked(connection.AutoConnect);
  row.Provider = new QCheckBox;
  row.Provider->setChecked(connection.MarketDataProvider);
  // A connected entry has to be disconnected before it can be edited or removed. The flag governs
  // those two buttons only, not the check boxes or the action button.
  const bool changeable = !entry.Connected && !busy;
  row.Edit = IconButton(kGearIcon, QStringLiteral("Editar la conexión"), changeable);
  row.Remove = RemoveButton(name, changeable);
  row.Action = ActionButton(entry, busy);

  Place(grid, row.Kind, 0, Qt::AlignLeft);
  Place(grid, row.Name, 1, Qt::AlignLeft);
  Place(grid, row.State, 2, Qt::AlignHCenter);
  Place(grid, row.AutoConnect, 3, Qt::AlignHCenter);
  Place(grid, row.Provider, 4, Qt::AlignHCenter);
  Place(grid, row.Edit, 5, Qt::AlignHCenter);
  Place(grid, row.Remove, 6, Qt::AlignHCenter);
  Place(grid, row.Action, 7, Qt::AlignHCenter);

  // The handlers capture their own copy of the name, because entry is a reference that is only
  // good during this call while the signals fire much later.
  connect(row.AutoConnect, &QCheckBox::toggled, this,
          [this, name](bool value) { emit AutoConnectChanged(name, value); });
  connect(row.Provider, &QCheckBox::toggled, this,
          [this, name](bool value) { emit ProviderChanged(name, value); });
  connect(row.Edit, &QPushButton::clicked, this, [this, name] { emit EditRequested(name); });
  rows_.push_back(row);
  return frame;
}

// Removal takes two clicks: the first opens a pop-up under the button, and only its confirm button
// emits RemoveRequested. Closing the pop-up any other way emits nothing.
QPushButton* ConnectionsTable::RemoveButton(const std::string& name, bool enabled) {
  QPushButton* button = IconButton(kBinIcon, QStringLiteral("Eliminar la conexión"), enabled);
  connect(button, &QPushButton::clicked, this, [this, button, name] {
    QFrame* flyout = NewFlyout(button, QString::fromLatin1(RemoveFlyoutName));
    // A new pop-up is made on each click, so it has to delete itself on closing or they would pile
    // up.
    flyout->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(flyout);
    layout->setContentsMargins(4, 4, 4, 4);
    auto* confirm = new QPushButton;
    confirm->setStyleSheet(QStringLiteral("QPushButton { padding: 6px 12px; }"));
    ButtonIcons::SetText(confirm, QStringLiteral("Eliminar «") + Q(name) + QStringLiteral("»"),
                         QString::fromUtf16(kSmallBinIcon));
    layout->addWidget(confirm);
    // Closing first takes the pop-up off the screen before the receiver acts, which may rebuild
    // the rows. The deletion on close is deferred to the event loop, so this handler and its name
    // are still alive for the emit.
    connect(confirm, &QPushButton::clicked, this, [this, flyout, name] {
      flyout->close();
      emit RemoveRequested(name);
    });
    ShowFlyoutBelow(flyout, button);
  });
  return button;
}

// The button looks at Connected alone, so an entry that is still connecting keeps the text
// "Conectar".
QPushButton* ConnectionsTable::ActionButton(const Entry& entry, bool busy) {
  auto* button =
      new QPushButton(entry.Connected ? QStringLiteral("Desconectar") : QStringLiteral("Conectar"));
  button->setMinimumWidth(kActionMinWidth);
  button->setCursor(Qt::PointingHandCursor);
  ButtonIcons::WithIcon(button, QString::fromUtf16(entry.Connected ? kUnpluggedIcon : kPlugIcon));
  // Stays enabled on a connected entry, unlike edit and remove, since this is the button that
  // disconnects it.
  button->setEnabled(!busy);
  // The name and the state are copied at build time, so a click asks for what the button's text
  // says, even if the connection has changed since the row was built.
  const std::string name = entry.Connection.Name;
  const bool connected = entry.Connected;
  connect(button, &QPushButton::clicked, this, [this, name, connected] {
    if (connected) {
      emit DisconnectRequested(name);
    } else {
      emit ConnectRequested(name);
    }
  });
  return button;
}

}  // namespace vc::app
