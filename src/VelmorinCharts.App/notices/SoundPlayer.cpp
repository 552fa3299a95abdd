/*
 * Lists the sounds a user can pick and plays the chosen one. A choice is a string whose prefix
 * names its source: built in, the platform's media folder or a file of the user's. Choices builds
 * these strings, ResolvePath turns one back into a file path, and Play loads that path into a
 * single reused sound effect. Built-in sounds become WAV files in the sounds folder the first time
 * they are resolved.
 */
#include "VelmorinCharts.App/notices/SoundPlayer.h"

#include <QAudioDevice>
#include <QCollator>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>
#include <algorithm>
#include <filesystem>
#include <system_error>

#include "core/app/BuiltInSounds.h"
#include "core/app/SoundSettings.h"
#include "core/util/AtomicFile.h"
#include "core/util/DataFolder.h"

namespace vc::app {

namespace {

namespace fs = std::filesystem;
using core::SoundSettings;

std::unique_ptr<SoundPlayer> shared_player;

QString ToQString(const std::string& text) { return QString::fromStdString(text); }

bool IsWavFile(const fs::directory_entry& entry) {
  std::error_code error;
  // An entry whose type cannot be read is skipped instead of throwing.
  if (!entry.is_regular_file(error)) return false;
  const QString extension = ToQString(entry.path().extension().string());
  // Case is ignored, so "Ding.WAV" counts as well as "ding.wav".
  return extension.compare(QLatin1String(".wav"), Qt::CaseInsensitive) == 0;
}

// The WAV file names of the folder's top level; none when it cannot be listed.
std::vector<std::string> WavFileNames(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // The error code overloads do not throw: a folder that cannot be opened gives no names, and an
  // error midway ends the loop with the names found so far.
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (IsWavFile(*it)) names.push_back(it->path().filename().string());
  }
  // Directory order is unspecified, so the names are sorted by the rules of the user's locale.
  QCollator collator;
  std::ranges::sort(names, [&collator](const std::string& a, const std::string& b) {
    return collator.compare(ToQString(a), ToQString(b)) < 0;
  });
  return names;
}

std::optional<std::string> IfFileExists(std::string path) {
  if (!core::FileExists(path)) return std::nullopt;
  return path;
}

}  // namespace

SoundPlayer::SoundPlayer(std::string sounds_folder, std::optional<std::string> media_folder)
    : sounds_folder_(std::move(sounds_folder)), media_folder_(std::move(media_folder)) {}

SoundPlayer::~SoundPlayer() = default;

SoundPlayer& SoundPlayer::Shared() {
  if (!shared_player) {
    shared_player = std::make_unique<SoundPlayer>(core::DataFile("sounds"), PlatformMediaFolder());
    // The sound effect must go before the application that runs the audio does.
    qAddPostRoutine([] { shared_player.reset(); });
  }
  return *shared_player;
}

std::optional<std::string> SoundPlayer::PlatformMediaFolder() {
#ifdef Q_OS_WIN
  return std::string("C:\\Windows\\Media");
#else
  return std::nullopt;
#endif
}

// The order here is the order of the list: no sound, built-in, media folder, then the custom file,
// which is listed without checking that it exists.
std::vector<SoundChoice> SoundPlayer::Choices(const std::optional<std::string>& custom_file) const {
  std::vector<SoundChoice> choices{{"Sin sonido", std::string(SoundSettings::NoSound)}};
  for (const std::string& name : core::BuiltInSounds::Names()) {
    choices.push_back({name, std::string(SoundSettings::BuiltinPrefix) + name});
  }
  std::error_code error;
  if (media_folder_ && fs::is_directory(*media_folder_, error)) {
    for (const std::string& file_name : WavFileNames(*media_folder_)) {
      // The label drops the extension but the stored value keeps it: "chimes.wav" is shown as
      // "Windows · chimes" and stored as the prefix plus "chimes.wav", which ResolvePath needs to
      // find the file.
      choices.push_back({"Windows · " + fs::path(file_name).stem().string(),
                         std::string(SoundSettings::WindowsPrefix) + file_name});
    }
  }
  if (custom_file) {
    choices.push_back({"Archivo · " + fs::path(*custom_file).filename().string(),
                       std::string(SoundSettings::FilePrefix) + *custom_file});
  }
  return choices;
}

// Gives nothing for an unknown built-in name, a missing file or a choice with none of the three
// prefixes. Creating a built-in file may throw, which Play handles.
std::optional<std::string> SoundPlayer::ResolvePath(std::string_view choice) const {
  if (choice.starts_with(SoundSettings::BuiltinPrefix)) {
    const std::string name(choice.substr(SoundSettings::BuiltinPrefix.size()));
    // Checked before the path is built, so a file is rendered only for a name the built-in list
    // knows.
    if (!core::BuiltInSounds::Exists(name)) return std::nullopt;
    const std::string path = (fs::path(sounds_folder_) / (name + ".wav")).string();
    // A file already there is played as it is, even when the user replaced it.
    if (!core::FileExists(path)) {
      core::CreateParentFolders(path);
      core::WriteFileAtomically(path, core::BuiltInSounds::RenderWav(name));
    }
    return path;
  }
  if (choice.starts_with(SoundSettings::WindowsPrefix)) {
    if (!media_folder_) return std::nullopt;
    const std::string_view file_name = choice.substr(SoundSettings::WindowsPrefix.size());
    return IfFileExists((fs::path(*media_folder_) / file_name).string());
  }
  if (choice.starts_with(SoundSettings::FilePrefix)) {
    return IfFileExists(std::string(choice.substr(SoundSettings::FilePrefix.size())));
  }
  return std::nullopt;
}

bool SoundPlayer::Play(std::string_view choice) {
  std::optional<std::string> path;
  try {
    // The first use of a built-in sound writes its file, and a failure there means no sound rather
    // than an error for the caller.
    path = ResolvePath(choice);
  } catch (const std::system_error&) {
    return false;
  }
  if (!path) return false;
  const QAudioDevice output = QMediaDevices::defaultAudioOutput();
  if (output.isNull()) return false;
  // The effect is a member because play() returns at once and the sound needs it afterwards.
  // Sharing one means a new sound cuts off the previous one.
  if (!effect_) effect_ = std::make_unique<QSoundEffect>();
  effect_->stop();
  effect_->setAudioDevice(output);
  // The same address again would keep the sound loaded before, even when its file changed.
  effect_->setSource(QUrl());
  effect_->setSource(QUrl::fromLocalFile(ToQString(*path)));
  effect_->play();
  // Loading may still be under way here, so true means only that no error has shown up yet.
  return effect_->status() != QSoundEffect::Error;
}

}  // namespace vc::app
