/*
 * Two endless loops, meant for separate processes that share one mirror folder. The pusher saves
 * preferences and drawings in its own data folder, dates them ahead of the shared copies and
 * pushes them. The puller pulls into its own folder and then reads the shared files directly, so
 * it checks both the pull's verdict and the raw contents. Progress and faults leave through the
 * report callback as lines, where the puller's "torn" and "pulled" tell them apart.
 */
#include "app/crashsafety/stores/MirrorTraffic.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "core/drawings/DrawingStore.h"
#include "core/settings/PreferencesStore.h"
#include "core/settings/SettingsFileReaders.h"
#include "core/settings/SettingsMirror.h"
#include "core/util/AtomicFile.h"
#include "core/util/Json.h"

namespace vc::test::crash {
namespace {

namespace fs = std::filesystem;

std::string In(const std::string& folder, std::string_view name) {
  return (fs::path(folder) / name).string();
}

// Some hundreds of lines whose texts change length from one push to the next, so two pushes of
// the file never have the same size.
core::DrawingsBySymbol ManyDrawings(int64_t push) {
  std::vector<core::DrawingPtr> lines;
  for (int line = 0; line < 300; ++line) {
    core::Drawing drawing;
    drawing.Kind = core::DrawingKind::HorizontalLine;
    drawing.Points = core::MakePointList({{1'700'000'000.0 + line * 60, 4000.0 + line}});
    drawing.Text = std::string(static_cast<size_t>((push + line) % 50), 'x');
    lines.push_back(std::make_shared<const core::Drawing>(std::move(drawing)));
  }
  core::DrawingsBySymbol drawings;
  drawings.Set("ES", std::move(lines));
  return drawings;
}

// Dates the file two seconds after its copy in the shared folder (or now), beyond the mirror's
// tolerance, so the next push copies it.
void DateAfterShared(const std::string& file, const std::string& shared_copy) {
  std::error_code error;
  fs::file_time_type time = fs::last_write_time(shared_copy, error);
  if (error) time = fs::file_time_type::clock::now();
  // Taking the later time matters when the shared copy is dated ahead of the clock: shared at
  // 10:00:05 and now 10:00:03 give 10:00:07. This overload throws if the file is missing, so both
  // saves must come before it.
  fs::last_write_time(file,
                      std::max(time, fs::file_time_type::clock::now()) + std::chrono::seconds(2));
}

}  // namespace

void PushUntilKilled(const std::string& data_folder, const std::string& shared_folder,
                     const ReportLine& report) {
  const std::string preferences = In(data_folder, core::PreferencesStore::FileName);
  const std::string drawings = In(data_folder, core::DrawingStore::FileName);
  for (int64_t push = 1;; ++push) {
    core::Preferences values;
    values.NtfyTopic = "push-" + std::to_string(push);
    core::PreferencesStore(preferences).Save(values);
    core::DrawingStore::Save(drawings, ManyDrawings(push));
    DateAfterShared(preferences, In(shared_folder, core::PreferencesStore::FileName));
    DateAfterShared(drawings, In(shared_folder, core::DrawingStore::FileName));
    core::SettingsMirror::Push(data_folder, shared_folder);
    // Reported after Push returns, so a line stands for a finished push.
    report(std::to_string(push));
  }
}

void PullUntilKilled(const std::string& shared_folder, const std::string& data_folder,
                     const ReportLine& report) {
  for (int64_t round = 1;; ++round) {
    const core::SettingsTransferResult pulled =
        core::SettingsMirror::Pull(shared_folder, data_folder);
    for (const std::string& name : pulled.Refused) report("torn " + name + ": the pull refused it");
    for (const std::string& name : core::SettingsTransfer::MirroredFiles(shared_folder)) {
      const std::optional<std::string> text = core::ReadFileIfExists(In(shared_folder, name));
      // A listed file may be gone by the time it is read; that is not counted as torn.
      if (!text) continue;
      try {
        // Text that parses may still be refused by the reader of that file, and this counts as
        // torn too. The try block is inside the loop, so one bad file does not keep the rest from
        // being checked.
        if (!core::SettingsFileReaders::Accepts(name, core::ParseJson(*text))) {
          report("torn " + name + ": its reader refuses it");
        }
      } catch (const core::JsonError& error) {
        report("torn " + name + ": " + error.what());
      }
    }
    // Sent after a round's torn lines and whether or not there were any, so rounds can be counted
    // apart from faults.
    report("pulled " + std::to_string(round));
  }
}

}  // namespace vc::test::crash
