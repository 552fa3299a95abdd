#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QSoundEffect;

namespace vc::app {

// One sound the user can choose: its label and its choice text ("none", "builtin:" + name,
// "windows:" + file name, "file:" + path).
struct SoundChoice {
  std::string Label;
  std::string Value;

  bool operator==(const SoundChoice&) const = default;
};

// Plays the sound chosen for an event. Built-in sounds are rendered once into the sounds folder
// and played from there afterwards. One sound effect serves every play, so a newer sound
// replaces one still playing. Used on the UI thread only.
class SoundPlayer {
 public:
  // `media_folder`: the system's own sounds ("windows:" choices), none where there is none.
  SoundPlayer(std::string sounds_folder, std::optional<std::string> media_folder);
  ~SoundPlayer();
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  // The program's player: the data folder's "sounds" folder and the platform's media folder.
  // Made on first use; it ends with the application.
  static SoundPlayer& Shared();
  // "C:\Windows\Media" on Windows; none elsewhere.
  static std::optional<std::string> PlatformMediaFolder();

  // "Sin sonido", the built-in sounds in catalogue order, the media folder's WAV files sorted
  // in the user's locale, then the custom file when one is given.
  std::vector<SoundChoice> Choices(const std::optional<std::string>& custom_file) const;

  // The file a choice plays, rendering a built-in sound into the sounds folder when its file is
  // missing; none for "none", an unknown built-in name (names match exactly), a missing file
  // or any other text. Throws std::system_error when the folder or file cannot be written.
  std::optional<std::string> ResolvePath(std::string_view choice) const;

  // Starts playing the choice and returns at once; false when there is nothing to play, no
  // audio output, or the file could not be made or read. Never reports to the user.
  bool Play(std::string_view choice);

 private:
  std::string sounds_folder_;
  std::optional<std::string> media_folder_;
  std::unique_ptr<QSoundEffect> effect_;
};

}  // namespace vc::app
