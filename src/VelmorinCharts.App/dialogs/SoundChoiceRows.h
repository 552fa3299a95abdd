#pragma once

#include <QComboBox>
#include <QPushButton>
#include <QWidget>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "VelmorinCharts.App/notices/SoundPlayer.h"
#include "core/app/SoundSettings.h"

namespace vc::app {

// One row per sound event, in the events' order: its label, a box with the sounds the player
// offers and "Probar", which plays the selected sound at once. A stored "file:" sound is
// offered as the last entry of its box; any other stored sound the player does not offer
// shows the first entry ("Sin sonido"). UI thread only.
class SoundChoiceRows : public QWidget {
  Q_OBJECT

 public:
  static constexpr int BoxMinWidth = 200;

  SoundChoiceRows(const core::SoundSettings& sounds, SoundPlayer& player,
                  QWidget* parent = nullptr);

  // The path of a "file:" choice (ordinal prefix), offered as its own entry; none otherwise.
  static std::optional<std::string> CustomFile(std::string_view choice);
  // The first choice whose value is exactly the text; 0 (the first choice) when none is.
  static int IndexOf(const std::vector<SoundChoice>& choices, std::string_view value);

  // Every event with the value of its selected choice (the first when none is selected).
  core::SoundSettings Selected() const;

  // An event's box and "Probar" button; null for an unknown key.
  QComboBox* Box(std::string_view event_key) const;
  QPushButton* TryButton(std::string_view event_key) const;

 private:
  struct Row {
    std::string EventKey;
    std::vector<SoundChoice> Choices;
    QComboBox* Box = nullptr;
    QPushButton* Try = nullptr;
  };

  const Row* Find(std::string_view event_key) const;
  static const std::string& SelectedValue(const Row& row);

  SoundPlayer& player_;
  std::vector<Row> rows_;
};

}  // namespace vc::app
