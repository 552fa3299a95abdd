#pragma once

#include <QPainter>

namespace vc::render {

// Saves the painter's state and restores it when the scope ends, also when a step throws.
class PainterSave {
 public:
  explicit PainterSave(QPainter& painter) : painter_(painter) { painter_.save(); }
  ~PainterSave() { painter_.restore(); }
  PainterSave(const PainterSave&) = delete;
  PainterSave& operator=(const PainterSave&) = delete;

 private:
  QPainter& painter_;
};

}  // namespace vc::render
