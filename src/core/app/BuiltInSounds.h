#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The fourteen sounds the program synthesises itself: short decaying tones, rendered as 16-bit
// mono PCM at 44100 samples per second and written as WAV files.
namespace vc::core::BuiltInSounds {

inline constexpr int SampleRate = 44100;

// One tone followed by silence. Harmonics are frequency multipliers, each added at half the
// strength of the one before; a pure tone has none.
struct Note {
  double Frequency = 0;  // Hz
  double Duration = 0;   // seconds of tone
  double Silence = 0;    // seconds of silence after the tone
  std::span<const double> Harmonics;

  // The harmonics compare by the table they refer to, not by their values.
  bool operator==(const Note& other) const;
};

using Sound = std::pair<std::string, std::vector<Note>>;

// Every sound with its notes, in the order they are offered.
const std::vector<Sound>& Catalog();
// The names of the catalogue, in its order.
const std::vector<std::string>& Names();
// Whether the catalogue holds the name, compared exactly.
bool Exists(std::string_view name);

// The samples of one note.
std::vector<int16_t> RenderNote(const Note& note);
// The whole WAV file of the sound. Throws std::out_of_range for a name not in the catalogue.
std::string RenderWav(std::string_view name);

}  // namespace vc::core::BuiltInSounds
