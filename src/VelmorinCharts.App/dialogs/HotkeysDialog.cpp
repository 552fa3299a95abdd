/*
 * Shows one editable row per hot-key action, grouped by section, followed by the fixed shortcuts
 * as plain text and a line for messages. The store holds the only copy of the bindings: a field
 * reports a combination, Assign passes it to the store, and Refresh then rewrites the fields from
 * what the store holds. Rows are created only during construction, and the lookups by action id
 * search that same list.
 */
#include "VelmorinCharts.App/dialogs/HotkeysDialog.h"

#include <QHBoxLayout>
#include <exception>

#include "VelmorinCharts.App/dialogs/ButtonIcons.h"
#include "VelmorinCharts.App/dialogs/ConfirmDialog.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/dialogs/ModalFuture.h"

namespace vc::app {

namespace {

using core::HotkeyAction;
using core::HotkeySection;

constexpr auto kKeyIcon =
    u"M2.5,8 A2.5,2.5 0 1 0 7.5,8 A2.5,2.5 0 1 0 2.5,8 Z M7.5,8 H14 M11.5,8 V10.5 M13.5,8 V10";
constexpr auto kUndoIcon = u"M5,4 L2.5,6.5 L5,9 M2.5,6.5 H10 A3.5,3.5 0 0 1 10,13.5 H6";
constexpr auto kMinusIcon = u"M3,8 H13";
constexpr auto kTradingIcon = u"M2.5,13 L7,8.5 L9.5,11 L13.5,3.5 M9.5,3.5 H13.5 V7.5";
constexpr auto kDrawingIcon = u"M2,13.5 H14 M3,10.5 L6.5,6.5 L9,9 L13,3.5";
constexpr QRgb kMessageColour = 0xf85149;
constexpr int kMessageMinHeight = 20;
constexpr int kRemoveMargin = 10;

// Passes the length explicitly because a string_view need not end in a null character.
QString Q(std::string_view text) { return QString::fromUtf8(text.data(), text.size()); }

}  // namespace

HotkeysDialog::HotkeysDialog(core::HotkeyStore& store, QWidget* owner)
    : QDialog(owner), store_(store) {
  setWindowTitle(QStringLiteral("Atajos de teclado"));

  struct SectionLook {
    HotkeySection Section;
    const char16_t* Icon;
    QColor Accent;
  };
  // The order here is the order on screen. An action whose section is not listed gets no row, and
  // Field() and RemoveButton() then return null for its id.
  const SectionLook looks[] = {
      {HotkeySection::Trading, kTradingIcon, DialogKit::AccentBlue},
      {HotkeySection::Drawing, kDrawingIcon, DialogKit::AccentViolet},
  };
  QList<QWidget*> sections;
  for (const SectionLook& look : looks) {
    QList<QWidget*> rows;
    // Goes through the whole table once per section, so rows keep the table's order within their
    // section.
    for (const HotkeyAction& action : core::HotkeyActions::All()) {
      if (action.Section == look.Section) rows.append(Row(action));
    }
    sections.append(DialogKit::Section(QString::fromUtf16(look.Icon),
                                       Q(core::HotkeySectionLabel(look.Section)), look.Accent,
                                       rows));
  }
  QList<QWidget*> fixed;
  for (const core::HotkeyStore::FixedShortcut& shortcut : core::HotkeyStore::FixedShortcuts) {
    QLabel* line = KitLabel(FixedLine(shortcut), 0, DialogKit::SecondaryText);
    // Kept as well as shown, so FixedLines() can read the texts back from the labels.
    fixed_lines_.push_back(line);
    fixed.append(line);
  }
  sections.append(DialogKit::Section(QString::fromUtf16(kKeyIcon),
                                     QStringLiteral("Fijos (no se pueden cambiar)"),
                                     DialogKit::AccentAmber, fixed));
  message_ = KitLabel(QString(), 0, QColor(kMessageColour), QFont::Normal, true);
  message_->setObjectName(QStringLiteral("HotkeyMessage"));
  // Keeps its place whether or not a message shows, so nothing jumps.
  message_->setMinimumHeight(kMessageMinHeight);
  sections.append(message_);

  reset_ = DialogKit::Action(QStringLiteral("Restablecer todos"), QString::fromUtf16(kUndoIcon),
                             false, 170);
  close_ = DialogKit::Action(QStringLiteral("Cerrar"), QString::fromUtf16(ConfirmDialog::CrossIcon),
                             true, 112);
  DialogKit::Frame(this, QString::fromUtf16(kKeyIcon), QStringLiteral("Atajos de teclado"),
                   QStringLiteral("Pulsa el campo y teclea la combinación que quieras"),
                   DialogKit::AccentBlue, DialogKit::Page(sections), reset_, {close_});
  close_->setDefault(true);
  // Enter closes the window until the user picks a field; a field would take Enter as a key.
  close_->setFocus();
  DialogKit::SizeToContent(this, Width);

  connect(reset_, &QPushButton::clicked, this, &HotkeysDialog::ResetAll);
  connect(close_, &QPushButton::clicked, this, &QDialog::accept);
  // The fields were created empty; this fills them with the store's bindings once all the rows
  // exist.
  Refresh();
}

// Builds the widgets of one action and records them in rows_. The label takes the stretch, which
// lines up the fields and buttons at the right edge.
QWidget* HotkeysDialog::Row(const HotkeyAction& action) {
  auto* row = new QWidget;
  auto* layout = new QHBoxLayout(row);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(KitLabel(Q(action.Label), 0, DialogKit::PrimaryText), 1, Qt::AlignVCenter);

  auto* field = new HotkeyCaptureField;
  field->setObjectName(Q(action.Id));
  layout->addWidget(field, 0, Qt::AlignVCenter);
  layout->addSpacing(kRemoveMargin);
  auto* remove = new QPushButton;
  remove->setCursor(Qt::PointingHandCursor);
  ButtonIcons::SetText(remove, QStringLiteral("Quitar"), QString::fromUtf16(kMinusIcon));
  layout->addWidget(remove, 0, Qt::AlignVCenter);

  // The lambda captures the id itself, not the action reference, which is a parameter that ends
  // with this call.
  connect(field, &HotkeyCaptureField::Captured, this,
          [this, id = action.Id](const std::string& sequence) { Assign(id, sequence); });
  // Removing a key is an assignment of empty text, so it takes the same path as a captured
  // combination, message and refresh included.
  connect(remove, &QPushButton::clicked, this, [this, id = action.Id] { Assign(id, ""); });
  // These are plain pointers for lookup; the row widget becomes the parent of both through its
  // layout and deletes them.
  rows_.push_back({action.Id, field, remove});
  return row;
}

QString HotkeysDialog::FixedLine(const core::HotkeyStore::FixedShortcut& shortcut) {
  return Q(shortcut.Sequence) + QStringLiteral("  ·  ") + Q(shortcut.Label);
}

// The store's answer replaces the message whatever it is, so a successful change also wipes the
// reason of an earlier refusal. Refresh runs in both cases: after a refusal the field still shows
// the binding the store kept.
void HotkeysDialog::Assign(std::string_view action_id, std::string_view key_text) {
  message_->setText(Q(store_.SetSequence(action_id, key_text)));
  Refresh();
}

// Rewrites every row, not just the one edited, so the window needs no record of which bindings a
// change touched.
void HotkeysDialog::Refresh() {
  for (const ActionRow& row : rows_) row.Field->setText(Q(store_.Sequence(row.ActionId)));
}

void HotkeysDialog::ResetAll() {
  store_.ResetAll();
  Refresh();
  message_->clear();
}

// The pointer refers to an element of rows_ and stays valid because the vector grows only while
// the constructor runs.
const HotkeysDialog::ActionRow* HotkeysDialog::Find(std::string_view action_id) const {
  for (const ActionRow& row : rows_) {
    if (row.ActionId == action_id) return &row;
  }
  return nullptr;
}

HotkeyCaptureField* HotkeysDialog::Field(std::string_view action_id) const {
  const ActionRow* row = Find(action_id);
  return row ? row->Field : nullptr;
}

QPushButton* HotkeysDialog::RemoveButton(std::string_view action_id) const {
  const ActionRow* row = Find(action_id);
  return row ? row->Remove : nullptr;
}

QStringList HotkeysDialog::FixedLines() const {
  QStringList lines;
  for (const QLabel* line : fixed_lines_) lines.append(line->text());
  return lines;
}

QFuture<void> HotkeysDialog::ShowAsync(QWidget* owner, core::HotkeyStore& store) {
  try {
    // The dialog has no result to report, so a dummy true serves both as the value on closing and
    // as the fallback, and the continuation drops it to give a QFuture<void>.
    return OpenModal(
               new HotkeysDialog(store, owner), [](QDialog*, int) { return true; }, true)
        .then([](bool) {});
  } catch (...) {
    return FailedFuture<void>(std::current_exception());
  }
}

}  // namespace vc::app
