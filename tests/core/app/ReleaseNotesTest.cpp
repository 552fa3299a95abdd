#include <gtest/gtest.h>

#include "core/app/ReleaseNotes.h"

namespace vc::core {
namespace {

const char* const kChangelog =
    "# Cambios\r\n"
    "\r\n"
    "## Versión 1.3.0 (1.3.0)\r\n"
    "- Otra cosa\r\n"
    "## Versión 1.2.0 (1.2.0)  \r\n"
    "### Órdenes  \r\n"
    "- Nuevo **botón** de `cierre`   \r\n"
    "## Versión 1.1.0 (1.1.0)\r\n"
    "- Antiguo\r\n";

TEST(ReleaseNotesTest, ForVersionTakesOneSectionAsPlainText) {
  // Spaces inside the kept text stay; only those at its very end go.
  EXPECT_EQ(ReleaseNotes::ForVersion(kChangelog, "1.2.0"),
            "Versión 1.2.0 (1.2.0)  \nÓrdenes  \n- Nuevo botón de cierre");
  EXPECT_EQ(ReleaseNotes::ForVersion(kChangelog, "1.1.0"), "Versión 1.1.0 (1.1.0)\n- Antiguo");
  EXPECT_EQ(ReleaseNotes::ForVersion(kChangelog, "1.2"),
            "Sin novedades publicadas para esta version.");
  EXPECT_EQ(ReleaseNotes::ForVersion("", "1.2.0"), "Sin novedades publicadas para esta version.");
  // Only level-2 headings start a section.
  EXPECT_EQ(ReleaseNotes::ForVersion("### Parche (1.2.1)\n- x\n", "1.2.1"),
            "Sin novedades publicadas para esta version.");
  EXPECT_EQ(ReleaseNotes::ForVersion("##Pegado (1.2.1)\n- x\n", "1.2.1"),
            "Sin novedades publicadas para esta version.");
}

TEST(ReleaseNotesTest, PlainTextRemovesMarkdownMarks) {
  EXPECT_EQ(ReleaseNotes::PlainText("## Título\n#### Sub\nTexto con # dentro"),
            "Título\nSub\nTexto con # dentro");
  EXPECT_EQ(ReleaseNotes::PlainText("a\n\n\n\n\nb\n\nc"), "a\n\nb\n\nc");
  // The white space after heading marks reaches into the following lines.
  EXPECT_EQ(ReleaseNotes::PlainText("##\n\nTexto"), "Texto");
  EXPECT_EQ(ReleaseNotes::PlainText("***negrita*** `a`b"), "*negrita* ab");
}

TEST(ReleaseNotesTest, ForInstallerHasAByteOrderMarkAndWindowsLineEnds) {
  EXPECT_EQ(ReleaseNotes::ForInstaller(kChangelog, "1.1.0"),
            "\xEF\xBB\xBFVersión 1.1.0 (1.1.0)\r\n- Antiguo");
  EXPECT_EQ(ReleaseNotes::ForInstaller("", "9.9"),
            "\xEF\xBB\xBFSin novedades publicadas para esta version.");
}

}  // namespace
}  // namespace vc::core
