/*
 * Keeps three things in step: the groups in memory, the list that shows them and the one-group
 * editor. groups_ is loaded once at construction and changed only by a save or delete, which first
 * alters it, then writes it whole through Store and puts the former groups back if writing throws.
 * editing_ holds the saved name of the group in the editor, none for a new one, and decides
 * whether a save replaces or appends. Build must run before ReloadList, which fills widgets Build
 * made, and messages are shown after a reload, which resets the status line.
 */
#include "VelmorinCharts.App/strategies/CopyGroupsTab.h"

#include <QHBoxLayout>
#include <algorithm>
#include <exception>
#include <memory>

#include "VelmorinCharts.App/dialogs/ButtonIcons.h"
#include "core/settings/Connection.h"
#include "core/strategies/CopyGroupRules.h"
#include "core/util/AppLog.h"
#include "core/util/ExceptionText.h"

namespace vc::app {

namespace {

const QString kPlusIcon = QStringLiteral("M8,3 V13 M3,8 H13");
const QString kBinIcon =
    QStringLiteral("M3,4.5 H13 M6,4.5 V3 H10 V4.5 M4.5,4.5 L5.2,13.5 H10.8 L11.5,4.5");
const QString kMinusIcon = QStringLiteral("M3,8 H13");
const QString kDiskIcon = QStringLiteral(
    "M3,2.5 H11.5 L13.5,4.5 V13.5 H3 Z M5.5,2.5 V6 H10.5 V2.5 M5.5,13.5 V9.5 H10.5 V13.5");

QLabel* Heading(const QString& text, QWidget* parent) {
  auto* label = new QLabel(text, parent);
  QFont font = label->font();
  font.setWeight(QFont::DemiBold);
  label->setFont(font);
  return label;
}

// Puts a caption above a control. The layout moves the control under the new field widget, which
// then owns it in place of its first parent.
QWidget* Field(const QString& label_text, QWidget* control, QWidget* parent) {
  auto* field = new QWidget(parent);
  auto* layout = new QVBoxLayout(field);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(4);
  auto* label = new QLabel(label_text, field);
  label->setStyleSheet(QStringLiteral("color: %1;").arg(CopyGroupsTab::HintColour));
  layout->addWidget(label);
  layout->addWidget(control);
  return field;
}

void FillAccounts(QComboBox* box, const std::vector<std::string>& accounts) {
  for (const std::string& account : accounts) box->addItem(QString::fromStdString(account));
}

// The account's index in the drop-down, or -1 (nothing selected) for a deleted connection.
void SelectAccount(QComboBox* box, const std::optional<std::string>& account) {
  // The match is exact and case-sensitive: "Demo" selects neither "demo" nor "Demo2".
  box->setCurrentIndex(account ? box->findText(QString::fromStdString(*account),
                                               Qt::MatchExactly | Qt::MatchCaseSensitive)
                               : -1);
}

// An empty text stands for no selection; ReadEditor relies on it to drop unfinished slave rows.
std::string SelectedAccount(const QComboBox* box) {
  return box->currentIndex() < 0 ? std::string() : box->currentText().toStdString();
}

}  // namespace

CopyGroupsTab::CopyGroupsTab(core::TradingDestinations& destinations,
                             const core::CopyGroupStore& store, QWidget* parent)
    : QWidget(parent), destinations_(destinations), store_(store) {
  // Simulated connections are left out of the drop-downs. The names are copied once, so a
  // connection saved later is not offered by this tab.
  for (const core::Connection& connection : destinations_.Connections().Connections()) {
    if (connection.Kind != core::ConnectionKind::Simulated) accounts_.push_back(connection.Name);
  }
  // A file the user may not read must not keep the window from opening: the tab starts empty and
  // says so; a later save refuses to write over that file (the store reads it again first).
  QString load_failure;
  try {
    groups_ = store_.Load();
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    core::AppLog::Warning("No se pudieron leer los grupos de copia", error);
    load_failure = QStringLiteral("No se pudieron leer los grupos: ") +
                   QString::fromStdString(core::ExceptionMessage(error));
  }
  Build();
  ReloadList();
  if (!load_failure.isEmpty()) ShowStatus(load_failure, ErrorColour);
}

void CopyGroupsTab::Build() {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->setSpacing(10);

  auto* explanation = new QLabel(
      QStringLiteral("Lo que pides a la maestra se repite en las esclavas por su factor. Si no "
                     "puede enviarse a todas, no se envía a ninguna. El grupo se elige como "
                     "destino en el panel de operativa."),
      this);
  explanation->setWordWrap(true);
  explanation->setStyleSheet(QStringLiteral("color: %1;").arg(HintColour));
  layout->addWidget(explanation);
  layout->addWidget(Heading(QStringLiteral("Grupos"), this));

  list_ = new QListWidget(this);
  list_->setMinimumHeight(90);
  list_->setMaximumHeight(150);
  connect(list_, &QListWidget::currentRowChanged, this, [this](int row) { LoadGroup(row); });
  layout->addWidget(list_);

  auto* list_buttons = new QHBoxLayout();
  list_buttons->setSpacing(10);
  new_button_ =
      ButtonIcons::WithIcon(new QPushButton(QStringLiteral("Nuevo grupo"), this), kPlusIcon);
  delete_button_ =
      ButtonIcons::WithIcon(new QPushButton(QStringLiteral("Eliminar"), this), kBinIcon);
  connect(new_button_, &QPushButton::clicked, this, [this] { StartNewGroup(); });
  connect(delete_button_, &QPushButton::clicked, this, [this] { DeleteGroup(); });
  list_buttons->addWidget(new_button_);
  list_buttons->addWidget(delete_button_);
  list_buttons->addStretch(1);
  layout->addLayout(list_buttons);
  layout->addSpacing(4);

  name_box_ = new QLineEdit(this);
  layout->addWidget(Field(QStringLiteral("Nombre"), name_box_, this));
  master_box_ = new QComboBox(this);
  FillAccounts(master_box_, accounts_);
  layout->addWidget(Field(QStringLiteral("Maestra"), master_box_, this));

  layout->addWidget(Heading(QStringLiteral("Esclavas (cuenta × multiplicador)"), this));
  rows_layout_ = new QVBoxLayout();
  rows_layout_->setSpacing(6);
  layout->addLayout(rows_layout_);
  add_slave_button_ =
      ButtonIcons::WithIcon(new QPushButton(QStringLiteral("Añadir esclava"), this), kPlusIcon);
  connect(add_slave_button_, &QPushButton::clicked, this, [this] { AddSlaveRow(std::nullopt, 1); });
  layout->addWidget(add_slave_button_, 0, Qt::AlignLeft);

  status_ = new QLabel(this);
  status_->setWordWrap(true);
  layout->addWidget(status_);
  save_button_ = ButtonIcons::WithIcon(new QPushButton(QStringLiteral("Guardar"), this), kDiskIcon);
  save_button_->setMinimumWidth(100);
  connect(save_button_, &QPushButton::clicked, this, [this] { SaveGroup(); });
  layout->addWidget(save_button_, 0, Qt::AlignLeft);
  layout->addStretch(1);
}

// Rebuilds the list from groups_ and loads one group into the editor: the one named by select, or
// the first when select is none or not found. With no groups left, the editor turns to a new one.
void CopyGroupsTab::ReloadList(const std::optional<std::string>& select) {
  int index = 0;
  if (select) {
    const auto found =
        std::find_if(groups_.begin(), groups_.end(),
                     [&](const core::CopyGroup& group) { return group.Name == *select; });
    if (found != groups_.end()) index = static_cast<int>(found - groups_.begin());
  }
  {
    const QSignalBlocker blocker(list_);
    list_->clear();
    for (const core::CopyGroup& group : groups_) {
      list_->addItem(QStringLiteral("%1  (%2 cuentas)")
                         .arg(QString::fromStdString(group.Name))
                         .arg(group.Members().size()));
    }
  }
  if (groups_.empty()) {
    StartNewGroup();
  } else {
    // The row change may already have called LoadGroup through the signal. Loading again gives the
    // same editor, because the slave rows are cleared first.
    list_->setCurrentRow(index);
    LoadGroup(index);
  }
  UpdateDeleteButton();
}

// Makes the group at index the one that a save will replace, overwriting unsaved edits. An index
// outside the list changes nothing. Each group must carry a slave list, as it is dereferenced
// here.
void CopyGroupsTab::LoadGroup(int index) {
  if (index < 0 || index >= static_cast<int>(groups_.size())) return;
  const core::CopyGroup& group = groups_[static_cast<size_t>(index)];
  editing_ = group.Name;
  name_box_->setText(QString::fromStdString(group.Name));
  SelectAccount(master_box_, group.Master);
  ClearSlaveRows();
  for (const core::CopyLink& slave : *group.Slaves) AddSlaveRow(slave.Account, slave.Multiplier);
  status_->clear();
  UpdateDeleteButton();
}

// Detaches the editor from the saved groups; nothing is added to groups_ before SaveGroup runs.
void CopyGroupsTab::StartNewGroup() {
  {
    const QSignalBlocker blocker(list_);
    list_->setCurrentRow(-1);
    list_->clearSelection();
  }
  editing_.reset();
  name_box_->clear();
  master_box_->setCurrentIndex(accounts_.empty() ? -1 : 0);
  ClearSlaveRows();
  AddSlaveRow(std::nullopt, 1);
  if (accounts_.size() < 2) {
    status_->setText(
        QStringLiteral("Hacen falta al menos dos conexiones guardadas (IBKR o Rithmic) para montar "
                       "un grupo."));
  } else {
    status_->clear();
  }
  UpdateDeleteButton();
}

// Appends one row to both the layout and rows_, whose order ReadEditor follows. The pointers in
// rows_ do not own: Qt deletes the boxes and the button with their row widget.
void CopyGroupsTab::AddSlaveRow(const std::optional<std::string>& account, int multiplier) {
  SlaveRow row;
  row.Row = new QWidget(this);
  auto* layout = new QHBoxLayout(row.Row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(12);
  row.Account = new QComboBox(row.Row);
  row.Account->setMinimumWidth(120);
  FillAccounts(row.Account, accounts_);
  SelectAccount(row.Account, account);
  auto* times = new QLabel(QStringLiteral("×"), row.Row);
  row.Multiplier = new QSpinBox(row.Row);
  // The range comes before the value, because a spin box clamps to the range it has: with Qt's
  // default upper limit of 99, a larger multiplier would be cut.
  row.Multiplier->setRange(1, MaxMultiplier);
  row.Multiplier->setSingleStep(1);
  row.Multiplier->setMinimumWidth(90);
  row.Multiplier->setValue(multiplier);
  row.Remove =
      ButtonIcons::WithIcon(new QPushButton(QStringLiteral("Quitar"), row.Row), kMinusIcon);
  connect(row.Remove, &QPushButton::clicked, this,
          [this, widget = row.Row] { RemoveSlaveRow(widget); });
  layout->addWidget(row.Account, 1);
  layout->addWidget(times, 0, Qt::AlignVCenter);
  layout->addWidget(row.Multiplier);
  layout->addWidget(row.Remove);
  rows_layout_->addWidget(row.Row);
  rows_.push_back(row);
}

void CopyGroupsTab::RemoveSlaveRow(QWidget* widget) {
  const auto found = std::find_if(rows_.begin(), rows_.end(),
                                  [&](const SlaveRow& row) { return row.Row == widget; });
  if (found == rows_.end()) return;
  // Leaves rows_ at once, so a save made before the widget is deleted no longer reads the row.
  rows_.erase(found);
  // Later: the click that asked for it is still being delivered to the row's button.
  widget->hide();
  widget->deleteLater();
}

void CopyGroupsTab::ClearSlaveRows() {
  for (const SlaveRow& row : rows_) {
    // deleteLater waits for the event loop; hiding keeps the old rows from showing beside the new
    // ones added right after.
    row.Row->hide();
    row.Row->deleteLater();
  }
  rows_.clear();
}

// Builds a group from what is on screen, without validating it. Rows with no account chosen are
// skipped, and the name loses its outer spaces.
core::CopyGroup CopyGroupsTab::ReadEditor() const {
  std::vector<core::CopyLink> slaves;
  for (const SlaveRow& row : rows_) {
    const std::string account = SelectedAccount(row.Account);
    if (!account.empty()) slaves.push_back({account, row.Multiplier->value()});
  }
  return core::CopyGroup{name_box_->text().trimmed().toStdString(), SelectedAccount(master_box_),
                         std::make_shared<const std::vector<core::CopyLink>>(std::move(slaves))};
}

// Validates, changes groups_, then writes; the first failure ends it with a message and leaves the
// editor as typed. editing_ takes the new name only after the write, so after a failed rename from
// "A" to "B" a retry still finds "A".
void CopyGroupsTab::SaveGroup() {
  core::CopyGroup group = ReadEditor();
  std::optional<std::string> error = core::CopyGroupRules::Validate(group, MaxMultiplier);
  if (!error) {
    // A name clashes only with another group: editing "A" and saving it as "A" is allowed,
    // renaming it to an existing "B" is not, and a new group may take no name in use.
    const bool taken =
        std::any_of(groups_.begin(), groups_.end(), [&](const core::CopyGroup& other) {
          return other.Name == group.Name && (!editing_ || other.Name != *editing_);
        });
    if (taken) error = "Ya existe un grupo llamado «" + group.Name + "»";
  }
  if (error) {
    ShowStatus(QString::fromStdString(*error), ErrorColour);
    return;
  }
  const std::vector<core::CopyGroup> before = groups_;
  const auto edited =
      editing_ ? std::find_if(groups_.begin(), groups_.end(),
                              [&](const core::CopyGroup& other) { return other.Name == *editing_; })
               : groups_.end();
  // Replacing in place keeps the group's position, also when renamed. The group is appended when
  // nothing is being edited or the edited name is not found.
  if (edited != groups_.end()) {
    *edited = group;
  } else {
    groups_.push_back(group);
  }
  if (!Store(before)) return;
  editing_ = group.Name;
  ReloadList(group.Name);
  ShowStatus(QStringLiteral("Guardado"), "white");
}

// Deletes by the saved name in editing_ and not by the text in the name box, which may have been
// altered without saving. After the write the first remaining group is loaded, or a new one
// started.
void CopyGroupsTab::DeleteGroup() {
  if (!editing_) return;
  const std::vector<core::CopyGroup> before = groups_;
  std::erase_if(groups_, [&](const core::CopyGroup& group) { return group.Name == *editing_; });
  if (!Store(before)) return;
  editing_.reset();
  ReloadList();
}

bool CopyGroupsTab::Store(const std::vector<core::CopyGroup>& before) {
  try {
    store_.Save(groups_);
  } catch (...) {
    const std::exception_ptr error = std::current_exception();
    core::AppLog::Warning("No se pudieron guardar los grupos de copia", error);
    groups_ = before;
    ShowStatus(
        QStringLiteral("No se pudo: ") + QString::fromStdString(core::ExceptionMessage(error)),
        ErrorColour);
    return false;
  }
  // Emitted only after a successful save, and outside the try, so a listener that throws is not
  // reported as a failed save. Slots connected directly run before the caller updates editing_ and
  // the list.
  emit destinations_.GroupsChanged();
  return true;
}

void CopyGroupsTab::ShowStatus(const QString& text, const char* colour) {
  status_->setText(text);
  status_->setStyleSheet(QStringLiteral("color: %1;").arg(QString::fromLatin1(colour)));
}

void CopyGroupsTab::UpdateDeleteButton() {
  delete_button_->setEnabled(!groups_.empty() && editing_.has_value());
}

}  // namespace vc::app
