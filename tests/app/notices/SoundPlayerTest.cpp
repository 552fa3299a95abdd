/*
 * Checks how SoundPlayer turns a stored choice such as "none", "builtin:Clic", "windows:..." or
 * "file:..." into a playable path, and how it lists the choices on offer. Built-in sounds are
 * rendered to WAV files in a sounds folder on first use and reused from there, so many checks
 * compare file contents instead of listening. Each test works below its own temporary root, and
 * the sounds folder does not exist until the player creates it. Results of Play that depend on an
 * audio device are either ignored or guarded by a skip.
 */
#include <gtest/gtest.h>

#include <QAudioDevice>
#include <QLocale>
#include <QMediaDevices>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "VelmorinCharts.App/notices/SoundPlayer.h"
#include "core/app/BuiltInSounds.h"
#include "support/LocaleGuard.h"
#include "support/LogFileReader.h"

namespace vc::app {
namespace {

namespace fs = std::filesystem;

void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class SoundPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(root_.isValid()); }

  fs::path Root() const { return root_.path().toStdString(); }
  std::string SoundsFolder() const { return (Root() / "sounds").string(); }
  std::string CachedClic() const { return (Root() / "sounds" / "Clic.wav").string(); }

  QTemporaryDir root_;
};

TEST_F(SoundPlayerTest, BuiltInSoundsAreRenderedOnceIntoTheSoundsFolder) {
  SoundPlayer player(SoundsFolder(), std::nullopt);
  const std::string clic = core::BuiltInSounds::RenderWav("Clic");

  // Resolving is enough to render the file; nothing has been played yet.
  EXPECT_EQ(player.ResolvePath("builtin:Clic"), CachedClic());
  EXPECT_EQ(test::ReadFileText(CachedClic()), clic);

  // A deleted file is made again; a replaced one is played as it is.
  fs::remove(CachedClic());
  // The result is ignored because it depends on the machine's audio output. What matters is that
  // Play renders the missing file again.
  player.Play("builtin:Clic");
  EXPECT_EQ(test::ReadFileText(CachedClic()), clic);
  const std::string ding = core::BuiltInSounds::RenderWav("Ding");
  // Ding's bytes under Clic's name make reuse visible: a second rendering would bring Clic's bytes
  // back.
  WriteFile(CachedClic(), ding);
  player.Play("builtin:Clic");
  EXPECT_EQ(player.ResolvePath("builtin:Clic"), CachedClic());
  EXPECT_EQ(test::ReadFileText(CachedClic()), ding);

  EXPECT_EQ(player.ResolvePath("builtin:Cancelación"),
            (Root() / "sounds" / "Cancelación.wav").string());
}

TEST_F(SoundPlayerTest, ChoicesResolveToExistingFilesOnly) {
  const fs::path media = Root() / "media";
  fs::create_directories(media);
  WriteFile(media / "chimes.wav", core::BuiltInSounds::RenderWav("Ding"));
  WriteFile(Root() / "mine.wav", core::BuiltInSounds::RenderWav("Ding"));
  SoundPlayer player(SoundsFolder(), media.string());
  SoundPlayer without_media(SoundsFolder(), std::nullopt);

  struct Case {
    std::string Choice;
    std::optional<std::string> Path;
  };
  // Prefixes and built-in names match by exact case, so "builtin:clic" and "Builtin:Clic" both
  // fail. A path must lead to an existing file, which is why the media folder itself resolves to
  // nothing.
  const std::vector<Case> cases = {
      {"none", std::nullopt},
      {"", std::nullopt},
      {"builtin:clic", std::nullopt},
      {"builtin:", std::nullopt},
      {"Builtin:Clic", std::nullopt},
      {"windows:chimes.wav", (media / "chimes.wav").string()},
      {"windows:tada.wav", std::nullopt},
      {"file:" + (Root() / "mine.wav").string(), (Root() / "mine.wav").string()},
      {"file:" + (Root() / "missing.wav").string(), std::nullopt},
      {"file:" + media.string(), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Choice);
    EXPECT_EQ(player.ResolvePath(c.Choice), c.Path);
    if (!c.Path) {
      EXPECT_FALSE(player.Play(c.Choice));
    }
  }
  EXPECT_EQ(without_media.ResolvePath("windows:chimes.wav"), std::nullopt);
  // No valid built-in sound was requested, so the folder must not have been created as a side
  // effect.
  EXPECT_FALSE(fs::exists(SoundsFolder()));
}

TEST_F(SoundPlayerTest, ASoundsFolderThatCannotBeWrittenPlaysNothing) {
  // A regular file in the parent's place makes creating the folder fail whatever rights the user
  // has, which removing write permission would not guarantee.
  WriteFile(Root() / "blocked", "a file where the folder should be");
  SoundPlayer player((Root() / "blocked" / "sounds").string(), std::nullopt);
  // ResolvePath lets the file error through, while Play must turn the same failure into false.
  EXPECT_THROW(player.ResolvePath("builtin:Clic"), std::system_error);
  EXPECT_FALSE(player.Play("builtin:Clic"));
}

TEST_F(SoundPlayerTest, WithoutAnAudioOutputPlayIsQuietlyFalse) {
  if (!QMediaDevices::defaultAudioOutput().isNull()) {
    GTEST_SKIP() << "this machine has an audio output";
  }
  SoundPlayer player(SoundsFolder(), std::nullopt);
  EXPECT_FALSE(player.Play("builtin:Clic"));
  // The file is rendered even though there is no device to play it on.
  EXPECT_EQ(test::ReadFileText(CachedClic()), core::BuiltInSounds::RenderWav("Clic"));
}

TEST_F(SoundPlayerTest, ChoicesListNoneTheBuiltInSoundsTheMediaFolderAndTheCustomFile) {
  const test::LocaleGuard spanish{QLocale(QLocale::Spanish, QLocale::Spain)};
  const fs::path media = Root() / "media";
  // A folder with a .wav name must not be listed. Among the files, notas.txt drops out and
  // alfa.WAV stays, so the extension is compared without regard to case.
  fs::create_directories(media / "sub.wav");
  for (const char* name : {"Zeta.wav", "alfa.WAV", "Beta.wav", "notas.txt"}) {
    WriteFile(media / name, "");
  }
  SoundPlayer player(SoundsFolder(), media.string());

  const std::vector<SoundChoice> choices = player.Choices("/home/ana/sonidos/mi aviso.wav");
  // Index 0 is "none", 1 to 14 are the built-in sounds, 15 to 17 the media files and 18 the custom
  // file, 19 in all. The media files sort as alfa, Beta, Zeta; plain byte order would put alfa
  // last.
  ASSERT_EQ(choices.size(), 1 + 14 + 3 + 1u);
  EXPECT_EQ(choices.front(), (SoundChoice{"Sin sonido", "none"}));
  EXPECT_EQ(choices[3], (SoundChoice{"Cancelación", "builtin:Cancelación"}));
  EXPECT_EQ(choices[14], (SoundChoice{"Fallo", "builtin:Fallo"}));
  EXPECT_EQ(std::vector<SoundChoice>(choices.begin() + 15, choices.begin() + 18),
            (std::vector<SoundChoice>{{"Windows · alfa", "windows:alfa.WAV"},
                                      {"Windows · Beta", "windows:Beta.wav"},
                                      {"Windows · Zeta", "windows:Zeta.wav"}}));
  EXPECT_EQ(choices.back(),
            (SoundChoice{"Archivo · mi aviso.wav", "file:/home/ana/sonidos/mi aviso.wav"}));

  const SoundPlayer platform(SoundsFolder(), SoundPlayer::PlatformMediaFolder());
  // 15 is "none" plus the 14 built-in sounds, so the platform's media folder is expected to add
  // nothing here.
  EXPECT_EQ(platform.Choices(std::nullopt).size(), 15u);
}

}  // namespace
}  // namespace vc::app
