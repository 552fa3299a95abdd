#pragma once

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <cstdint>
#include <functional>

namespace vc::app {

// The sizes of the local caches, in bytes.
struct HistoryCacheSizes {
  int64_t HistoryBytes = 0;  // the downloaded history database
  int64_t TickBytes = 0;     // the recorded ticks database

  bool operator==(const HistoryCacheSizes&) const = default;
};

// The sizes of the local caches and the button that clears the downloaded history. The
// operations are the caller's: this row only asks for the sizes (when built and after a
// clearing) and runs the clearing once the user confirms in the button's pop-up. The clearing
// is final: nothing undoes it. UI thread only.
class HistoryCacheRow : public QWidget {
  Q_OBJECT

 public:
  using SizesOperation = std::function<HistoryCacheSizes()>;
  using ClearOperation = std::function<void()>;

  // Without a sizes operation the sizes text stays empty.
  HistoryCacheRow(SizesOperation sizes, ClearOperation clear, QWidget* parent = nullptr);

  // Bytes in mebibytes with one decimal in the user's locale: "1,5 MB".
  static QString Megabytes(int64_t bytes);
  // "Histórico: 1.5 MB · Ticks grabados: 0.0 MB".
  static QString SizesText(const HistoryCacheSizes& sizes);

  QLabel* SizesLabel() const { return sizes_label_; }
  QPushButton* ClearButton() const { return clear_button_; }
  // The confirmation pop-up with its one button.
  QFrame* Flyout() const { return flyout_; }
  QPushButton* ConfirmButton() const { return confirm_button_; }

 private:
  void ShowSizes();
  void Clear();

  SizesOperation sizes_;
  ClearOperation clear_;
  QLabel* sizes_label_ = nullptr;
  QPushButton* clear_button_ = nullptr;
  QFrame* flyout_ = nullptr;
  QPushButton* confirm_button_ = nullptr;
};

}  // namespace vc::app
