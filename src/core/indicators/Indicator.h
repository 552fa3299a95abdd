#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/indicators/IndicatorInput.h"
#include "core/indicators/IndicatorSettings.h"
#include "core/indicators/IndicatorSettingsJson.h"
#include "core/indicators/Overlay.h"
#include "core/util/Errors.h"
#include "core/util/Json.h"

namespace vc::core {

// How often the live part of an indicator must be recomputed.
enum class LiveRefresh : int32_t {
  EveryPublish = 0,          // at every publication of the chart
  WhenLiveRangeChanges = 1,  // when the candle count, the forming candle's high or low, the
                             // settings or the history change
};

// The base of every indicator. Each concrete indicator is one shared, stateless object: several
// chart engines may call it at once, each on its own thread, so it keeps nothing between calls.
// Concrete indicators derive from IndicatorOf<TSettings>.
class Indicator {
 public:
  virtual ~Indicator() = default;

  virtual std::string_view Key() const = 0;
  virtual std::string_view Title() const = 0;  // Spanish display title
  // The field table of the settings record the indicator takes.
  virtual const RecordTable& SettingsType() const = 0;
  virtual IndicatorSettings DefaultSettings() const = 0;
  // The settings as a JSON object, or null when absent; throws InvalidCastError for settings of
  // another type, InvalidOperationError for a settings type IndicatorSettingsJson does not serve
  // and ArgumentError for a number that is not finite.
  virtual Json SettingsToJson(const IndicatorSettings& settings) const = 0;
  // Stored settings: an object laid over the defaults, so that missing members keep their
  // defaults and unknown ones are ignored; null gives absent settings; anything else, or a value
  // of the wrong kind, throws JsonError (InvalidOperationError as SettingsToJson).
  virtual IndicatorSettings SettingsFromJson(const Json& node) const = 0;
  virtual bool AllowsSeveral() const { return true; }
  // Settings of the n-th instance of the key, counted from 1.
  virtual IndicatorSettings NewInstanceSettings(int instance_number) const;
  // A short text of the main settings shown beside the title; empty shows nothing.
  virtual std::string Describe(const IndicatorSettings& settings) const;
  virtual bool HasLivePart() const { return false; }
  virtual enum LiveRefresh LiveRefresh() const { return LiveRefresh::EveryPublish; }

  // What the closed candles draw; may throw.
  virtual OverlayPtr ComputeClosed(const IndicatorInput& input,
                                   const IndicatorSettings& settings) const;
  // What belongs to the forming candle only; called only when HasLivePart; may throw.
  virtual OverlayPtr ComputeLive(const IndicatorInput& input,
                                 const IndicatorSettings& settings) const;
};

using IndicatorPtr = std::shared_ptr<const Indicator>;

// An indicator over the settings record TSettings: its settings are written and read by
// IndicatorSettingsJson, which must serve TSettings, and the computations get typed settings.
// Settings of another type are refused with InvalidCastError.
template <TabledRecord TSettings>
class IndicatorOf : public Indicator {
 public:
  using Indicator::ComputeClosed;
  using Indicator::ComputeLive;

  const RecordTable& SettingsType() const override { return TSettings::Table(); }
  IndicatorSettings DefaultSettings() const override { return IndicatorSettings::Of(TSettings{}); }

  Json SettingsToJson(const IndicatorSettings& settings) const override {
    Cast(settings);  // refuses settings of another type
    return IndicatorSettingsJson::Write(settings);
  }

  IndicatorSettings SettingsFromJson(const Json& node) const override {
    return IndicatorSettingsJson::ReadStored(node, TSettings::Table());
  }

  OverlayPtr ComputeClosed(const IndicatorInput& input,
                           const IndicatorSettings& settings) const final {
    return ComputeClosed(input, Required(settings));
  }
  OverlayPtr ComputeLive(const IndicatorInput& input,
                         const IndicatorSettings& settings) const final {
    return ComputeLive(input, Required(settings));
  }

  virtual OverlayPtr ComputeClosed(const IndicatorInput&, const TSettings&) const {
    return Overlay::Empty();
  }
  virtual OverlayPtr ComputeLive(const IndicatorInput&, const TSettings&) const {
    return Overlay::Empty();
  }

 protected:
  // The settings as TSettings; nullptr when absent.
  const TSettings* Cast(const IndicatorSettings& settings) const {
    if (!settings.HasValue()) return nullptr;
    const TSettings* typed = settings.As<TSettings>();
    if (!typed) {
      throw InvalidCastError("Los ajustes " + std::string(settings.Type()->Name()) +
                             " no sirven para " + std::string(Key()) + ", que usa " +
                             std::string(TSettings::Table().Name()));
    }
    return typed;
  }

 private:
  const TSettings& Required(const IndicatorSettings& settings) const {
    const TSettings* typed = Cast(settings);
    if (!typed) throw InvalidOperationError("Faltan los ajustes de " + std::string(Key()));
    return *typed;
  }
};

}  // namespace vc::core
