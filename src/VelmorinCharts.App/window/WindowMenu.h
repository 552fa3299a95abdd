#pragma once

#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QStringView>
#include <functional>

namespace vc::app {

// What a chart window's menu offers. Every entry is a command; an absent command leaves its
// entry out, so a window offers only what it has.
struct WindowMenuCommands {
  using Command = std::function<void()>;

  // An entry of the view menu with a check mark, evaluated each time the menu opens.
  struct Switch {
    std::function<bool()> IsOn;
    Command Toggle;
    // Absent: always offered while Toggle is given.
    std::function<bool()> Available;
  };

  // "_Archivo"
  Command NewWindow;
  Command SaveWorkspace;
  Command ExportSettings;
  Command ImportSettings;
  Command CloseAll;  // "Cerrar todo (órdenes y posición)": the main trading panel's close-all
  Command CloseWindow;
  // "_Ver", rebuilt on every opening
  Switch LeftPanel;
  Switch TradingPanel;
  Switch MacroEvents;
  Switch ContractNumbers;
  Switch Footprint;
  Switch CandleStyle;
  Switch LineStyle;
  Switch HeikinAshiStyle;
  Switch CandlePointOfControl;
  Command Greeks;
  Command OptionChain;
  Command Diary;
  Command StrategyReplay;
  Command ChartReplay;
  Command GammaComparison;
  Command ResetView;
  Switch FullScreen;
  // "_Configuración"
  Command Connections;
  Command Favorites;
  Command IndicatorCatalog;
  Command Preferences;
  Command Hotkeys;
  // "A_yuda"
  Command CheckUpdates;
  Command About;
};

// The menu bar of a chart window: four menus built from the commands. Key gestures are shown
// beside their entries as text only; the window's key handling owns the keys themselves. UI
// thread.
class WindowMenu : public QMenuBar {
  Q_OBJECT

 public:
  static constexpr QStringView CheckSuffix = u"   ✓";

  explicit WindowMenu(WindowMenuCommands commands, QWidget* parent = nullptr);

  QMenu* FileMenu() const { return file_; }
  QMenu* ViewMenu() const { return view_; }
  QMenu* SettingsMenu() const { return settings_; }
  QMenu* HelpMenu() const { return help_; }

  // The entry's text: the label with "_" access keys as "&", the check suffix when on, and the
  // gesture after a tab.
  static QString EntryText(QStringView label, bool checked = false, QStringView gesture = {});

 private:
  void BuildFile();
  void BuildView();
  void BuildSettings();
  void BuildHelp();
  static void MenuEntry(QMenu* menu, QStringView label, const WindowMenuCommands::Command& command,
                        QStringView gesture = {});
  static void MenuEntry(QMenu* menu, QStringView label, const WindowMenuCommands::Switch& entry,
                        QStringView gesture = {});

  const WindowMenuCommands commands_;
  QMenu* file_ = nullptr;
  QMenu* view_ = nullptr;
  QMenu* settings_ = nullptr;
  QMenu* help_ = nullptr;
};

}  // namespace vc::app
