/*
 * Builds one editor per described setting, previews each edit through the changed callback, and
 * settles on a result when the dialog closes. initial_ serves as the starting values, the base for
 * every built result and what a cancel goes back to. Two flags hold previews back: loading_ while
 * the editors are being filled, and closed_ once the outcome is decided.
 */
#include "VelmorinCharts.App/indicators/IndicatorSettingsDialog.h"

#include "VelmorinCharts.App/dialogs/DialogKit.h"

namespace vc::app {
namespace {

constexpr auto kSlidersIcon = "M2.5,5 H13.5 M2.5,11 H13.5 M10,3 V7 M6,9 V13";
constexpr auto kRestoreIcon = "M5,4 L2.5,6.5 L5,9 M2.5,6.5 H10 A3.5,3.5 0 0 1 10,13.5 H6";
constexpr auto kCancelIcon = "M3.5,3.5 L12.5,12.5 M12.5,3.5 L3.5,12.5";
constexpr auto kAcceptIcon = "M3,8.5 L6.5,12 L13,4.5";

// A string_view need not end in a null character, so the length is passed along.
QString Q(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

// When settings is empty, initial_ copies defaults before defaults_ moves from it. That relies on
// initial_ being declared before defaults_ in the class.
IndicatorSettingsDialog::IndicatorSettingsDialog(const QString& title,
                                                 core::IndicatorSettings settings,
                                                 core::IndicatorSettings defaults, Changed changed,
                                                 QWidget* parent)
    : QDialog(parent),
      initial_(settings.HasValue() ? std::move(settings) : defaults),
      defaults_(std::move(defaults)),
      changed_(std::move(changed)) {
  setWindowTitle(QStringLiteral("Ajustes · ") + title);
  restore_ = DialogKit::Action(QStringLiteral("Restaurar valores"),
                               QString::fromLatin1(kRestoreIcon), false, 160);
  cancel_ =
      DialogKit::Action(QStringLiteral("Cancelar"), QString::fromLatin1(kCancelIcon), false, 112);
  accept_ =
      DialogKit::Action(QStringLiteral("Aceptar"), QString::fromLatin1(kAcceptIcon), true, 112);
  DialogKit::Frame(this, QString::fromLatin1(kSlidersIcon), title,
                   QStringLiteral("Los cambios se ven en vivo en el gráfico"),
                   DialogKit::AccentBlue, BuildPage(), restore_, {cancel_, accept_});
  accept_->setDefault(true);
  DialogKit::SizeToContent(this, Width);
  Load(initial_);

  connect(restore_, &QPushButton::clicked, this, [this] {
    // Load is silent, so restoring sends one preview with all the defaults in place instead of one
    // per editor.
    Load(defaults_);
    Preview();
  });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(accept_, &QPushButton::clicked, this, [this] {
    if (closed_) return;
    // Set before accept, which emits finished; otherwise the handler below would put the initial
    // settings back. The result is also stored first, so whoever listens to finished can read it.
    closed_ = true;
    result_ = BuildSettings();
    accept();
  });
  // Any way out but "Aceptar" puts the initial settings back on the chart, once.
  connect(this, &QDialog::finished, this, [this] {
    // exchange returns the old flag and sets it in one step: after "Aceptar" it is already true
    // and nothing is undone.
    if (std::exchange(closed_, true)) return;
    if (changed_) changed_(initial_);
  });
}

// Runs inside the constructor, in the call to Frame, and fills entries_, so Load has to come after
// it. Without initial settings the page has no sections.
QWidget* IndicatorSettingsDialog::BuildPage() {
  QList<QWidget*> sections;
  QList<QWidget*> pending;
  std::optional<std::string_view> group;
  // Turns the rows collected so far into a section and does nothing when there are none, as before
  // the first field. The accents repeat: with five of them, the sixth section has index 5 % 5 = 0
  // and takes the first again.
  const auto close_section = [&] {
    if (pending.isEmpty()) return;
    const QString heading = group ? Q(*group) : QStringLiteral("Ajustes");
    const QColor accent(
        SectionAccents[static_cast<size_t>(sections.size()) % SectionAccents.size()]);
    sections.append(
        DialogKit::Section(QString::fromLatin1(kSlidersIcon), heading, accent, pending));
    section_titles_.append(heading);
    pending.clear();
  };
  if (initial_.HasValue()) {
    for (const core::SettingField& field : core::SettingsReflection::FieldsOf(*initial_.Type())) {
      // Only neighbouring fields are grouped: groups A, A, B, A give three sections, the last
      // headed A again. Leading fields without a group fall under "Ajustes".
      if (field.Info.Group != group) {
        close_section();
        group = field.Info.Group;
      }
      SettingEditor editor = SettingEditor::Build(field, [this] { Preview(); });
      if (field.Info.Tooltip) editor.Row->setToolTip(Q(*field.Info.Tooltip));
      pending.append(editor.Row);
      entries_.push_back(Entry{field, std::move(editor)});
    }
  }
  close_section();
  return DialogKit::Page(sections);
}

void IndicatorSettingsDialog::Load(const core::IndicatorSettings& settings) {
  // The editors are tied to the properties of the initial type, so settings of another type are
  // not loaded and the editors keep their values.
  if (settings.Type() != initial_.Type()) return;
  loading_ = true;
  for (const Entry& entry : entries_) entry.Editor.Write(entry.Field.Property.Read(settings));
  loading_ = false;
}

core::IndicatorSettings IndicatorSettingsDialog::BuildSettings() const {
  if (!initial_.HasValue()) return initial_;
  // The draft starts from the initial settings, not from the last preview, so each result depends
  // only on them and on what the editors hold now.
  core::SettingsDraft draft(initial_);
  for (const Entry& entry : entries_) entry.Field.Property.Write(draft, entry.Editor.Read());
  return draft.Build();
}

void IndicatorSettingsDialog::Preview() {
  // The closed_ check keeps a late edit from reaching the chart after the final settings were
  // decided.
  if (loading_ || closed_ || !changed_) return;
  changed_(BuildSettings());
}

// The pointer stays valid for the dialog's lifetime, because entries_ is filled only during
// construction.
const IndicatorSettingsDialog::Entry* IndicatorSettingsDialog::Find(
    std::string_view property) const {
  for (const Entry& entry : entries_) {
    if (entry.Field.Property.Name() == property) return &entry;
  }
  return nullptr;
}

QWidget* IndicatorSettingsDialog::RowOf(std::string_view property) const {
  const Entry* entry = Find(property);
  return entry ? entry->Editor.Row : nullptr;
}

QWidget* IndicatorSettingsDialog::EditorOf(std::string_view property) const {
  const Entry* entry = Find(property);
  return entry ? entry->Editor.Editor : nullptr;
}

}  // namespace vc::app
