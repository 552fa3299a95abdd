#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <unordered_map>

#include "render/ColumnKey.h"

namespace vc::render {

// Pictures of closed candle columns, oldest evicted first. The pictures are rasters: replaying
// a recorded QPicture lays every number out again and costs more than drawing the column afresh,
// while an image costs one blit. Rasters are larger than recordings, so besides the count the
// cache also bounds the bytes it holds. The thread that draws the frames (the UI thread for the
// chart control, the caller's for the PNG mode and the benchmarks) records and draws; ClearCache
// may come from another thread, so one lock guards the map and the queue. Images are shared copies:
// one taken out stays valid after its entry is evicted.
class ColumnPictureCache {
 public:
  static constexpr size_t MaxPictures = 400;
  static constexpr size_t MaxBytes = size_t{64} << 20;

  // The picture of the key. On a miss, record() makes it while the lock is held (so two threads
  // never insert one key twice) and it is added, after evicting the oldest pictures while the
  // cache is full: one when it holds MaxPictures, more only when the bytes would exceed MaxBytes.
  template <typename Record>
  QImage GetOrRecord(const ColumnKey& key, Record&& record) {
    std::lock_guard lock(mutex_);
    if (const auto found = pictures_.find(key); found != pictures_.end()) return found->second;
    QImage picture = record();
    ++recorded_;
    MakeRoomFor(static_cast<size_t>(picture.sizeInBytes()));
    bytes_ += static_cast<size_t>(picture.sizeInBytes());
    pictures_.emplace(key, picture);
    order_.push_back(key);
    return picture;
  }

  void Clear();

  size_t Count() const;
  size_t Bytes() const;
  bool Contains(const ColumnKey& key) const;
  // Pictures recorded since the cache was made.
  int64_t Recorded() const;

 private:
  void MakeRoomFor(size_t bytes);  // lock held

  mutable std::mutex mutex_;
  std::unordered_map<ColumnKey, QImage> pictures_;
  std::deque<ColumnKey> order_;  // insertion order, oldest first
  size_t bytes_ = 0;
  int64_t recorded_ = 0;
};

}  // namespace vc::render
