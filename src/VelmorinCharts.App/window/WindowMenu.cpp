/*
 * Turns a set of optional callbacks into four menus, leaving out the entries whose callback is
 * empty. The constructor builds three menus once, while the view menu is emptied and rebuilt each
 * time it is about to show, because its switches report state that changes. Both MenuEntry
 * overloads do the shared work: they decide whether the entry exists, format its text with
 * EntryText and connect the action to a copy of the callback.
 */
#include "VelmorinCharts.App/window/WindowMenu.h"

#include <QAction>
#include <utility>

#include "VelmorinCharts.App/dialogs/MenuIcons.h"

namespace vc::app {

namespace {

// Menu titles are labels too: their access keys follow the same rule.
QString Title(QStringView label) { return WindowMenu::EntryText(label); }

}  // namespace

// The commands are moved into a const member before any menu is built, so the entries built here
// stay valid for the life of the bar and later view rebuilds read the same callbacks.
WindowMenu::WindowMenu(WindowMenuCommands commands, QWidget* parent)
    : QMenuBar(parent), commands_(std::move(commands)) {
  file_ = addMenu(Title(u"_Archivo"));
  view_ = addMenu(Title(u"_Ver"));
  settings_ = addMenu(Title(u"_Configuración"));
  help_ = addMenu(Title(u"A_yuda"));
  BuildFile();
  // Filled on every opening, so its check marks and entries show the window as it is then.
  view_->addAction(QStringLiteral("…"));
  // The first opening also removes the placeholder entry, since BuildView clears whatever the menu
  // holds.
  connect(view_, &QMenu::aboutToShow, this, &WindowMenu::BuildView);
  BuildSettings();
  BuildHelp();
}

QString WindowMenu::EntryText(QStringView label, bool checked, QStringView gesture) {
  QString text = label.toString();
  // Literal ampersands are doubled before the access key is inserted; in the other order the
  // access key's own "&" would be doubled too and show as a character.
  text.replace(u'&', QStringLiteral("&&"));
  // Only the first underscore marks an access key, so "A_yuda" becomes "A&yuda"; later underscores
  // stay visible.
  if (const qsizetype access = text.indexOf(u'_'); access >= 0) text[access] = u'&';
  if (checked) text += CheckSuffix;
  // The gesture comes last because Qt menus show what follows the tab in the shortcut column: a
  // checked "Footprint" with gesture "F" would give "Footprint   ✓", a tab and "F".
  if (!gesture.isEmpty()) text += u'\t' + gesture.toString();
  return text;
}

void WindowMenu::MenuEntry(QMenu* menu, QStringView label,
                           const WindowMenuCommands::Command& command, QStringView gesture) {
  if (!command) return;
  // The icon is looked up by the bare label, so neither the gesture nor a check mark affects the
  // lookup.
  QAction* action = menu->addAction(MenuIcons::For(label), EntryText(label, false, gesture));
  connect(action, &QAction::triggered, menu, [command] { command(); });
}

void WindowMenu::MenuEntry(QMenu* menu, QStringView label, const WindowMenuCommands::Switch& entry,
                           QStringView gesture) {
  // A switch without Toggle is left out whatever its state, and Available is asked only when it
  // was given.
  if (!entry.Toggle || (entry.Available && !entry.Available())) return;
  // A missing IsOn counts as off. The state is read once here, so the mark is as old as the last
  // build of the menu.
  const bool on = entry.IsOn && entry.IsOn();
  QAction* action = menu->addAction(MenuIcons::For(label), EntryText(label, on, gesture));
  connect(action, &QAction::triggered, menu, [toggle = entry.Toggle] { toggle(); });
}

void WindowMenu::BuildFile() {
  // The type of the command picks the MenuEntry overload. Separators are added even when the
  // entries around them are left out; QMenu collapses the surplus ones by default.
  MenuEntry(file_, u"Nueva ventana", commands_.NewWindow, u"Ctrl+N");
  file_->addSeparator();
  MenuEntry(file_, u"Guardar workspace", commands_.SaveWorkspace);
  MenuEntry(file_, u"Exportar ajustes…", commands_.ExportSettings);
  MenuEntry(file_, u"Importar ajustes…", commands_.ImportSettings);
  file_->addSeparator();
  MenuEntry(file_, u"Cerrar todo (órdenes y posición)", commands_.CloseAll);
  MenuEntry(file_, u"Cerrar ventana", commands_.CloseWindow);
}

void WindowMenu::BuildView() {
  // The old actions may be the one being triggered: they go once control is back in the loop.
  for (QAction* action : view_->actions()) {
    // Removal takes effect at once, so the new entries don't mix with the old ones; only the
    // deletion is deferred. The loop runs over a list returned by value, so removing while
    // iterating is fine.
    view_->removeAction(action);
    action->deleteLater();
  }
  MenuEntry(view_, u"Panel izquierdo", commands_.LeftPanel, u"Z");
  MenuEntry(view_, u"Panel de operativa", commands_.TradingPanel, u"T");
  MenuEntry(view_, u"Eventos macro en el gráfico", commands_.MacroEvents);
  MenuEntry(view_, u"Números de contrato en el footprint", commands_.ContractNumbers);
  MenuEntry(view_, u"Footprint", commands_.Footprint);
  MenuEntry(view_, u"Estilo: velas", commands_.CandleStyle);
  MenuEntry(view_, u"Estilo: línea", commands_.LineStyle);
  MenuEntry(view_, u"Estilo: Heikin Ashi", commands_.HeikinAshiStyle);
  MenuEntry(view_, u"POC en las velas", commands_.CandlePointOfControl);
  MenuEntry(view_, u"Griegas de opciones…", commands_.Greeks);
  MenuEntry(view_, u"Cadena de opciones…", commands_.OptionChain);
  MenuEntry(view_, u"Diario de trades…", commands_.Diary);
  MenuEntry(view_, u"Replay de estrategias…", commands_.StrategyReplay);
  MenuEntry(view_, u"Replay en el gráfico…", commands_.ChartReplay);
  MenuEntry(view_, u"Comparación gamma Ruvuro…", commands_.GammaComparison);
  MenuEntry(view_, u"Restablecer vista", commands_.ResetView, u"Home");
  MenuEntry(view_, u"Pantalla completa", commands_.FullScreen, u"F11");
}

void WindowMenu::BuildSettings() {
  MenuEntry(settings_, u"Conexiones…", commands_.Connections);
  MenuEntry(settings_, u"Activos favoritos…", commands_.Favorites);
  MenuEntry(settings_, u"Catálogo de indicadores…", commands_.IndicatorCatalog);
  MenuEntry(settings_, u"Preferencias…", commands_.Preferences);
  MenuEntry(settings_, u"Atajos de teclado…", commands_.Hotkeys);
}

void WindowMenu::BuildHelp() {
  MenuEntry(help_, u"Buscar actualizaciones…", commands_.CheckUpdates);
  help_->addSeparator();
  MenuEntry(help_, u"Acerca de…", commands_.About);
}

}  // namespace vc::app
