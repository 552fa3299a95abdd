/*
 * Checks where the replay looks for tick files and what it finds there. The fixture pairs a
 * temporary data folder, which holds the remembered path in a small text file, with a separate
 * folder for the tick files. Tests write either one by hand and then read it back through
 * ReplayTickFolder.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TapeFiles.h"
#include "core/replay/ReplayTickFolder.h"
#include "core/util/AtomicFile.h"
#include "core/util/DataFolder.h"
#include "support/TempDataFolder.h"

namespace vc::core {
namespace {

namespace fs = std::filesystem;

class ReplayTickFolderTest : public ::testing::Test {
 protected:
  // Writes the file directly instead of through SaveFolder, so a test can supply blanks, a byte
  // order mark or line ends. The data folder may not exist yet and is created first.
  void Remember(const std::string& content) const {
    fs::create_directories(data_.DataFolder());
    WriteFileAtomically(DataFile("replay-folder.txt"), content);
  }

  test::TempDataFolder data_;
  TapeFolder folder_;
};

TEST_F(ReplayTickFolderTest, WithoutARememberedFolderOffersTheCreatedTicksFolder) {
  const std::string ticks = (fs::path(data_.DataFolder()) / "ticks").string();
  EXPECT_EQ(ReplayTickFolder::LoadFolder(), ticks);
  EXPECT_TRUE(fs::is_directory(ticks));
  // Empty text, white space and a lone UTF-8 byte order mark all count as nothing remembered. The
  // space after \xBF also ends the hex escape.
  for (const char* blank : {"", "  \r\n\t", "\xEF\xBB\xBF \n"}) {
    Remember(blank);
    EXPECT_EQ(ReplayTickFolder::LoadFolder(), ticks) << blank;
  }
}

TEST_F(ReplayTickFolderTest, RemembersTheFolderAsPlainText) {
  ReplayTickFolder::SaveFolder("/datos/mis ticks");
  EXPECT_EQ(ReadFileIfExists(DataFile("replay-folder.txt")), "/datos/mis ticks");
  EXPECT_EQ(ReplayTickFolder::LoadFolder(), "/datos/mis ticks");
  Remember("\xEF\xBB\xBF  /ya/no/existe \r\n");
  // The mark and the surrounding blanks are stripped, while a folder that no longer exists is
  // returned as it stands.
  EXPECT_EQ(ReplayTickFolder::LoadFolder(), "/ya/no/existe");
  // The default folder is created only when it is offered, which has not happened in this test.
  EXPECT_FALSE(fs::exists(fs::path(data_.DataFolder()) / "ticks"));
}

TEST_F(ReplayTickFolderTest, ListsInstrumentsWithTheirFirstAndLastDay) {
  // The rejected MES names carry days outside 3 to 7 January or no valid day, so accepting one
  // dated 1 January or 31 December would move the first day. A_B shows that the name is split at
  // the last underscore.
  for (const char* name :
       {"mes_20250103.bin", "MES_20250107.bin", "MES_20250105.BIN", "A_B_20250101.bin",
        "_20250101.bin", "MES_2025013.bin", "MES_20250230.bin", "MES_20250101.dat",
        "MES_20241231.bin.tmp", "nq_20250102.bin"}) {
    // Empty files are listed too: the names alone give the instrument and the day.
    folder_.WriteRaw(name, "");
  }
  fs::create_directory(folder_.PathOf("sub"));
  // Neither a file in a subfolder nor a folder with a fitting name may add an instrument.
  folder_.WriteRaw("sub/ES_20250101.bin", std::string(12, '\0'));
  fs::create_directory(folder_.PathOf("CL_20250101.bin"));
  EXPECT_EQ(ReplayTickFolder::AvailableInstruments(folder_.Path()),
            (std::vector<InstrumentDays>{{"A_B", Date(2025, 1, 1), Date(2025, 1, 1)},
                                         {"MES", Date(2025, 1, 3), Date(2025, 1, 7)},
                                         {"NQ", Date(2025, 1, 2), Date(2025, 1, 2)}}));
}

TEST_F(ReplayTickFolderTest, AMissingFolderCannotBeListed) {
  // A missing folder is an error, whereas an existing empty one gives an empty list.
  EXPECT_THROW(ReplayTickFolder::AvailableInstruments(folder_.PathOf("missing")),
               fs::filesystem_error);
  fs::create_directory(folder_.PathOf("empty"));
  EXPECT_TRUE(ReplayTickFolder::AvailableInstruments(folder_.PathOf("empty")).empty());
}

TEST(ReplayTickFolderHelpTest, NamesTheFolderAndTheExportButton) {
  EXPECT_EQ(ReplayTickFolder::NoTicksHelp("/t"),
            "No hay ficheros de ticks (INSTRUMENTO_aaaammdd.bin) en /t. La aplicación graba los "
            "ticks mientras está abierta y conectada al broker; para usarlos aquí hay que "
            "convertirlos a estos ficheros por día (botón «Exportar ticks grabados» de Replay en "
            "el gráfico), o copiar a esa carpeta los que ya tengas.");
}

}  // namespace
}  // namespace vc::core
