/*
 * Runs the window where saved connections are listed, edited, connected and removed. Table and
 * editor signals arrive here, the store or a broker connection is changed, and the widgets are
 * then redrawn from the store and a fresh snapshot by RefreshStatus. Three optional texts carry
 * the state between calls: the selected name, the name being edited (none for a new entry) and the
 * problem on display. Broker changes arrive from other threads and are queued and merged before
 * the same refresh. A failed action refreshes first and reports its problem last.
 */
#include "VelmorinCharts.App/connections/ConnectionsDialog.h"

#include <QHBoxLayout>
#include <QPromise>
#include <QVBoxLayout>
#include <exception>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/brokers/RithmicConnection.h"
#include "VelmorinCharts.App/dialogs/ConfirmDialog.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "core/settings/ConnectionRules.h"
#include "core/util/AppLog.h"
#include "core/util/ContinueOn.h"
#include "core/util/Errors.h"
#include "core/util/ExceptionText.h"

namespace vc::app {

namespace {

using core::ConnectionKind;
using Outcome = std::optional<std::string>;

constexpr auto kPlugIcon =
    u"M5.5,2 V5.5 M10.5,2 V5.5 M3.5,5.5 H12.5 V8.5 A4.5,4.5 0 0 1 3.5,8.5 Z M8,13 V15";
constexpr auto kPlusIcon = u"M8,3 V13 M3,8 H13";
constexpr QRgb kRed = 0xff6b6b;
constexpr QRgb kGrey = 0x808080;
constexpr int kMessageLogMaxHeight = 100;

QString Q(const std::string& text) { return QString::fromStdString(text); }

// A refusal keeps its own words; anything else is an unexpected failure of the user's action.
std::string ProblemText(const std::exception_ptr& error) {
  // Rethrowing is the way to sort an exception_ptr by type. The two refusal types are shown as
  // they are; the rest gets a prefix.
  try {
    std::rethrow_exception(error);
  } catch (const core::ArgumentError& refusal) {
    return refusal.what();
  } catch (const core::KeyNotFoundError& refusal) {
    return refusal.what();
  } catch (...) {
    return "No se pudo: " + core::ExceptionMessage(error);
  }
}

std::string Joined(const std::vector<std::string>& parts, const std::string& separator) {
  std::string text;
  for (const std::string& part : parts) {
    // The separator depends on the text so far, not on the position: {"", "a"} joined with a blank
    // gives "a", and an empty list gives an empty string.
    if (!text.empty()) text += separator;
    text += part;
  }
  return text;
}

}  // namespace

ConnectionsDialog::ConnectionsDialog(core::ConnectionStore& store, IbkrConnection& ibkr,
                                     RithmicConnection& rithmic, QWidget* owner)
    : QDialog(owner), store_(store), ibkr_(ibkr), rithmic_(rithmic) {
  setWindowTitle(QStringLiteral("Conexiones"));
  // An interval of zero with a single shot means the refresh runs once, when control returns to
  // the event loop.
  refresh_timer_.setSingleShot(true);
  refresh_timer_.setInterval(0);
  connect(&refresh_timer_, &QTimer::timeout, this, &ConnectionsDialog::RefreshStatus);

  table_ = new ConnectionsTable;
  status_ = KitLabel(QString(), 0, Qt::white, QFont::DemiBold, true);
  status_->setObjectName(QStringLiteral("ConnectionStatusLine"));
  messages_ = KitLabel(QString(), 11, QColor(kGrey), QFont::Normal, true);
  QFont mono = messages_->font();
  mono.setFamilies({QStringLiteral("Consolas"), QStringLiteral("monospace")});
  messages_->setFont(mono);
  messages_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  auto* message_border = new QFrame;
  message_border->setMaximumHeight(kMessageLogMaxHeight);
  auto* message_layout = new QVBoxLayout(message_border);
  message_layout->setContentsMargins(0, 0, 0, 0);
  message_layout->addWidget(messages_);

  QWidget* section =
      DialogKit::Section(QString::fromUtf16(kPlugIcon), QStringLiteral("Conexiones guardadas"),
                         DialogKit::AccentBlue, {table_, status_, message_border});
  // The editor hides itself on construction, so the first sizing of the dialog leaves it out.
  editor_ = new ConnectionEditor(store_.ProtectsPasswords());

  close_ = DialogKit::Action(QStringLiteral("Cerrar"), QString::fromUtf16(ConfirmDialog::CrossIcon),
                             true, 112);
  DialogKit::Frame(
      this, QString::fromUtf16(kPlugIcon), QStringLiteral("Conexiones"),
      QStringLiteral("IBKR y Rithmic: conexiones guardadas, edición y conexión manual"),
      DialogKit::AccentBlue, DialogKit::Page({section, editor_}), BuildFooter(), {close_});
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  // QDialog raises finished for accept and reject alike, so every normal way of closing stops the
  // refreshes.
  connect(this, &QDialog::finished, this, &ConnectionsDialog::Unsubscribe);

  // The table sends a name, not an entry. Looking it up at click time gives the current data, and
  // a name no longer stored is ignored.
  connect(table_, &ConnectionsTable::EditRequested, this, [this](const std::string& name) {
    if (const auto entry = store_.Find(name)) OpenEditor(*entry);
  });
  connect(table_, &ConnectionsTable::RemoveRequested, this, [this](const std::string& name) {
    if (const auto entry = store_.Find(name)) Remove(*entry);
  });
  connect(table_, &ConnectionsTable::ConnectRequested, this,
          [this](const std::string& name) { RunRowAction(name, true); });
  connect(table_, &ConnectionsTable::DisconnectRequested, this,
          [this](const std::string& name) { RunRowAction(name, false); });
  connect(table_, &ConnectionsTable::AutoConnectChanged, this,
          &ConnectionsDialog::ChangeAutoConnect);
  connect(table_, &ConnectionsTable::ProviderChanged, this, &ConnectionsDialog::ChangeProvider);
  connect(editor_, &ConnectionEditor::SaveRequested, this, &ConnectionsDialog::Save);
  connect(editor_, &ConnectionEditor::CancelRequested, this, &ConnectionsDialog::CancelEdit);

  // Subscribed before the first reading, so a change that falls in between still leads to a
  // refresh. Being queued, it cannot run before the constructor has returned.
  Subscribe();
  const std::optional<core::Connection> initial = store_.InitialConnection();
  // The store's initial connection is preferred and the last used one comes second; ReloadList
  // copes with neither being there.
  ReloadList(initial ? initial->Name : store_.LastUsed());
  DialogKit::SizeToContent(this, Width);
}

QWidget* ConnectionsDialog::BuildFooter() {
  auto* footer = new QWidget;
  auto* layout = new QHBoxLayout(footer);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  add_ibkr_ =
      DialogKit::Action(QStringLiteral("Añadir IBKR"), QString::fromUtf16(kPlusIcon), false, 150);
  add_rithmic_ = DialogKit::Action(QStringLiteral("Añadir Rithmic"), QString::fromUtf16(kPlusIcon),
                                   false, 160);
  // Rithmic entries already saved can still be edited, connected and removed.
  add_rithmic_->setEnabled(false);
  add_rithmic_->setToolTip(QStringLiteral("Disponible cuando Rithmic complete el conformance"));
  layout->addWidget(add_ibkr_);
  layout->addWidget(add_rithmic_);
  connect(add_ibkr_, &QPushButton::clicked, this, [this] { StartNew(ConnectionKind::Ibkr); });
  connect(add_rithmic_, &QPushButton::clicked, this, [this] { StartNew(ConnectionKind::Rithmic); });
  return footer;
}

void ConnectionsDialog::Subscribe() {
  // Raised on any thread: queued to this dialog, and dropped with it.
  connect(&ibkr_, &IbkrConnection::Changed, this, &ConnectionsDialog::ScheduleRefresh,
          Qt::QueuedConnection);
  connect(&rithmic_, &RithmicConnection::Changed, this, &ConnectionsDialog::ScheduleRefresh,
          Qt::QueuedConnection);
}

void ConnectionsDialog::Unsubscribe() {
  disconnect(&ibkr_, nullptr, this, nullptr);
  disconnect(&rithmic_, nullptr, this, nullptr);
  // A refresh already scheduled would otherwise still run after the dialog has finished.
  refresh_timer_.stop();
}

void ConnectionsDialog::ScheduleRefresh() {
  // A burst of changes refreshes the table once.
  if (!refresh_timer_.isActive()) refresh_timer_.start();
}

// Passing no name keeps the current selection. A selection that the store no longer holds falls
// back to the first name, or to none when the list is empty.
void ConnectionsDialog::ReloadList(const std::optional<std::string>& name) {
  names_ = store_.Names();
  if (name) selected_name_ = name;
  if (!selected_name_ || !store_.Find(*selected_name_)) {
    selected_name_ = names_.empty() ? std::nullopt : std::optional(names_.front());
  }
  RefreshStatus();
}

// The single place where the widgets are brought in line with the state. Every entry is judged
// against the same snapshot, so the status line, the editor lock and the rows agree with each
// other.
void ConnectionsDialog::RefreshStatus() {
  names_ = store_.Names();
  const ConnectionFacades facades = ConnectionFacades::Read(ibkr_, &rithmic_);
  const std::optional<core::Connection> selected =
      selected_name_ ? store_.Find(*selected_name_) : std::nullopt;
  const std::optional<core::Connection> editing =
      editing_name_ ? store_.Find(*editing_name_) : std::nullopt;
  const bool editing_connected = editing && IsConnected(*editing, facades);
  // An attempt counts as busy whether it was started here or elsewhere, for instance at start-up,
  // and whichever broker it uses.
  const bool busy = busy_ || facades.RithmicState == RithmicConnectionState::Connecting ||
                    facades.IbkrState == ibkr::TwsConnectionState::Connecting;
  // A running attempt drops the earlier problem, so the red text does not cover the progress text.
  // A problem must therefore be shown after busy_ is cleared.
  if (busy) problem_.reset();

  // The form is locked while the entry being edited is connected or any attempt runs. A new entry
  // has no editing name, so only an attempt locks it.
  editor_->SetInputsEnabled(!editing_connected && !busy);
  add_ibkr_->setEnabled(!busy);

  if (problem_) {
    status_->setText(Q(*problem_));
    SetTextColour(status_, QColor(kRed));
  } else {
    status_->setText(selected
                         ? Q(StatusOf(selected, IsConnected(*selected, facades), busy, facades))
                         : QString());
    SetTextColour(status_, Qt::white);
  }

  // With nothing selected the IBKR messages are shown.
  const std::vector<std::string> recent = selected && selected->Kind == ConnectionKind::Rithmic
                                              ? rithmic_.RecentMessages()
                                              : ibkr_.RecentMessages();
  // Keeps the last MessageLines messages: with three more than that, first is 3 and the oldest
  // three are skipped. The comparison comes first because the sizes are unsigned and a shorter
  // list would wrap around.
  const size_t first = recent.size() > MessageLines ? recent.size() - MessageLines : 0;
  messages_->setText(Q(
      Joined(std::vector<std::string>(recent.begin() + static_cast<ptrdiff_t>(first), recent.end()),
             "\n")));

  std::vector<ConnectionsTable::Entry> entries;
  for (const std::string& name : names_) {
    const std::optional<core::Connection> entry = store_.Find(name);
    // A name whose entry cannot be found is left out of the table.
    if (!entry) continue;
    entries.push_back({*entry, IsConnected(*entry, facades), IsConnecting(*entry, facades)});
  }
  table_->Rebuild(entries, busy);
}

// The text is also kept in problem_, so later refreshes repeat it until another action resets it
// or an attempt begins.
void ConnectionsDialog::ShowProblem(const std::string& text) {
  problem_ = text;
  status_->setText(Q(text));
  SetTextColour(status_, QColor(kRed));
}

// Counts from 2 until a name is free: with "IBKR" and "IBKR 2" stored, the result is "IBKR 3".
std::string ConnectionsDialog::UniqueName(const std::string& base) const {
  if (!store_.Find(base)) return base;
  for (int number = 2;; ++number) {
    const std::string candidate = base + " " + std::to_string(number);
    if (!store_.Find(candidate)) return candidate;
  }
}

// Only fills the form; nothing reaches the store until Save, so cancelling leaves no trace. The
// selection is not moved, and the status line goes on describing the entry selected before.
void ConnectionsDialog::StartNew(ConnectionKind kind) {
  problem_.reset();
  core::Connection entry;
  entry.Kind = kind;
  if (kind == ConnectionKind::Rithmic) {
    entry.Name = UniqueName("Rithmic");
    entry.RithmicGatewayName = std::string(core::RithmicGateways::DefaultName);
    // Relies on DefaultName being a key of Known(), since the iterator is dereferenced directly.
    entry.RithmicUrl = core::RithmicGateways::Known().find(entry.RithmicGatewayName)->second;
  } else {
    entry.Name = UniqueName("IBKR");
    entry.Host = "localhost";
    entry.Port = ConnectionEditor::DefaultPort;
  }
  LoadEditor(entry, true);
  ShowEditor(true);
  RefreshStatus();
}

void ConnectionsDialog::OpenEditor(const core::Connection& connection) {
  problem_.reset();
  LoadEditor(connection, false);
  selected_name_ = connection.Name;
  ShowEditor(true);
  RefreshStatus();
}

void ConnectionsDialog::LoadEditor(const core::Connection& connection, bool is_new) {
  // An empty editing name is what later makes Save add an entry instead of updating one.
  editing_name_ = is_new ? std::nullopt : std::optional(connection.Name);
  // The client id and account come from the live IBKR settings, because the entry has no place for
  // them.
  editor_->Load(connection, ibkr_.Settings());
}

void ConnectionsDialog::ShowEditor(bool visible) {
  // isHidden() tells whether the editor itself was hidden, even while the dialog is not yet on
  // screen, where isVisible() would be false. An unchanged state skips the resizing.
  if (editor_->isHidden() != visible) return;
  editor_->setVisible(visible);
  DialogKit::SizeToContent(this, Width);
}

void ConnectionsDialog::CancelEdit() {
  problem_.reset();
  ShowEditor(false);
  editing_name_.reset();
  RefreshStatus();
}

bool ConnectionsDialog::EditorHolds(const std::string& name) const {
  // False for a new entry, which has no stored name, and for a hidden editor.
  return !editor_->isHidden() && editing_name_ && core::SameConnectionName(*editing_name_, name);
}

void ConnectionsDialog::Save() {
  // Looked up under the name being edited, not the one typed, so a rename keeps the password when
  // its box is left empty. For a new entry it stays empty.
  std::string stored_password;
  if (editing_name_) {
    if (const auto edited = store_.Find(*editing_name_)) stored_password = edited->Password;
  }
  const core::Connection entry = editor_->Read(stored_password);
  std::vector<std::string> others;
  for (const std::string& name : store_.Names()) {
    // The entry's own old name is left out, so saving without renaming is not compared with
    // itself.
    if (!editing_name_ || !core::SameConnectionName(name, *editing_name_)) others.push_back(name);
  }
  const std::vector<std::string> messages = core::ConnectionRules::Validate(entry, others);
  if (!messages.empty()) {
    ShowProblem(Joined(messages, " "));
    return;
  }
  try {
    if (editing_name_) {
      // Addressed by the old name, so a rename replaces the entry and does not add a second one.
      store_.Update(*editing_name_, entry);
    } else {
      store_.Add(entry);
    }
  } catch (...) {
    core::AppLog::Warning("No se pudo guardar la conexión " + entry.Name, std::current_exception());
    ShowProblem(ProblemText(std::current_exception()));
    return;
  }
  problem_.reset();
  // The editor stays open on the saved entry. After adding, this turns the form into an edit of
  // that entry, and after a rename it follows the new name; a second save then updates it.
  editing_name_ = entry.Name;
  ReloadList(entry.Name);
}

void ConnectionsDialog::Remove(const core::Connection& connection) {
  // Asks the connections afresh, because the row clicked may have been drawn before the last
  // change of state.
  if (IsConnected(connection, ConnectionFacades::Read(ibkr_, &rithmic_))) {
    ShowProblem("Desconecta antes de eliminar esta conexión.");
    return;
  }
  try {
    store_.Remove(connection.Name);
  } catch (...) {
    core::AppLog::Warning("No se pudo eliminar la conexión " + connection.Name,
                          std::current_exception());
    ShowProblem(ProblemText(std::current_exception()));
    return;
  }
  problem_.reset();
  // A form left open on the removed entry would try to update a name that is gone. An editor on
  // another entry stays as it is.
  if (editing_name_ && core::SameConnectionName(*editing_name_, connection.Name)) {
    ShowEditor(false);
    editing_name_.reset();
  }
  ReloadList(std::nullopt);
}

void ConnectionsDialog::ChangeAutoConnect(const std::string& name, bool value) {
  problem_.reset();
  try {
    // Works on a copy of the stored entry, so only this flag changes and edits still unsaved in
    // the form are not written along with it.
    std::optional<core::Connection> entry = store_.Find(name);
    if (!entry) throw core::KeyNotFoundError("No existe la conexión " + name + ".");
    entry->AutoConnect = value;
    store_.Update(entry->Name, *entry);
  } catch (...) {
    core::AppLog::Warning("No se pudo cambiar la conexión " + name, std::current_exception());
    // The rebuilt table shows what is stored, not the box's refused state.
    RefreshStatus();
    ShowProblem(ProblemText(std::current_exception()));
    return;
  }
  RefreshStatus();
}

void ConnectionsDialog::ChangeProvider(const std::string& name, bool value) {
  problem_.reset();
  try {
    store_.SetMarketDataProvider(name, value);
  } catch (...) {
    core::AppLog::Warning("No se pudo cambiar la conexión " + name, std::current_exception());
    // Puts the box back to the stored value before the problem is shown.
    RefreshStatus();
    ShowProblem(ProblemText(std::current_exception()));
    return;
  }
  RefreshStatus();
}

void ConnectionsDialog::RunRowAction(const std::string& name, bool connect) {
  const std::optional<core::Connection> entry = store_.Find(name);
  if (!entry) return;
  if (connect) {
    // The returned future is dropped: the outcome is reported by the continuations inside the
    // call.
    ConnectAsync(*entry);
  } else {
    DisconnectAsync(*entry);
  }
}

QFuture<void> ConnectionsDialog::ConnectAsync(const core::Connection& connection) {
  problem_.reset();
  selected_name_ = connection.Name;
  // Set before the refresh, so the form and the table are already locked when the attempt begins.
  busy_ = true;
  RefreshStatus();
  QFuture<Outcome> attempt;
  try {
    if (connection.Kind == ConnectionKind::Rithmic) {
      attempt = rithmic_.ConnectAsync(connection);
    } else {
      const ibkr::TwsConnectionSettings current = ibkr_.Settings();
      // When the form is open on this entry, its client id and account are used even if not saved,
      // since the entry cannot hold them. Host and port still come from the saved entry.
      const bool from_form = EditorHolds(connection.Name);
      // The facade keeps these as its current settings, so later connects reuse them.
      attempt = ibkr_.ConnectAsync(ibkr::TwsConnectionSettings{
          connection.Host, connection.Port, from_form ? editor_->ClientId() : current.ClientId,
          from_form ? editor_->Account() : current.Account, "CME"});
    }
  } catch (...) {
    // An exception thrown before any future exists is wrapped in a failed one, so it takes the
    // same path as a later failure and busy_ is cleared there.
    QPromise<Outcome> failed;
    failed.start();
    failed.setException(std::current_exception());
    failed.finish();
    attempt = failed.future();
  }
  // Copied because the continuations run later, when the caller's connection may be gone.
  const std::string name = connection.Name;
  return core::ContinueOn(this, attempt,
                          [this, name](const Outcome& error) {
                            // The order matters: busy_ is cleared first, or the refresh inside
                            // ReloadList would keep everything locked; the error is shown last, so
                            // that the refresh does not replace it.
                            busy_ = false;
                            if (!error) store_.MarkUsed(name);
                            ReloadList(name);
                            if (error) ShowProblem(*error);
                          })
      .onFailed(this, [this, name] {
        busy_ = false;
        core::AppLog::Warning("No se pudo conectar " + name, std::current_exception());
        ReloadList(name);
        ShowProblem(ProblemText(std::current_exception()));
      });
}

QFuture<void> ConnectionsDialog::DisconnectAsync(const core::Connection& connection) {
  problem_.reset();
  selected_name_ = connection.Name;
  QFuture<void> done;
  if (connection.Kind == ConnectionKind::Rithmic) {
    done = rithmic_.DisconnectAsync();
  } else {
    // The IBKR call returns no future, so an already finished one stands in for it and both kinds
    // share the continuation below.
    ibkr_.Disconnect();
    QPromise<void> finished;
    finished.start();
    finished.finish();
    done = finished.future();
  }
  // busy_ is not set for a disconnection; the rows and the status line are redrawn when it ends,
  // whether it succeeds or fails.
  return core::ContinueOn(this, done, [this] { RefreshStatus(); })
      .onFailed(this, [this, connection] {
        core::AppLog::Warning("No se pudo desconectar " + connection.Name,
                              std::current_exception());
        RefreshStatus();
        ShowProblem(ProblemText(std::current_exception()));
      });
}

}  // namespace vc::app
