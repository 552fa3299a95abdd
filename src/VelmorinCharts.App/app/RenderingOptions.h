#pragma once

#include <optional>
#include <string>

namespace vc::app {

enum class RenderingMode { Default, Software, AngleEgl, Wgl, Vulkan };
enum class CompositionMode {
  Default,
  WinUIComposition,
  DirectComposition,
  LowLatencyDxgiSwapChain,
  RedirectionSurface
};

// The rendering choice of "KVX_RENDER" and "KVX_COMPOSITION", with their raw values for the log.
// A bad or missing value leaves the toolkit's default; nothing here can stop the start.
struct RenderingOptions {
  RenderingMode Rendering = RenderingMode::Default;
  CompositionMode Composition = CompositionMode::Default;
  std::optional<std::string> RawRender;
  std::optional<std::string> RawComposition;
  bool operator==(const RenderingOptions&) const = default;
};

// Values are trimmed and compared without regard to case.
RenderingOptions ReadRenderingOptions(const std::optional<std::string>& render,
                                      const std::optional<std::string>& composition);
RenderingOptions RenderingOptionsFromEnvironment();

// Passes the choice to Qt; must run before the application object exists. Qt has no choice of
// composition: that value is only logged.
void ApplyRenderingOptions(const RenderingOptions& options);

// One log line with the raw values and what they chose.
std::string DescribeRenderingOptions(const RenderingOptions& options);

}  // namespace vc::app
