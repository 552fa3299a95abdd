/*
 * Checks what a chart window does with key presses: keys typed in a text box, fixed shortcuts,
 * bindings from the hotkey store and trading actions. The tests send key events to a widget and
 * look at whether the press was accepted and at what changed, such as the chart's tool, a signal
 * or the window state. A press the window has no use for stays unaccepted. RunHotkey tries an
 * action by its id, without a key.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <string>

#include "VelmorinCharts.App/dialogs/HotkeysDialog.h"
#include "VelmorinCharts.App/trading/TradingPanel.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/settings/HotkeyStore.h"
#include "core/trading/SimulatedTradingSession.h"
#include "support/FakeBrokerPorts.h"

namespace vc::app {
namespace {

using core::DrawingKind;

// Presses the key on the widget as the keyboard would: unaccepted presses climb to the window.
bool Press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
  QKeyEvent event(QEvent::KeyPress, key, modifiers);
  QApplication::sendEvent(target, &event);
  // False means that each widget the press reached, up to the window, ignored it.
  return event.isAccepted();
}

class ChartWindowKeysTest : public ::testing::Test {
 protected:
  // A destructor's body runs before the members are destroyed, so the window goes while the stores
  // it may point to still exist.
  ~ChartWindowKeysTest() override {
    delete window_.data();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  ChartWindow& Open() {
    ChartWindowInputs inputs;
    inputs.Symbol = "ES";
    inputs.SimulatedSeed = 9;
    inputs.Hotkeys = &hotkeys_;
    window_ = new ChartWindow(std::move(inputs));
    return *window_;
  }

  // Bindings as a hand-edited file may hold them, past what the dialog allows.
  void LoadBindings(const std::string& json) {
    const QString path = dir_.filePath(QStringLiteral("hotkeys.json"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(json.c_str());
    file.close();
    // A second store, read from the file just written; hotkeys_ has no file. Open() passes
    // hotkeys_, so a test that wants these bindings must build its window with hotkeys_file_
    // itself.
    hotkeys_file_.emplace(path.toStdString());
    hotkeys_file_->Load();
  }

  QTemporaryDir dir_;
  core::HotkeyStore hotkeys_{std::nullopt};
  std::optional<core::HotkeyStore> hotkeys_file_;
  QPointer<ChartWindow> window_;
};

TEST_F(ChartWindowKeysTest, ABoundKeyTypedInATextBoxDoesNothing) {
  ASSERT_EQ(hotkeys_.SetSequence(core::HotkeyActions::ToolId(DrawingKind::Rectangle), "F6"), "");
  ChartWindow& window = Open();
  // The box gets the focus as well as the press, as in real typing.
  window.Ticker()->Box()->setFocus();
  EXPECT_FALSE(Press(window.Ticker()->Box(), Qt::Key_F6));
  EXPECT_FALSE(window.Chart()->Tool().has_value());
  // Nor a fixed shortcut.
  QSignalSpy new_window(&window, &ChartWindow::NewWindowRequested);
  Press(window.Ticker()->Box(), Qt::Key_N, Qt::ControlModifier);
  EXPECT_EQ(new_window.count(), 0);

  window.Chart()->setFocus();
  // The same key now works from the chart, so it was the text box that stopped it before, not a
  // missing binding.
  EXPECT_TRUE(Press(window.Chart(), Qt::Key_F6));
  EXPECT_EQ(window.Chart()->Tool(), DrawingKind::Rectangle);
}

// Z has two possible uses here, and the docked panel decides. Without one the press reaches the
// binding and picks the trend line; with one it hides or shows the panel and the binding is not
// run.
TEST_F(ChartWindowKeysTest, ZTogglesTheLeftPanelAndWithoutOneReachesTheBindings) {
  LoadBindings(R"({"bindings": {"tool_trend_line": "Z"}})");
  ChartWindowInputs inputs;
  inputs.Symbol = "ES";
  inputs.SimulatedSeed = 9;
  inputs.Hotkeys = &*hotkeys_file_;
  window_ = new ChartWindow(std::move(inputs));
  ChartWindow& window = *window_;

  EXPECT_TRUE(Press(&window, Qt::Key_Z));
  EXPECT_EQ(window.Chart()->Tool(), DrawingKind::TrendLine);

  // Cleared so that a tool found after the next press could only have come from that press.
  window.Chart()->SetTool(std::nullopt);
  auto* panel = new QWidget;
  window.DockLeftPanel(panel);
  EXPECT_TRUE(Press(&window, Qt::Key_Z));
  EXPECT_TRUE(panel->isHidden());
  EXPECT_FALSE(window.Chart()->Tool().has_value());
  EXPECT_TRUE(Press(&window, Qt::Key_Z));
  EXPECT_FALSE(panel->isHidden());
}

TEST_F(ChartWindowKeysTest, OnlyCtrlAloneWithNAsksForANewWindow) {
  ASSERT_EQ(hotkeys_.SetSequence(core::HotkeyActions::ToolId(DrawingKind::FibRetracement),
                                 "Ctrl+Shift+N"),
            "");
  ChartWindow& window = Open();
  QSignalSpy new_window(&window, &ChartWindow::NewWindowRequested);
  EXPECT_TRUE(Press(&window, Qt::Key_N, Qt::ControlModifier));
  ASSERT_EQ(new_window.count(), 1);
  // The signal's first argument is the window's symbol, which the spy keeps as a QVariant.
  EXPECT_EQ(new_window[0][0].value<std::string>(), "ES");

  // One more modifier makes it another key: the press passes the fixed shortcut by, the count
  // stays at 1 and the store's binding runs.
  EXPECT_TRUE(Press(&window, Qt::Key_N, Qt::ControlModifier | Qt::ShiftModifier));
  EXPECT_EQ(new_window.count(), 1);
  EXPECT_EQ(window.Chart()->Tool(), DrawingKind::FibRetracement);
}

TEST_F(ChartWindowKeysTest, TradingActionsNeedAPanelButTheCursorToolDoesNot) {
  ChartWindow& window = Open();
  // RunHotkey tells whether the action was handled: false for a trading action without a panel,
  // and likewise for an unknown id.
  EXPECT_FALSE(window.Keys().RunHotkey(core::HotkeyActions::CloseAll));
  // Q is "close_all" by default: unhandled, the press stays free.
  EXPECT_FALSE(Press(&window, Qt::Key_Q));
  EXPECT_FALSE(window.Keys().RunHotkey("unknown_action"));

  window.Chart()->SetTool(DrawingKind::HorizontalLine);
  EXPECT_TRUE(window.Keys().RunHotkey(core::HotkeyActions::CursorTool));
  EXPECT_FALSE(window.Chart()->Tool().has_value());
}

TEST_F(ChartWindowKeysTest, AModifierAloneDoesNothing) {
  ChartWindow& window = Open();
  window.Chart()->SetTool(DrawingKind::HorizontalLine);
  // Pressing Ctrl by itself arrives as Key_Control with the Ctrl modifier set. It must neither
  // count as a binding nor drop the chosen tool.
  for (const auto& [key, modifier] :
       {std::pair{Qt::Key_Control, Qt::ControlModifier},
        std::pair{Qt::Key_Shift, Qt::ShiftModifier}, std::pair{Qt::Key_Alt, Qt::AltModifier}}) {
    EXPECT_FALSE(Press(&window, key, modifier));
  }
  EXPECT_EQ(window.Chart()->Tool(), DrawingKind::HorizontalLine);
}

TEST_F(ChartWindowKeysTest, F11SwitchesFullScreenBothWays) {
  ChartWindow& window = Open();
  EXPECT_TRUE(Press(&window, Qt::Key_F11));
  // The state flag is tested and not the window's size, which would depend on the screen.
  EXPECT_TRUE(window.windowState().testFlag(Qt::WindowFullScreen));
  EXPECT_TRUE(Press(&window, Qt::Key_F11));
  EXPECT_FALSE(window.windowState().testFlag(Qt::WindowFullScreen));
}

TEST_F(ChartWindowKeysTest, ABindingChangedInTheDialogAppliesAtTheNextPress) {
  ChartWindow& window = Open();
  EXPECT_FALSE(Press(&window, Qt::Key_F7));
  // The dialog edits the very store the window points to, and nothing else is called between the
  // change and the press.
  HotkeysDialog dialog(hotkeys_);
  dialog.Assign(core::HotkeyActions::ToolId(DrawingKind::Short), "F7");
  EXPECT_TRUE(Press(&window, Qt::Key_F7));
  EXPECT_EQ(window.Chart()->Tool(), DrawingKind::Short);
}

TEST_F(ChartWindowKeysTest, WithAMainPanelTheTradingKeysAreHandled) {
  ChartWindow& window = Open();
  // Declared before the panel, which gets a pointer to it, and so destroyed after it.
  test::FakeIbkrConnection broker;
  auto panel = std::make_unique<TradingPanel>(core::BrokerPorts{&broker, nullptr, nullptr},
                                              [] { return core::ChartSnapshotPtr(); });
  panel->SetInstrument(core::Instruments::Get("ES"));
  panel->InstallSession(
      std::make_shared<core::SimulatedTradingSession>(core::Instruments::Get("ES"), 50),
      {.ContractLabel = "ES", .Symbol = "ES"});
  // The window gets a plain pointer. The unique_ptr still owns the panel and deletes it at the end
  // of the test, before the fixture deletes the window.
  window.AttachTradingPanel(panel.get());
  // The starting state is read, not assumed: T flips it and the named action flips it back.
  const bool hidden = panel->isHidden();
  // T is "toggle_trading_panel" by default.
  EXPECT_TRUE(Press(&window, Qt::Key_T));
  EXPECT_EQ(panel->isHidden(), !hidden);
  EXPECT_TRUE(window.Keys().RunHotkey(core::HotkeyActions::ToggleTradingPanel));
  EXPECT_EQ(panel->isHidden(), hidden);
  // With a panel and a session in place this is handled, where the same call without a panel gave
  // false.
  EXPECT_TRUE(window.Keys().RunHotkey(core::HotkeyActions::CloseAll));
  EXPECT_TRUE(window.Keys().RunHotkey(core::HotkeyActions::CancelOrders));
  // Runs what the actions queued while the panel and the broker still exist.
  QCoreApplication::processEvents();
}

}  // namespace
}  // namespace vc::app
