/*
 * Builds the pieces that a dialog body is made of: titled cards, pages, labelled fields,
 * two-column grids, switch rows and buttons. The caller gets a new widget back, and the controls
 * passed in become its children through the layout, so ownership follows the nesting. Pieces are
 * therefore built from the inside out: an editor goes into a field, fields into columns or a card,
 * and cards into a page.
 */
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "VelmorinCharts.App/dialogs/ButtonIcons.h"
#include "VelmorinCharts.App/dialogs/DialogKit.h"
#include "VelmorinCharts.App/dialogs/KitPanel.h"
#include "VelmorinCharts.App/dialogs/KitText.h"
#include "VelmorinCharts.App/dialogs/ToggleRow.h"

namespace vc::app {

namespace {

// Constructing the layout with the owner installs it there, so widgets added later are reparented
// to the owner. The zero margins replace the style's defaults, which would otherwise add to the
// owner's padding.
QVBoxLayout* Stack(QWidget* owner, int spacing) {
  auto* layout = new QVBoxLayout(owner);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(spacing);
  return layout;
}

}  // namespace

QWidget* DialogKit::Section(const QString& icon, const QString& title, const QColor& accent,
                            const QList<QWidget*>& controls) {
  auto* card = new KitPanel;
  card->setObjectName(QStringLiteral("DialogSection"));
  card->SetBackground(SectionBackground);
  card->SetBorder(Separator, QMargins(1, 1, 1, 1));
  card->SetCornerRadius(8);
  card->SetPadding(QMargins(16, 14, 16, 14));

  // KitLabel is given a size and weight but no letter spacing, so the same 12 DemiBold font is
  // built here with one extra pixel between letters and set over the label's own.
  QFont title_font = KitFont(12, QFont::DemiBold);
  title_font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
  // QString::toUpper follows no locale, so the title reads the same everywhere.
  auto* title_label = KitLabel(title.toUpper(), 12, SecondaryText, QFont::DemiBold);
  title_label->setObjectName(QStringLiteral("SectionTitle"));
  title_label->setFont(title_font);
  auto* header = new QHBoxLayout;
  header->setContentsMargins(0, 0, 0, 0);
  header->setSpacing(8);
  header->addWidget(Icon(icon, accent, 16, 1.6), 0, Qt::AlignVCenter);
  header->addWidget(title_label, 1, Qt::AlignVCenter);

  // The header goes in before the controls, so an empty list still gives a card with its title.
  auto* content = Stack(card, 12);
  content->addLayout(header);
  for (QWidget* control : controls) content->addWidget(control);
  return card;
}

QWidget* DialogKit::Page(const QList<QWidget*>& controls) {
  auto* page = new QWidget;
  page->setObjectName(QStringLiteral("DialogPage"));
  auto* layout = Stack(page, 14);
  for (QWidget* control : controls) layout->addWidget(control);
  return page;
}

QWidget* DialogKit::Field(const QString& label, QWidget* editor) {
  auto* field = new QWidget;
  auto* layout = Stack(field, 5);
  auto* label_widget = KitLabel(label, 12.5, SecondaryText, QFont::Normal, true);
  label_widget->setObjectName(QStringLiteral("FieldLabel"));
  layout->addWidget(label_widget);
  // Only the horizontal policy is replaced, so the editor keeps its own vertical behaviour. A
  // width fixed by the caller still wins: an editor fixed at 120 stays at 120.
  QSizePolicy policy = editor->sizePolicy();
  policy.setHorizontalPolicy(QSizePolicy::Expanding);
  editor->setSizePolicy(policy);
  layout->addWidget(editor);
  return field;
}

QWidget* DialogKit::Columns(const QList<QWidget*>& controls) {
  auto* grid_widget = new QWidget;
  auto* grid = new QGridLayout(grid_widget);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(18);
  grid->setVerticalSpacing(12);
  // Equal stretch factors share spare width evenly between the two columns.
  grid->setColumnStretch(0, 1);
  grid->setColumnStretch(1, 1);
  for (int i = 0; i < controls.size(); ++i) {
    const Cell cell = ColumnsCell(i);
    grid->addWidget(controls[i], cell.Row, cell.Column);
  }
  return grid_widget;
}

ToggleSwitch* DialogKit::Switch() {
  auto* toggle = new ToggleSwitch;
  toggle->setMinimumWidth(0);
  return toggle;
}

QWidget* DialogKit::Toggle(const QString& icon, const QString& title, const QString& hint,
                           QAbstractButton* toggle, const QColor& accent) {
  auto* row = new ToggleRow(toggle);
  row->setObjectName(QStringLiteral("ToggleRow"));
  row->SetBackground(ToggleBackground);
  row->SetBorder(Separator, QMargins(1, 1, 1, 1));
  row->SetCornerRadius(6);
  row->SetPadding(QMargins(12, 9, 12, 9));

  auto* title_label = KitLabel(title, 0, PrimaryText);
  title_label->setObjectName(QStringLiteral("ToggleTitle"));
  auto* hint_label = KitLabel(hint, 11.5, SecondaryText, QFont::Normal, true);
  hint_label->setObjectName(QStringLiteral("ToggleHint"));
  auto* texts = new QVBoxLayout;
  texts->setContentsMargins(0, 0, 0, 0);
  texts->setSpacing(1);
  texts->addWidget(title_label);
  texts->addWidget(hint_label);

  auto* label_side = new QHBoxLayout;
  label_side->setContentsMargins(0, 0, 0, 0);
  label_side->setSpacing(12);
  label_side->addWidget(Icon(icon, accent, 16, 1.6), 0, Qt::AlignVCenter);
  label_side->addLayout(texts, 1);

  // Column 0 takes the spare width, which keeps the switch at the right edge. Adding the switch to
  // this grid makes it a child of the row.
  auto* grid = new QGridLayout(row);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(12);
  grid->addLayout(label_side, 0, 0, Qt::AlignVCenter);
  grid->addWidget(toggle, 0, 1, Qt::AlignVCenter);
  grid->setColumnStretch(0, 1);
  return row;
}

QPushButton* DialogKit::Action(const QString& text, const QString& icon, bool primary,
                               int min_width) {
  auto* button = new QPushButton;
  button->setMinimumWidth(min_width);
  button->setCursor(Qt::PointingHandCursor);
  QString sheet = QStringLiteral("QPushButton { padding: 8px 16px; }");
  if (primary) {
    // Style sheet selectors on a dynamic property are matched when the widget is polished, so the
    // property is set before the sheet.
    button->setProperty("primary", true);
    // This replaces the plain sheet instead of adding to it, hence the repeated padding. The
    // single arg() call fills both %1 marks, so background and border get the same colour.
    sheet = QStringLiteral(
                "QPushButton { padding: 8px 16px; background: %1; border: 1px solid %1; "
                "color: white; }"
                "QPushButton:disabled { color: rgba(255, 255, 255, 120); }")
                .arg(CssColour(PrimaryAction));
  }
  button->setStyleSheet(sheet);
  ButtonIcons::SetText(button, text, icon);
  return button;
}

}  // namespace vc::app
