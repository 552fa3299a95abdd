/*
 * Turns a workspace of open windows into a JSON document and back. Loading reads the file, parses
 * it, checks that it has a window list and then builds each window from small readers that return
 * nothing or a neutral value for bad input, so one damaged member does not cost the others. Saving
 * goes the other way through the same key names and writes values as they are; ranges are checked
 * only when reading. A parsed document that fails the list check takes the same exit as text that
 * does not parse.
 */
#include "core/settings/WorkspaceLayoutStore.h"

#include <cmath>

#include "core/marketdata/Instrument.h"
#include "core/marketdata/Timeframe.h"
#include "core/util/AppLog.h"
#include "core/util/AtomicFile.h"
#include "core/util/SetAsideUnreadable.h"

namespace vc::core {
namespace {

constexpr std::string_view kWindows = "windows";
// Caps on the lists read from the file: one main chart plus two side panes. Elements beyond them
// are ignored.
constexpr size_t kMaxCharts = 3;
constexpr size_t kMaxSidePanes = 2;

// The members of a window object, in written order.
namespace key {
constexpr std::string_view Symbol = "symbol";
constexpr std::string_view Timeframe = "timeframe";
constexpr std::string_view X = "x";
constexpr std::string_view Y = "y";
constexpr std::string_view Width = "width";
constexpr std::string_view Height = "height";
constexpr std::string_view IsMaximized = "isMaximized";
constexpr std::string_view LeftPanelVisible = "leftPanelVisible";
constexpr std::string_view ChartZooms = "chartZooms";
constexpr std::string_view DrawingToolbarsCollapsed = "drawingToolbarsCollapsed";
constexpr std::string_view LeftPanelWidth = "leftPanelWidth";
constexpr std::string_view ChartsSplit = "chartsSplit";
constexpr std::string_view SideSplit = "sideSplit";
constexpr std::string_view HistoryDays = "historyDays";
constexpr std::string_view SideHistoryDays = "sideHistoryDays";
constexpr std::string_view SideTimeframes = "sideTimeframes";
constexpr std::string_view Footprint = "footprint";
constexpr std::string_view Style = "style";
constexpr std::string_view Zoom = "zoom";
constexpr std::string_view VerticalScale = "verticalScale";
constexpr std::string_view AutoFit = "autoFit";
}  // namespace key

// Exclusive bound on the magnitude of whole numbers. It keeps the cast to int32_t in range and is
// wide enough for X values below WindowLayout::NoPositionBelow, such as -30000, to survive
// loading.
constexpr double kIntLimit = 100000;
// Sizes are accepted with both limits included, fractions only strictly between theirs.
constexpr double kMinSize = 300;
constexpr double kMaxSize = 20000;
constexpr double kMinFraction = 0.05;
constexpr double kMaxFraction = 0.95;
constexpr double kDefaultWidth = 1100;
constexpr double kDefaultHeight = 700;

// Gives null both for a missing member and for one of another type, so the list readers treat the
// two alike and return an empty list.
const Json* ArrayMember(const Json& window, std::string_view name) {
  const Json* value = FindMember(window, name);
  return value && value->is_array() ? value : nullptr;
}

bool IsTimeframeCode(const std::string& code) { return Timeframes::ByCode(code) != nullptr; }

}  // namespace

// Checks only that the list exists. An empty array passes, and Load then returns a workspace
// without windows and leaves the file where it is.
bool WorkspaceLayoutStore::Accepts(const Json& root) {
  const Json* windows = FindMember(root, kWindows);
  return windows && windows->is_array();
}

// Has three outcomes besides success: a missing file is silent, a file that cannot be read is only
// logged, and a malformed one goes through Unreadable.
WorkspaceLayout WorkspaceLayoutStore::Load() const {
  Json root;
  try {
    const std::optional<std::string> text = ReadFileIfExists(path_);
    if (!text) return WorkspaceLayout::Empty();
    root = ParseJson(*text, JsonOverflow::AsNull);
  } catch (const FileError&) {
    // The file stays in place here: a failed read says nothing about its content, which may be
    // good on the next start.
    AppLog::Warning(
        "No se pudo leer el espacio de trabajo de " + path_ + "; se abre la ventana por defecto",
        std::current_exception());
    return WorkspaceLayout::Empty();
  } catch (const JsonError&) {
    return Unreadable(std::current_exception());
  }
  // This check must come before the loop below, which dereferences the list without testing it for
  // null.
  if (!Accepts(root)) {
    return Unreadable(std::make_exception_ptr(
        JsonError("JSON no válido: falta la lista \"" + std::string(kWindows) + "\"")));
  }

  WorkspaceLayout layout;
  for (const Json& element : *FindMember(root, kWindows)) {
    if (!element.is_object()) continue;
    // A dropped entry leaves no gap. If the first of three has an unregistered symbol, the second
    // becomes Windows[0] and so the main window.
    if (std::optional<WindowLayout> window = ReadWindow(element)) {
      layout.Windows.push_back(std::move(*window));
    }
  }
  return layout;
}

// Shared by parse errors and by a document without the window list; the caller passes the
// exception so that the log shows the cause.
WorkspaceLayout WorkspaceLayoutStore::Unreadable(std::exception_ptr error) const {
  AppLog::Warning(
      "El espacio de trabajo de " + path_ + " no se puede leer; se abre la ventana por defecto",
      std::move(error));
  SetAsideUnreadable(path_);
  return WorkspaceLayout::Empty();
}

// Builds the whole text in memory before touching the disk, so a failure while converting leaves
// the stored file as it was.
void WorkspaceLayoutStore::Save(const WorkspaceLayout& layout) const {
  Json windows = Json::array();
  for (const WindowLayout& window : layout.Windows) windows.push_back(WriteWindow(window));
  Json root = Json::object();
  root[std::string(kWindows)] = std::move(windows);
  const std::string text = WriteJson(root, {.Indented = true});
  // The folder has to exist first, because the temporary file is created as a sibling of the
  // target.
  CreateParentFolders(path_);
  WriteFileAtomically(path_, text, TempSiblingPath(path_));
}

// The symbol is the only member a window cannot do without; it is read first, and the rest is
// skipped when it fails. Every other member has a fallback, so a new one needs its own here.
std::optional<WindowLayout> WorkspaceLayoutStore::ReadWindow(const Json& window) {
  std::optional<std::string> symbol = ReadSymbol(window);
  if (!symbol) return std::nullopt;
  WindowLayout layout;
  layout.Symbol = std::move(*symbol);
  layout.TimeframeCode = ReadTimeframe(window).value_or(std::string(Timeframes::M5.Code));
  // A missing or oversized coordinate becomes 0, which is a real position and not the marker for
  // centring.
  layout.X = ReadInt(window, key::X).value_or(0);
  layout.Y = ReadInt(window, key::Y).value_or(0);
  layout.Width = ReadSize(window, key::Width).value_or(kDefaultWidth);
  layout.Height = ReadSize(window, key::Height).value_or(kDefaultHeight);
  const Json* maximized = FindMember(window, key::IsMaximized);
  // Only a JSON true maximises the window; a missing member or another type gives false.
  layout.IsMaximized = maximized && maximized->is_boolean() && maximized->get<bool>();
  const Json* left_panel = FindMember(window, key::LeftPanelVisible);
  // The panel shows unless the file gives a usable false, although a fresh WindowLayout starts
  // with it hidden.
  layout.LeftPanelVisible = left_panel ? TryBool(*left_panel).value_or(true) : true;
  layout.ChartZooms = ReadZooms(window);
  layout.DrawingToolbarsCollapsed = ReadBools(window, key::DrawingToolbarsCollapsed);
  layout.ChartsSplit = ReadFraction(window, key::ChartsSplit);
  layout.SideSplit = ReadFraction(window, key::SideSplit);
  // Uses the window size limits too, so a stored 0 is below 300 and comes back as 0, meaning not
  // set.
  layout.LeftPanelWidth = ReadSize(window, key::LeftPanelWidth).value_or(0);
  // Not limited to the valid day range here: 5000 is kept, and whoever uses it must apply the
  // timeframe's default.
  layout.HistoryDays = ReadInt(window, key::HistoryDays).value_or(0);
  layout.SideHistoryDays = ReadInts(window, key::SideHistoryDays);
  layout.SideTimeframes = ReadTimeframes(window, key::SideTimeframes);
  const Json* footprint = FindMember(window, key::Footprint);
  layout.FootprintMode = footprint ? TryBool(*footprint).value_or(true) : true;
  layout.Style = ReadStyle(window);
  return layout;
}

std::optional<std::string> WorkspaceLayoutStore::ReadSymbol(const Json& window) {
  const Json* value = FindMember(window, key::Symbol);
  if (!value || !value->is_string()) return std::nullopt;
  std::string symbol = value->get<std::string>();
  // The lookup serves only as a test; the layout keeps the text from the file.
  if (!Instruments::Find(symbol)) return std::nullopt;
  return symbol;
}

std::optional<std::string> WorkspaceLayoutStore::ReadTimeframe(const Json& window) {
  const Json* value = FindMember(window, key::Timeframe);
  if (!value || !value->is_string()) return std::nullopt;
  std::string code = value->get<std::string>();
  if (!IsTimeframeCode(code)) return std::nullopt;
  return code;
}

// Drops the fraction towards zero: 12.9 gives 12 and -12.9 gives -12. 100000 and -100000 give
// nothing, as the limit itself is excluded.
std::optional<int32_t> WorkspaceLayoutStore::ReadInt(const Json& window, std::string_view key) {
  const std::optional<double> number = ReadNumber(window, key);
  if (!number || std::fabs(*number) >= kIntLimit) return std::nullopt;
  return static_cast<int32_t>(std::trunc(*number));
}

// A missing member and one that does not convert look the same to the callers, which is what lets
// them use a single fallback.
std::optional<double> WorkspaceLayoutStore::ReadNumber(const Json& window, std::string_view key) {
  const Json* value = FindMember(window, key);
  return value ? TryDouble(*value) : std::nullopt;
}

// Rejects instead of clamping: a width of 299 gives nothing, so the window opens at 1100 and not
// at 300.
std::optional<double> WorkspaceLayoutStore::ReadSize(const Json& window, std::string_view key) {
  const std::optional<double> number = ReadNumber(window, key);
  if (!number || *number < kMinSize || *number > kMaxSize) return std::nullopt;
  return number;
}

double WorkspaceLayoutStore::ReadFraction(const Json& window, std::string_view key) {
  const std::optional<double> number = ReadNumber(window, key);
  return number && *number > kMinFraction && *number < kMaxFraction ? *number : 0;
}

// Position in the result decides which chart a view belongs to, so a bad view cannot simply be
// skipped. With three views whose second has a zoom of 0, only the first is returned.
std::vector<ChartZoomState> WorkspaceLayoutStore::ReadZooms(const Json& window) {
  std::vector<ChartZoomState> zooms;
  const Json* array = ArrayMember(window, key::ChartZooms);
  if (!array) return zooms;
  for (const Json& element : *array) {
    if (!element.is_object()) continue;
    if (zooms.size() == kMaxCharts) break;
    const std::optional<double> zoom = ReadNumber(element, key::Zoom);
    const std::optional<double> scale = ReadNumber(element, key::VerticalScale);
    // A damaged view ends the list: the charts after it start from their own defaults.
    if (!zoom || *zoom <= 0 || !scale || *scale <= 0) break;
    const Json* auto_fit = FindMember(element, key::AutoFit);
    // Without a usable flag the price axis fits the candles.
    zooms.push_back({*zoom, *scale, auto_fit ? TryBool(*auto_fit).value_or(true) : true});
  }
  return zooms;
}

// An element that is not a boolean is stored as false instead of being skipped, so the flags after
// it stay with their charts.
std::vector<bool> WorkspaceLayoutStore::ReadBools(const Json& window, std::string_view key) {
  std::vector<bool> flags;
  const Json* array = ArrayMember(window, key);
  if (!array) return flags;
  for (const Json& element : *array) {
    if (flags.size() == kMaxCharts) break;
    flags.push_back(element.is_boolean() && element.get<bool>());
  }
  return flags;
}

// Keeps one value per side pane, with 0 holding the place of an unusable one: ["x", 30] gives {0,
// 30} if "x" does not convert.
std::vector<int32_t> WorkspaceLayoutStore::ReadInts(const Json& window, std::string_view key) {
  std::vector<int32_t> values;
  const Json* array = ArrayMember(window, key);
  if (!array) return values;
  bool any_set = false;
  for (const Json& element : *array) {
    if (values.size() == kMaxSidePanes) break;
    values.push_back(TryInt32(element).value_or(0));
    any_set = any_set || values.back() != 0;
  }
  // A list of zeros says nothing, so [0, 0] loads as the empty list and compares equal to a layout
  // that never had one.
  if (!any_set) values.clear();
  return values;
}

// Works like ReadInts with an empty text as the placeholder: an unknown code followed by "M5"
// gives {"", "M5"}, so the upper pane follows the main chart and the lower keeps its own
// timeframe.
std::vector<std::string> WorkspaceLayoutStore::ReadTimeframes(const Json& window,
                                                              std::string_view key) {
  std::vector<std::string> codes;
  const Json* array = ArrayMember(window, key);
  if (!array) return codes;
  bool any_set = false;
  for (const Json& element : *array) {
    if (codes.size() == kMaxSidePanes) break;
    std::string code = TryString(element).value_or(std::string());
    if (!IsTimeframeCode(code)) code.clear();
    any_set = any_set || !code.empty();
    codes.push_back(std::move(code));
  }
  // When no pane has a timeframe of its own, the list is emptied, the same form as a missing
  // member.
  if (!any_set) codes.clear();
  return codes;
}

ChartStyle WorkspaceLayoutStore::ReadStyle(const Json& window) {
  const Json* value = FindMember(window, key::Style);
  // The type is tested before the text is taken out; a name that is text but unknown is left to
  // ParseChartStyle.
  if (!value || !value->is_string()) return ChartStyle::Candles;
  return ParseChartStyle(value->get<std::string>());
}

// The counterpart of ReadWindow: a member added to WindowLayout must be written here and read
// there under the same key, or it is lost on the next load.
Json WorkspaceLayoutStore::WriteWindow(const WindowLayout& layout) {
  Json zooms = Json::array();
  for (const ChartZoomState& zoom : layout.ChartZooms) {
    Json object = Json::object();
    object[std::string(key::Zoom)] = zoom.Zoom;
    object[std::string(key::VerticalScale)] = zoom.VerticalScale;
    object[std::string(key::AutoFit)] = zoom.AutoFit;
    zooms.push_back(std::move(object));
  }
  Json toolbars = Json::array();
  // Iterating by value turns the proxy of std::vector<bool> into a plain bool, so a JSON boolean
  // is stored.
  for (bool collapsed : layout.DrawingToolbarsCollapsed) toolbars.push_back(collapsed);

  Json window = Json::object();
  window[std::string(key::Symbol)] = layout.Symbol;
  window[std::string(key::Timeframe)] = layout.TimeframeCode;
  window[std::string(key::X)] = layout.X;
  window[std::string(key::Y)] = layout.Y;
  window[std::string(key::Width)] = layout.Width;
  window[std::string(key::Height)] = layout.Height;
  window[std::string(key::IsMaximized)] = layout.IsMaximized;
  window[std::string(key::LeftPanelVisible)] = layout.LeftPanelVisible;
  window[std::string(key::ChartZooms)] = std::move(zooms);
  window[std::string(key::DrawingToolbarsCollapsed)] = std::move(toolbars);
  window[std::string(key::LeftPanelWidth)] = layout.LeftPanelWidth;
  window[std::string(key::ChartsSplit)] = layout.ChartsSplit;
  window[std::string(key::SideSplit)] = layout.SideSplit;
  window[std::string(key::HistoryDays)] = layout.HistoryDays;
  window[std::string(key::SideHistoryDays)] = layout.SideHistoryDays;
  window[std::string(key::SideTimeframes)] = layout.SideTimeframes;
  window[std::string(key::Footprint)] = layout.FootprintMode;
  window[std::string(key::Style)] = ChartStyleName(layout.Style);
  return window;
}

}  // namespace vc::core
