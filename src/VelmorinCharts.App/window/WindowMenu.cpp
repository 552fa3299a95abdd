#include "VelmorinCharts.App/window/WindowMenu.h"

#include <QAction>
#include <utility>

#include "VelmorinCharts.App/dialogs/MenuIcons.h"

namespace vc::app {

namespace {

// Menu titles are labels too: their access keys follow the same rule.
QString Title(QStringView label) { return WindowMenu::EntryText(label); }

}  // namespace

WindowMenu::WindowMenu(WindowMenuCommands commands, QWidget* parent)
    : QMenuBar(parent), commands_(std::move(commands)) {
  file_ = addMenu(Title(u"_Archivo"));
  view_ = addMenu(Title(u"_Ver"));
  settings_ = addMenu(Title(u"_Configuración"));
  help_ = addMenu(Title(u"A_yuda"));
  BuildFile();
  // Filled on every opening, so its check marks and entries show the window as it is then.
  view_->addAction(QStringLiteral("…"));
  connect(view_, &QMenu::aboutToShow, this, &WindowMenu::BuildView);
  BuildSettings();
  BuildHelp();
}

QString WindowMenu::EntryText(QStringView label, bool checked, QStringView gesture) {
  QString text = label.toString();
  text.replace(u'&', QStringLiteral("&&"));
  if (const qsizetype access = text.indexOf(u'_'); access >= 0) text[access] = u'&';
  if (checked) text += CheckSuffix;
  if (!gesture.isEmpty()) text += u'\t' + gesture.toString();
  return text;
}

void WindowMenu::Add(QMenu* menu, QStringView label, const WindowMenuCommands::Command& command,
                     QStringView gesture) {
  if (!command) return;
  QAction* action = menu->addAction(MenuIcons::For(label), EntryText(label, false, gesture));
  connect(action, &QAction::triggered, menu, [command] { command(); });
}

void WindowMenu::Add(QMenu* menu, QStringView label, const WindowMenuCommands::Switch& entry,
                     QStringView gesture) {
  if (!entry.Toggle || (entry.Available && !entry.Available())) return;
  const bool on = entry.IsOn && entry.IsOn();
  QAction* action = menu->addAction(MenuIcons::For(label), EntryText(label, on, gesture));
  connect(action, &QAction::triggered, menu, [toggle = entry.Toggle] { toggle(); });
}

void WindowMenu::BuildFile() {
  Add(file_, u"Nueva ventana", commands_.NewWindow, u"Ctrl+N");
  file_->addSeparator();
  Add(file_, u"Guardar workspace", commands_.SaveWorkspace);
  Add(file_, u"Exportar ajustes…", commands_.ExportSettings);
  Add(file_, u"Importar ajustes…", commands_.ImportSettings);
  file_->addSeparator();
  Add(file_, u"Cerrar todo (órdenes y posición)", commands_.CloseAll);
  Add(file_, u"Cerrar ventana", commands_.CloseWindow);
}

void WindowMenu::BuildView() {
  // The old actions may be the one being triggered: they go once control is back in the loop.
  for (QAction* action : view_->actions()) {
    view_->removeAction(action);
    action->deleteLater();
  }
  Add(view_, u"Panel izquierdo", commands_.LeftPanel, u"Z");
  Add(view_, u"Panel de operativa", commands_.TradingPanel, u"T");
  Add(view_, u"Eventos macro en el gráfico", commands_.MacroEvents);
  Add(view_, u"Números de contrato en el footprint", commands_.ContractNumbers);
  Add(view_, u"Footprint", commands_.Footprint);
  Add(view_, u"Estilo: velas", commands_.CandleStyle);
  Add(view_, u"Estilo: línea", commands_.LineStyle);
  Add(view_, u"Estilo: Heikin Ashi", commands_.HeikinAshiStyle);
  Add(view_, u"POC en las velas", commands_.CandlePointOfControl);
  Add(view_, u"Griegas de opciones…", commands_.Greeks);
  Add(view_, u"Cadena de opciones…", commands_.OptionChain);
  Add(view_, u"Diario de trades…", commands_.Diary);
  Add(view_, u"Replay de estrategias…", commands_.StrategyReplay);
  Add(view_, u"Replay en el gráfico…", commands_.ChartReplay);
  Add(view_, u"Comparación gamma Ruvuro…", commands_.GammaComparison);
  Add(view_, u"Restablecer vista", commands_.ResetView, u"Home");
  Add(view_, u"Pantalla completa", commands_.FullScreen, u"F11");
}

void WindowMenu::BuildSettings() {
  Add(settings_, u"Conexiones…", commands_.Connections);
  Add(settings_, u"Activos favoritos…", commands_.Favorites);
  Add(settings_, u"Catálogo de indicadores…", commands_.IndicatorCatalog);
  Add(settings_, u"Preferencias…", commands_.Preferences);
  Add(settings_, u"Atajos de teclado…", commands_.Hotkeys);
}

void WindowMenu::BuildHelp() {
  Add(help_, u"Buscar actualizaciones…", commands_.CheckUpdates);
  help_->addSeparator();
  Add(help_, u"Acerca de…", commands_.About);
}

}  // namespace vc::app
