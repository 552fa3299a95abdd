/*
 * Renders the built-in sounds and takes the WAV bytes apart again to check header, samples and
 * silences. LittleEndian reads the header fields, SamplesOf turns the rest into 16-bit samples,
 * and the tests compare both with lengths worked out by hand.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/app/BuiltInSounds.h"

namespace vc::core {
namespace {

// Starts from the last byte, the most significant: 0x56 0x0A gives 0x0A56 = 2646. The cast to
// uint8_t keeps bytes from 0x80 up from being sign-extended, and at() throws past the end.
uint32_t LittleEndian(const std::string& bytes, size_t offset, int size) {
  uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) {
    value = (value << 8) | static_cast<uint8_t>(bytes.at(offset + static_cast<size_t>(i)));
  }
  return value;
}

std::vector<int16_t> SamplesOf(const std::string& wav) {
  std::vector<int16_t> samples;
  // Samples begin after the 44 bytes of header; a lone last byte would be left out.
  for (size_t offset = 44; offset + 1 < wav.size(); offset += 2) {
    samples.push_back(static_cast<int16_t>(LittleEndian(wav, offset, 2)));
  }
  return samples;
}

bool AllZero(const std::vector<int16_t>& samples, size_t from, size_t count) {
  for (size_t i = from; i < from + count; ++i) {
    if (samples.at(i) != 0) return false;
  }
  return true;
}

TEST(BuiltInSoundsTest, ClicIsAComplete16BitMonoWavFile) {
  const std::string wav = BuiltInSounds::RenderWav("Clic");
  // 1323 samples of 2 bytes make 2646, the data length; with the header 2690, and without the
  // first 8 bytes 2682, the RIFF length.
  ASSERT_EQ(wav.size(), 2690u);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(LittleEndian(wav, 4, 4), 2682u);
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(LittleEndian(wav, 16, 4), 16u);
  EXPECT_EQ(LittleEndian(wav, 20, 2), 1u);
  EXPECT_EQ(LittleEndian(wav, 22, 2), 1u);
  EXPECT_EQ(LittleEndian(wav, 24, 4), 44100u);
  EXPECT_EQ(LittleEndian(wav, 28, 4), 88200u);
  EXPECT_EQ(LittleEndian(wav, 32, 2), 2u);
  EXPECT_EQ(LittleEndian(wav, 34, 2), 16u);
  EXPECT_EQ(wav.substr(36, 4), "data");
  EXPECT_EQ(LittleEndian(wav, 40, 4), 2646u);

  const std::vector<int16_t> samples = SamplesOf(wav);
  ASSERT_EQ(samples.size(), 1323u);
  EXPECT_EQ(std::vector<int16_t>(samples.begin(), samples.begin() + 5),
            (std::vector<int16_t>{0, 45, 171, 353, 551}));
}

TEST(BuiltInSoundsTest, SilencesFollowTheirTones) {
  const std::vector<int16_t> alerta = SamplesOf(BuiltInSounds::RenderWav("Alerta"));
  // Three tones of 4851 samples and two silences of 3087 add up to 20727.
  ASSERT_EQ(alerta.size(), 20727u);
  EXPECT_TRUE(AllZero(alerta, 4851, 3087));
  EXPECT_TRUE(AllZero(alerta, 4851 + 3087 + 4851, 3087));
  // One sample into the tone, because a tone may start at 0, as Clic does.
  EXPECT_NE(alerta.at(4851 + 3087 + 1), 0);

  const std::vector<int16_t> double_ding = SamplesOf(BuiltInSounds::RenderWav("Doble ding"));
  const size_t first_tone = 6174;
  ASSERT_EQ(double_ding.size(), first_tone + 882 + 13230);
  EXPECT_NE(double_ding.at(first_tone - 1), 0);
  EXPECT_TRUE(AllZero(double_ding, first_tone, 882));
  EXPECT_NE(double_ding.at(first_tone + 882 + 1), 0);
}

TEST(BuiltInSoundsTest, EverySoundStaysBelowItsPeakAndStatesItsLength) {
  ASSERT_EQ(BuiltInSounds::Names().size(), 14u);
  EXPECT_EQ(BuiltInSounds::Names().front(), "Clic");
  EXPECT_EQ(BuiltInSounds::Names()[2], "Cancelación");
  EXPECT_EQ(BuiltInSounds::Names().back(), "Fallo");
  for (const std::string& name : BuiltInSounds::Names()) {
    SCOPED_TRACE(name);
    const std::string wav = BuiltInSounds::RenderWav(name);
    EXPECT_EQ(LittleEndian(wav, 4, 4), wav.size() - 8);
    EXPECT_EQ(LittleEndian(wav, 40, 4), wav.size() - 44);
    int peak = 0;
    // Widened to int first, so that even -32768 has a positive counterpart.
    for (const int16_t sample : SamplesOf(wav)) peak = std::max(peak, std::abs(int{sample}));
    // The lower bound catches a sound that is rendered but practically silent.
    EXPECT_GT(peak, 1000);
    EXPECT_LE(peak, 26000);
  }
}

TEST(BuiltInSoundsTest, NamesMatchExactly) {
  EXPECT_TRUE(BuiltInSounds::Exists("Doble ding"));
  EXPECT_FALSE(BuiltInSounds::Exists("clic"));
  // A missing accent is enough for a name to be unknown, just as a different case is.
  EXPECT_FALSE(BuiltInSounds::Exists("Cancelacion"));
  EXPECT_THROW(BuiltInSounds::RenderWav("clic"), std::out_of_range);
}

}  // namespace
}  // namespace vc::core
