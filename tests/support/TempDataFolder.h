#pragma once

#include <QTemporaryDir>

#include <string>

namespace vc::test {

// Points XDG_DATA_HOME at a fresh temporary folder for the life of the object, so every store
// of the program writes inside it. Restores the previous value afterwards.
class TempDataFolder {
 public:
  TempDataFolder();
  ~TempDataFolder();
  TempDataFolder(const TempDataFolder&) = delete;
  TempDataFolder& operator=(const TempDataFolder&) = delete;

  // The temporary root (XDG_DATA_HOME).
  std::string Root() const;
  // The program's data folder inside it.
  std::string DataFolder() const;

 private:
  QTemporaryDir dir_;
  QByteArray previous_;
  bool had_previous_ = false;
};

}  // namespace vc::test
