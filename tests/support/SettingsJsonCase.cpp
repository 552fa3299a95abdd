/*
 * Writes settings records to JSON and reads them back under gtest expectations, first the
 * defaults, then a changed value.
 */
#include "support/SettingsJsonCase.h"

#include <gtest/gtest.h>

#include "core/indicators/IndicatorSettingsJson.h"

namespace vc::test {

void ExpectSettingsJsonCase(const SettingsJsonCase& c) {
  using core::IndicatorSettingsJson;
  using core::Json;
  const core::RecordTable& type = *c.Defaults.Type();
  SCOPED_TRACE(std::string(type.Name()));
  const Json written = IndicatorSettingsJson::Write(c.Defaults);
  EXPECT_EQ(core::WriteJson(written, {.Indented = false}), c.DefaultJson);
  EXPECT_EQ(written.size(), type.MemberCount());
  EXPECT_EQ(IndicatorSettingsJson::Read(written, type), c.Defaults);
  EXPECT_EQ(IndicatorSettingsJson::ReadStored(Json::object(), type), c.Defaults);

  // Ends the function on a type mismatch, because the reads below interpret the JSON with the
  // defaults' type.
  ASSERT_EQ(c.Changed.Type(), &type);
  EXPECT_NE(c.Changed, c.Defaults);
  const Json changed = IndicatorSettingsJson::Write(c.Changed);
  // This read goes through JSON text and a parse, the one below takes the JSON value directly.
  EXPECT_EQ(IndicatorSettingsJson::Read(core::ParseJson(core::WriteJson(changed)), type),
            c.Changed);
  EXPECT_EQ(IndicatorSettingsJson::ReadStored(changed, type), c.Changed);
}

}  // namespace vc::test
