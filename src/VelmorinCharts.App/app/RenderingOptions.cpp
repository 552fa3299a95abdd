/*
 * Turns two environment variables into a rendering choice, passes the OpenGL part of it to Qt and
 * describes the whole for the log. The raw text travels with the parsed modes, so the log line can
 * show a value that was not recognised next to the default it led to. Reading and parsing are
 * separate steps: ReadRenderingOptions works on plain values and needs no environment.
 */
#include "app/RenderingOptions.h"

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>
#include <array>
#include <utility>

namespace vc::app {
namespace {

constexpr std::array<std::pair<const char*, RenderingMode>, 4> kRenderingValues{{
    {"software", RenderingMode::Software},
    {"angle", RenderingMode::AngleEgl},
    {"wgl", RenderingMode::Wgl},
    {"vulkan", RenderingMode::Vulkan},
}};

constexpr std::array<std::pair<const char*, CompositionMode>, 4> kCompositionValues{{
    {"winui", CompositionMode::WinUIComposition},
    {"direct", CompositionMode::DirectComposition},
    {"dxgi", CompositionMode::LowLatencyDxgiSwapChain},
    {"redirection", CompositionMode::RedirectionSurface},
}};

// Shared by both variables; Mode must be an enum with a Default member, which stands for an unset
// variable as well as for an unknown word. " WGL " is trimmed, matches "wgl" without regard to
// case and gives Wgl.
template <typename Mode, size_t N>
Mode Lookup(const std::optional<std::string>& raw,
            const std::array<std::pair<const char*, Mode>, N>& values) {
  if (!raw) return Mode::Default;
  const QString text = QString::fromStdString(*raw).trimmed();
  for (const auto& [name, mode] : values) {
    if (text.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) return mode;
  }
  return Mode::Default;
}

std::optional<std::string> Environment(const char* name) {
  // Tested apart from the value, because qEnvironmentVariable gives an empty string for an unset
  // variable too and the log tells the two cases apart.
  if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
  return qEnvironmentVariable(name).toStdString();
}

const char* RenderingName(RenderingMode mode) {
  // There is no default label, so a compiler that checks enum switches can point out a mode added
  // without a name here.
  switch (mode) {
    case RenderingMode::Software:
      return "Software";
    case RenderingMode::AngleEgl:
      return "AngleEgl";
    case RenderingMode::Wgl:
      return "Wgl";
    case RenderingMode::Vulkan:
      return "Vulkan";
    case RenderingMode::Default:
      break;
  }
  return "predeterminado";
}

const char* CompositionName(CompositionMode mode) {
  switch (mode) {
    case CompositionMode::WinUIComposition:
      return "WinUIComposition";
    case CompositionMode::DirectComposition:
      return "DirectComposition";
    case CompositionMode::LowLatencyDxgiSwapChain:
      return "LowLatencyDxgiSwapChain";
    case CompositionMode::RedirectionSurface:
      return "RedirectionSurface";
    case CompositionMode::Default:
      break;
  }
  return "predeterminado";
}

// The quotes make blanks and an empty value visible in the log; an unset variable gets a text
// without quotes.
std::string RawText(const std::optional<std::string>& raw) {
  return raw ? "\"" + *raw + "\"" : std::string("(sin definir)");
}

}  // namespace

RenderingOptions ReadRenderingOptions(const std::optional<std::string>& render,
                                      const std::optional<std::string>& composition) {
  return {.Rendering = Lookup(render, kRenderingValues),
          .Composition = Lookup(composition, kCompositionValues),
          .RawRender = render,
          .RawComposition = composition};
}

RenderingOptions RenderingOptionsFromEnvironment() {
  return ReadRenderingOptions(Environment("KVX_RENDER"), Environment("KVX_COMPOSITION"));
}

void ApplyRenderingOptions(const RenderingOptions& options) {
  // Qt draws widgets in software anyway; these only steer its OpenGL surfaces, and Qt has no
  // Vulkan choice for widgets.
  switch (options.Rendering) {
    case RenderingMode::Software:
      QCoreApplication::setAttribute(Qt::AA_UseSoftwareOpenGL);
      break;
    case RenderingMode::AngleEgl:
      QCoreApplication::setAttribute(Qt::AA_UseOpenGLES);
      break;
    case RenderingMode::Wgl:
      QCoreApplication::setAttribute(Qt::AA_UseDesktopOpenGL);
      break;
    // No attribute is set for these two, so Qt keeps its own choice; a Vulkan request still shows
    // as Vulkan in the log.
    case RenderingMode::Vulkan:
    case RenderingMode::Default:
      break;
  }
}

// For KVX_RENDER set to "foo" the first part reads KVX_RENDER="foo" -> predeterminado.
std::string DescribeRenderingOptions(const RenderingOptions& options) {
  return "Opciones de dibujo: KVX_RENDER=" + RawText(options.RawRender) + " -> " +
         RenderingName(options.Rendering) + ", KVX_COMPOSITION=" + RawText(options.RawComposition) +
         " -> " + CompositionName(options.Composition);
}

}  // namespace vc::app
