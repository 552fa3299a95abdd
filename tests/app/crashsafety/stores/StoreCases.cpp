/*
 * Joins the settings, state file and database cases into one list, built on the first call and
 * kept, and finds a case in it by exact name.
 */
#include "app/crashsafety/stores/StoreCase.h"

namespace vc::test::crash {

const std::vector<NamedCase>& StoreCases() {
  static const std::vector<NamedCase> cases = [] {
    std::vector<NamedCase> all = SettingsFileCases();
    for (const auto& more : {StateFileCases(), DatabaseCases()}) {
      all.insert(all.end(), more.begin(), more.end());
    }
    return all;
  }();
  return cases;
}

const StoreCase* FindStoreCase(std::string_view name) {
  for (const NamedCase& named : StoreCases()) {
    if (named.Name == name) return named.Case;
  }
  return nullptr;
}

}  // namespace vc::test::crash
