/*
 * Synthesises short sounds from a fixed catalogue of notes and wraps them as WAV data in memory.
 * RenderWav finds the notes by name, renders each to samples, joins them in order and adds the
 * header. Catalog is the single source: the name list and the lookup both derive from it, and it
 * is built once on first use.
 */
#include "core/app/BuiltInSounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace vc::core::BuiltInSounds {

namespace {

// The loudest sample: below full scale, so summed harmonics never sound harsh.
constexpr double kPeak = 26000;
// Samples of the linear attack (4 ms), which keeps the start of a note from clicking.
constexpr double kAttackSamples = 176.4;

// Notes keep only a span over these tables, so the tables need static storage; a temporary array
// would leave the catalogue with dangling spans.
constexpr std::array<double, 1> kOctave{2};
constexpr std::array<double, 1> kFifth{1.5};
constexpr std::array<double, 2> kOctaveAndTwelfth{2, 3};
constexpr std::array<double, 3> kBell{2, 2.76, 5.4};

Note Tone(double frequency, double duration, double silence = 0,
          std::span<const double> harmonics = {}) {
  return Note{frequency, duration, silence, harmonics};
}

// The reference points into the static catalogue, so it stays valid after the call.
const std::vector<Note>& NotesOf(std::string_view name) {
  for (const auto& [sound_name, notes] : Catalog()) {
    if (sound_name == name) return notes;
  }
  throw std::out_of_range("No existe el sonido integrado: " + std::string(name));
}

// Writes the lowest byte first, whatever the byte order of the machine: 44100 (0xAC44) in 4 bytes
// becomes 44 AC 00 00.
void AppendLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

std::string WavFile(const std::vector<int16_t>& samples) {
  const auto data_bytes = static_cast<uint32_t>(2 * samples.size());
  std::string file;
  file.reserve(44 + data_bytes);
  file += "RIFF";
  // The RIFF size leaves out its own 8 leading bytes, hence 36 and not the full 44 of the header.
  // "Grave", with 22050 samples, has 44100 data bytes, a RIFF size of 44136 and a file of 44144
  // bytes.
  AppendLittleEndian(file, 36 + data_bytes, 4);
  file += "WAVEfmt ";
  AppendLittleEndian(file, 16, 4);              // format block length
  AppendLittleEndian(file, 1, 2);               // PCM
  AppendLittleEndian(file, 1, 2);               // mono
  AppendLittleEndian(file, SampleRate, 4);      // samples per second
  AppendLittleEndian(file, 2 * SampleRate, 4);  // bytes per second
  AppendLittleEndian(file, 2, 2);               // bytes per sample frame
  AppendLittleEndian(file, 16, 2);              // bits per sample
  file += "data";
  AppendLittleEndian(file, data_bytes, 4);
  // The cast keeps the two's-complement bits of negative samples: -2 is written as FE FF.
  for (const int16_t sample : samples) AppendLittleEndian(file, static_cast<uint16_t>(sample), 2);
  return file;
}

}  // namespace

bool Note::operator==(const Note& other) const {
  // Comparing pointer and length is enough for notes that use the shared tables; equal values held
  // in another array compare as different.
  return Frequency == other.Frequency && Duration == other.Duration && Silence == other.Silence &&
         Harmonics.data() == other.Harmonics.data() && Harmonics.size() == other.Harmonics.size();
}

const std::vector<Sound>& Catalog() {
  static const std::vector<Sound> catalog = {
      {"Clic", {Tone(2200, 0.03)}},
      {"Madera", {Tone(420, 0.09, 0, kOctaveAndTwelfth)}},
      {"Cancelación", {Tone(587, 0.2, 0, kOctave), Tone(440, 0.55, 0, kOctaveAndTwelfth)}},
      {"Ding", {Tone(1320, 0.45, 0, kOctave)}},
      {"Doble ding", {Tone(1000, 0.14, 0.02, kOctave), Tone(1250, 0.3, 0, kOctave)}},
      {"Campana", {Tone(880, 0.9, 0, kBell)}},
      {"Moneda", {Tone(988, 0.08, 0, kOctave), Tone(1319, 0.45, 0, kOctave)}},
      {"Ascendente", {Tone(600, 0.1), Tone(800, 0.1), Tone(1100, 0.22)}},
      {"Descendente", {Tone(1100, 0.1), Tone(800, 0.1), Tone(560, 0.22)}},
      {"Pulso",
       {Tone(523, 0.14, 0, kOctave), Tone(659, 0.14, 0, kOctave), Tone(784, 0.3, 0, kOctave)}},
      {"Alerta", {Tone(1000, 0.11, 0.07), Tone(1000, 0.11, 0.07), Tone(1000, 0.11)}},
      {"Grave", {Tone(196, 0.5, 0, kOctaveAndTwelfth)}},
      {"Exito",
       {Tone(659, 0.09, 0, kOctave), Tone(784, 0.09, 0, kOctave), Tone(988, 0.09, 0, kOctave),
        Tone(1319, 0.3, 0, kOctaveAndTwelfth)}},
      {"Fallo",
       {Tone(392, 0.12, 0, kFifth), Tone(330, 0.12, 0, kFifth), Tone(262, 0.14, 0, kFifth),
        Tone(175, 0.42, 0, kFifth)}},
  };
  return catalog;
}

const std::vector<std::string>& Names() {
  // Built from the catalogue on first use, so a new sound needs to be added only there.
  static const std::vector<std::string> names = [] {
    std::vector<std::string> list;
    for (const auto& [name, notes] : Catalog()) list.push_back(name);
    return list;
  }();
  return names;
}

bool Exists(std::string_view name) { return std::ranges::find(Names(), name) != Names().end(); }

std::vector<int16_t> RenderNote(const Note& note) {
  // Fractions of a sample are dropped. A zero or negative duration yields no tone samples, so the
  // division by the duration below is never reached.
  const int tone_samples = static_cast<int>(note.Duration * SampleRate);
  const int silence_samples = static_cast<int>(note.Silence * SampleRate);
  const double w = 2 * std::numbers::pi * note.Frequency;
  // Scales the sum down as harmonics are added: 1 for a pure tone, 1.4 with one harmonic, 2.2 with
  // the three of the bell.
  const double divisor = 0.4 * static_cast<double>(note.Harmonics.size()) + 1;
  std::vector<int16_t> samples;
  samples.reserve(static_cast<size_t>(std::max(0, tone_samples) + std::max(0, silence_samples)));
  for (int i = 0; i < tone_samples; ++i) {
    const double t = static_cast<double>(i) / SampleRate;
    // The decay is relative to the note's length, so a note of any duration ends near e^-5, about
    // 0.7% of its strength. The attack factor starts at 0, is about half at sample 88 and stays at
    // 1 from sample 177.
    const double envelope =
        std::exp(-5 * t / note.Duration) * std::min(1.0, static_cast<double>(i) / kAttackSamples);
    double signal = std::sin(w * t);
    for (size_t k = 1; k <= note.Harmonics.size(); ++k) {
      // The k-th harmonic weighs 0.5 / k: 0.5, 0.25, then about 0.167.
      signal += 0.5 / static_cast<double>(k) * std::sin(w * note.Harmonics[k - 1] * t);
    }
    // With one harmonic the weights can add up to 1.5 against a divisor of 1.4, so the clamp
    // guarantees that the result stays within the peak and fits 16 bits.
    const double value = std::clamp(signal / divisor * envelope, -1.0, 1.0);
    samples.push_back(static_cast<int16_t>(value * kPeak));
  }
  samples.insert(samples.end(), static_cast<size_t>(std::max(0, silence_samples)), 0);
  return samples;
}

std::string RenderWav(std::string_view name) {
  std::vector<int16_t> samples;
  // An unknown name throws here, before anything is rendered. Notes follow each other directly; a
  // gap exists only where a note carries its own silence.
  for (const Note& note : NotesOf(name)) {
    const std::vector<int16_t> note_samples = RenderNote(note);
    samples.insert(samples.end(), note_samples.begin(), note_samples.end());
  }
  return WavFile(samples);
}

}  // namespace vc::core::BuiltInSounds
