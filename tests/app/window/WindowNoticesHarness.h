#pragma once

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "VelmorinCharts.App/brokers/IbkrConnection.h"
#include "VelmorinCharts.App/shell/LegalGate.h"
#include "VelmorinCharts.App/trading/TradingPanel.h"
#include "VelmorinCharts.App/window/ChartWindow.h"
#include "core/app/AlertLog.h"
#include "support/FakeBrokerPorts.h"

namespace vc::app {

// A chart window whose clock, sounds and pushes are in the test's hands, with trading panels
// over sessions the test gives.
class WindowNoticesHarness : public ::testing::Test {
 protected:
  struct SentPush {
    std::string Topic;
    std::string Server;
    std::string Title;
    std::string Message;
    bool operator==(const SentPush&) const = default;
  };

  static constexpr double kNow = 1'700'000'000;

  WindowNoticesHarness() {
    LegalGate::SetAcceptance(std::make_shared<core::LegalAcceptance>(
        dir_.filePath(QStringLiteral("legal_acceptance.json")).toStdString()));
  }
  ~WindowNoticesHarness() override {
    // A panel attached to a side pane lives in the window: it goes first.
    panels_.clear();
    delete window_.data();
    LegalGate::SetAcceptance(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  ChartWindow& Open(const std::string& symbol = "ES", bool with_ibkr = false,
                    MacroCalendarService* calendar = nullptr) {
    ChartWindowInputs inputs;
    inputs.Symbol = symbol;
    inputs.SimulatedSeed = 11;
    inputs.PreferencesStore.emplace(
        dir_.filePath(QStringLiteral("preferences.json")).toStdString());
    inputs.Alerts = &alerts_;
    if (with_ibkr) inputs.Ibkr = &ibkr_;
    // The window builds no panels of its own: the test gives them.
    inputs.Measurement = true;
    inputs.MacroCalendar = calendar;
    inputs.Clock = [this] { return now_; };
    inputs.PlaySound = [this](std::string_view choice) { sounds_.emplace_back(choice); };
    inputs.Push = [this](std::string_view topic, std::string_view server, std::string_view title,
                         std::string_view message) {
      pushes_.push_back(
          {std::string(topic), std::string(server), std::string(title), std::string(message)});
    };
    window_ = new ChartWindow(std::move(inputs));
    return *window_;
  }

  // Saves the window's preferences changed by `change`.
  void Prefer(const std::function<void(core::Preferences&)>& change) {
    core::Preferences preferences = window_->Preferences();
    change(preferences);
    window_->SavePreferences(preferences);
  }

  // Pushes of orders on the "alertas" topic of a test server.
  static void PushOrders(core::Preferences& preferences) {
    preferences.NtfyTopic = "alertas";
    preferences.NtfyServer = "https://ntfy.example";
    preferences.NtfyOrders = true;
  }

  // A panel of the chart's instrument over the session; the test owns it.
  TradingPanel* Panel(std::shared_ptr<core::ITradingSession> session,
                      const std::string& symbol = "ES") {
    auto panel = std::make_unique<TradingPanel>(core::BrokerPorts{&broker_, nullptr, nullptr},
                                                [] { return core::ChartSnapshotPtr(); });
    panel->SetInstrument(core::Instruments::Get(symbol));
    panel->InstallSession(std::move(session), {.ContractLabel = "MES", .Symbol = "MES"});
    QCoreApplication::processEvents();
    panels_.push_back(std::move(panel));
    return panels_.back().get();
  }

  QTemporaryDir dir_;
  double now_ = kNow;
  core::AlertLog alerts_;
  IbkrConnection ibkr_{std::nullopt};
  test::FakeIbkrConnection broker_;
  std::vector<std::string> sounds_;
  std::vector<SentPush> pushes_;
  std::vector<std::unique_ptr<TradingPanel>> panels_;
  QPointer<ChartWindow> window_;
};

}  // namespace vc::app
