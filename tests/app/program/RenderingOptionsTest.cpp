/*
 * Checks how two optional texts become a drawing mode and a composition mode, and how the choice
 * is worded for the log. ReadRenderingOptions takes the texts as arguments, so the cases need no
 * environment variables. Its result keeps the raw texts beside the modes, and
 * DescribeRenderingOptions prints both.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "app/RenderingOptions.h"

namespace vc::app {
namespace {

TEST(RenderingOptions, ValuesAreTrimmedAndCaseInsensitive) {
  struct Case {
    std::optional<std::string> render;
    std::optional<std::string> composition;
    RenderingMode expected_rendering;
    CompositionMode expected_composition;
  };
  // Unknown texts fall back to Default without an error. Only outer blanks and tabs are trimmed:
  // "dx gi" keeps its inner blank and so does not match "dxgi".
  const Case cases[] = {
      {std::nullopt, std::nullopt, RenderingMode::Default, CompositionMode::Default},
      {"software", "winui", RenderingMode::Software, CompositionMode::WinUIComposition},
      {"  Software \t", " DIRECT ", RenderingMode::Software, CompositionMode::DirectComposition},
      {"ANGLE", "dxgi", RenderingMode::AngleEgl, CompositionMode::LowLatencyDxgiSwapChain},
      {"wgl", "Redirection", RenderingMode::Wgl, CompositionMode::RedirectionSurface},
      {"vulkan", "", RenderingMode::Vulkan, CompositionMode::Default},
      {"opengl", "dx gi", RenderingMode::Default, CompositionMode::Default},
      {"", "soft", RenderingMode::Default, CompositionMode::Default},
  };
  for (const Case& c : cases) {
    const RenderingOptions options = ReadRenderingOptions(c.render, c.composition);
    EXPECT_EQ(options.Rendering, c.expected_rendering) << c.render.value_or("(none)");
    EXPECT_EQ(options.Composition, c.expected_composition) << c.composition.value_or("(none)");
    // The raw text must survive untouched, with unset and empty still distinct.
    EXPECT_EQ(options.RawRender, c.render);
    EXPECT_EQ(options.RawComposition, c.composition);
  }
}

TEST(RenderingOptions, LogLineShowsRawValuesAndTheChoice) {
  // An unset variable reads "(sin definir)", while an unknown value such as "metal" is quoted;
  // both end in "predeterminado".
  EXPECT_EQ(DescribeRenderingOptions(ReadRenderingOptions(" Software ", std::nullopt)),
            "Opciones de dibujo: KVX_RENDER=\" Software \" -> Software, "
            "KVX_COMPOSITION=(sin definir) -> predeterminado");
  EXPECT_EQ(DescribeRenderingOptions(ReadRenderingOptions("metal", "dxgi")),
            "Opciones de dibujo: KVX_RENDER=\"metal\" -> predeterminado, "
            "KVX_COMPOSITION=\"dxgi\" -> LowLatencyDxgiSwapChain");
}

}  // namespace
}  // namespace vc::app
