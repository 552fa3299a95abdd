/*
 * Fills the two dialog hooks of ChartStrategies: choosing goes straight to StrategyCatalogDialog,
 * while editing passes through a lambda that adapts the caller's apply callback to the type
 * StrongObSettingsDialog takes.
 */
#include "VelmorinCharts.App/strategies/ProgramStrategyDialogs.h"

#include <QString>
#include <utility>

#include "VelmorinCharts.App/strategies/StrategyCatalogDialog.h"
#include "VelmorinCharts.App/strategies/StrongObSettingsDialog.h"

namespace vc::app {

ChartStrategies::Dialogs ProgramStrategyDialogs() {
  ChartStrategies::Dialogs dialogs;
  dialogs.Choose = &StrategyCatalogDialog::ShowAsync;
  dialogs.Edit = [](QWidget* owner, const core::AutoStrategySettings& settings, bool is_new,
                    ChartStrategies::ApplyObFunction apply) {
    // The dialog wants an apply error as a QString, so the std::string is converted from UTF-8; no
    // error stays nullopt.
    StrongObSettingsDialog::ApplyFunction shown =
        [apply = std::move(apply)](const core::StrongObSettings& ob) -> std::optional<QString> {
      const std::optional<std::string> error = apply(ob);
      if (!error) return std::nullopt;
      return QString::fromStdString(*error);
    };
    return StrongObSettingsDialog::ShowAsync(owner, settings, is_new, std::move(shown));
  };
  return dialogs;
}

}  // namespace vc::app
