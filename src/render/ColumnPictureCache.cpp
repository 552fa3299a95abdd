/*
 * The locked accessors of the picture cache and its eviction, which keeps the map, the order queue
 * and the byte total in agreement.
 */
#include "render/ColumnPictureCache.h"

namespace vc::render {

void ColumnPictureCache::Clear() {
  std::lock_guard lock(mutex_);
  // All three are reset under one lock; recorded_ keeps counting.
  pictures_.clear();
  order_.clear();
  bytes_ = 0;
}

size_t ColumnPictureCache::Count() const {
  std::lock_guard lock(mutex_);
  return pictures_.size();
}

size_t ColumnPictureCache::Bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

bool ColumnPictureCache::Contains(const ColumnKey& key) const {
  std::lock_guard lock(mutex_);
  return pictures_.contains(key);
}

int64_t ColumnPictureCache::Recorded() const {
  std::lock_guard lock(mutex_);
  return recorded_;
}

// With 60 MiB held, a 10 MiB picture evicts until at most 54 MiB remain. The loop also ends once
// the queue is empty.
void ColumnPictureCache::MakeRoomFor(size_t bytes) {
  // The count never exceeds MaxPictures, so the count alone evicts at most one picture.
  while (!order_.empty() && (pictures_.size() >= MaxPictures || bytes_ + bytes > MaxBytes)) {
    const auto oldest = pictures_.find(order_.front());
    order_.pop_front();
    if (oldest == pictures_.end()) continue;
    bytes_ -= static_cast<size_t>(oldest->second.sizeInBytes());
    pictures_.erase(oldest);
  }
}

}  // namespace vc::render
