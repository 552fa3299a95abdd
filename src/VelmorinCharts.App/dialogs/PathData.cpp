/*
 * Parses SVG path data in one pass and builds a QPainterPath as it goes. Read takes one command
 * letter at a time, RunCommand repeats that command while more numbers follow, and RunSegment
 * reads one group of arguments and adds it to the path. The methods share the read position and
 * the path, whose current point is the base of relative coordinates. Arcs are turned into cubic
 * curves by ArcTo. Malformed input ends in an exception, so no partial path is returned.
 */
#include "VelmorinCharts.App/dialogs/PathData.h"

#include <QString>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

namespace vc::app {

namespace {

class PathReader {
 public:
  // Keeps a view, not a copy: the text must outlive the reader.
  explicit PathReader(QStringView data) : data_(data) {}

  // Empty or blank data gives an empty path without failing.
  QPainterPath Read() {
    SkipSeparators();
    while (pos_ < data_.size()) {
      const QChar letter = data_[pos_];
      if (!IsCommand(letter)) Fail("se esperaba una orden");
      ++pos_;
      RunCommand(letter.toLatin1());
      SkipSeparators();
    }
    return path_;
  }

 private:
  static bool IsCommand(QChar c) { return QStringView(u"MmLlHhVvCcSsQqTtAaZz").contains(c); }

  // The position reported is where reading stopped, which for a number rejected after scanning
  // lies just past it.
  [[noreturn]] void Fail(const char* what) const {
    throw std::invalid_argument("Datos de trazado no válidos (" + std::string(what) +
                                ") en la posición " + std::to_string(pos_) + ": " +
                                data_.toString().toStdString());
  }

  void SkipSeparators() {
    while (pos_ < data_.size() && (data_[pos_].isSpace() || data_[pos_] == u',')) ++pos_;
  }

  // True when another argument group follows the current command.
  bool MoreNumbers() {
    // Looks ahead without consuming the number, so Number() still sees its sign or leading point.
    SkipSeparators();
    if (pos_ >= data_.size()) return false;
    const QChar c = data_[pos_];
    return c.isDigit() || c == u'-' || c == u'+' || c == u'.';
  }

  // Takes the longest number at the position, so separators may be left out: "10-5" reads as 10
  // and -5, and "1.5.5" as 1.5 and .5.
  double Number() {
    SkipSeparators();
    const qsizetype start = pos_;
    if (pos_ < data_.size() && (data_[pos_] == u'-' || data_[pos_] == u'+')) ++pos_;
    bool digits = false;
    while (pos_ < data_.size() && data_[pos_].isDigit()) ++pos_, digits = true;
    if (pos_ < data_.size() && data_[pos_] == u'.') {
      ++pos_;
      while (pos_ < data_.size() && data_[pos_].isDigit()) ++pos_, digits = true;
    }
    if (!digits) Fail("se esperaba un número");
    if (pos_ < data_.size() && (data_[pos_] == u'e' || data_[pos_] == u'E')) {
      ++pos_;
      if (pos_ < data_.size() && (data_[pos_] == u'-' || data_[pos_] == u'+')) ++pos_;
      // An exponent needs at least one digit, so "2e" and "2e+" fail here.
      if (pos_ >= data_.size() || !data_[pos_].isDigit()) Fail("exponente incompleto");
      while (pos_ < data_.size() && data_[pos_].isDigit()) ++pos_;
    }
    bool ok = false;
    const double value = data_.sliced(start, pos_ - start).toDouble(&ok);
    if (!ok || !std::isfinite(value)) Fail("número no válido");
    return value;
  }

  // Consumes a single character, since flags may be written without separators: in "0110" the
  // flags are 0 and 1 and the next number is 10. Number() would swallow all four digits.
  bool Flag() {
    SkipSeparators();
    if (pos_ < data_.size() && (data_[pos_] == u'0' || data_[pos_] == u'1')) {
      return data_[pos_++] == u'1';
    }
    Fail("se esperaba un indicador 0 o 1");
  }

  QPointF Point(bool relative) {
    // Two statements fix the reading order; as arguments of one call, x and y could be evaluated
    // in either order.
    const double x = Number();
    const double y = Number();
    return relative ? path_.currentPosition() + QPointF(x, y) : QPointF(x, y);
  }

  void RunCommand(char command) {
    // In ASCII the lower-case letters follow the upper-case ones; subtracting 32 turns 'l' into
    // 'L'.
    const bool relative = command >= 'a';
    const char upper = static_cast<char>(relative ? command - ('a' - 'A') : command);
    // Z takes no numbers, so it skips the loop below; a number right after it fails in Read, which
    // expects a letter.
    if (upper == 'Z') {
      path_.closeSubpath();
      // With the control on the current point p, mirroring gives 2p - p = p, so an S or T coming
      // next starts from p whatever the flags hold.
      last_control_ = path_.currentPosition();
      return;
    }
    bool first = true;
    // The body runs before the test, so a command without its numbers fails instead of being
    // ignored.
    do {
      RunSegment(upper, relative, first);
      first = false;
    } while (MoreNumbers());
  }

  void RunSegment(char upper, bool relative, bool first) {
    const QPointF current = path_.currentPosition();
    switch (upper) {
      case 'M':
        // Coordinate pairs after the first one of a move are lines.
        if (first) {
          path_.moveTo(Point(relative));
        } else {
          path_.lineTo(Point(relative));
        }
        last_control_ = path_.currentPosition();
        return;
      case 'L':
        path_.lineTo(Point(relative));
        break;
      case 'H': {
        const double x = Number();
        path_.lineTo(relative ? current.x() + x : x, current.y());
        break;
      }
      case 'V': {
        const double y = Number();
        path_.lineTo(current.x(), relative ? current.y() + y : y);
        break;
      }
      case 'C': {
        // The path is unchanged until the three points are read, so relative ones share the
        // segment's start as their base.
        const QPointF c1 = Point(relative);
        const QPointF c2 = Point(relative);
        const QPointF end = Point(relative);
        path_.cubicTo(c1, c2, end);
        last_control_ = c2;
        last_was_cubic_ = true;
        return;
      }
      case 'S': {
        const QPointF c1 = last_was_cubic_ ? 2 * current - last_control_ : current;
        const QPointF c2 = Point(relative);
        const QPointF end = Point(relative);
        path_.cubicTo(c1, c2, end);
        last_control_ = c2;
        last_was_cubic_ = true;
        return;
      }
      case 'Q': {
        const QPointF c = Point(relative);
        const QPointF end = Point(relative);
        path_.quadTo(c, end);
        last_control_ = c;
        last_was_quad_ = true;
        return;
      }
      case 'T': {
        const QPointF c = last_was_quad_ ? 2 * current - last_control_ : current;
        const QPointF end = Point(relative);
        path_.quadTo(c, end);
        last_control_ = c;
        last_was_quad_ = true;
        return;
      }
      case 'A': {
        const double rx = Number();
        const double ry = Number();
        const double rotation = Number();
        const bool large = Flag();
        const bool sweep = Flag();
        ArcTo(rx, ry, rotation, large, sweep, Point(relative));
        break;
      }
      default:
        Fail("orden desconocida");
    }
    // Reached by L, H, V and A; the other cases return earlier. With both flags clear, a following
    // S or T puts its first control on the current point.
    last_was_cubic_ = false;
    last_was_quad_ = false;
  }

  // The endpoint arc of SVG, converted to its centre form and drawn as cubic segments.
  void ArcTo(double rx, double ry, double rotation_degrees, bool large, bool sweep, QPointF end) {
    const QPointF start = path_.currentPosition();
    if (start == end) return;
    rx = std::abs(rx);
    ry = std::abs(ry);
    // The formulas below divide by both radii; a flat ellipse becomes a straight line.
    if (rx == 0 || ry == 0) {
      path_.lineTo(end);
      return;
    }
    const double phi = rotation_degrees * std::numbers::pi / 180;
    const double cos_phi = std::cos(phi);
    const double sin_phi = std::sin(phi);
    // Half the chord, turned by -phi into the ellipse's own axes, where the centre is easier to
    // solve.
    const double dx = (start.x() - end.x()) / 2;
    const double dy = (start.y() - end.y()) / 2;
    const double x1 = cos_phi * dx + sin_phi * dy;
    const double y1 = -sin_phi * dx + cos_phi * dy;
    const double lambda = (x1 * x1) / (rx * rx) + (y1 * y1) / (ry * ry);
    // Above 1 the radii cannot span the two ends, so both grow by the same factor. For ends 10
    // apart and radii of 3, lambda is 25/9, the factor 5/3 and the radius becomes 5.
    if (lambda > 1) {
      rx *= std::sqrt(lambda);
      ry *= std::sqrt(lambda);
    }
    const double numerator = rx * rx * ry * ry - rx * rx * y1 * y1 - ry * ry * x1 * x1;
    const double denominator = rx * rx * y1 * y1 + ry * ry * x1 * x1;
    // Two ellipses fit the ends and the flags choose the centre. After the scaling above, rounding
    // can leave the numerator slightly negative; the max keeps the root from becoming NaN.
    const double coefficient =
        (large == sweep ? -1 : 1) * std::sqrt(std::max(0.0, numerator / denominator));
    const double cx1 = coefficient * rx * y1 / ry;
    const double cy1 = -coefficient * ry * x1 / rx;
    const double cx = cos_phi * cx1 - sin_phi * cy1 + (start.x() + end.x()) / 2;
    const double cy = sin_phi * cx1 + cos_phi * cy1 + (start.y() + end.y()) / 2;

    const double theta = std::atan2((y1 - cy1) / ry, (x1 - cx1) / rx);
    double delta = std::atan2((-y1 - cy1) / ry, (-x1 - cx1) / rx) - theta;
    // A full turn is added or taken so that the sign of delta agrees with the sweep flag.
    if (sweep && delta < 0) delta += 2 * std::numbers::pi;
    if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
    // Coordinates near the limits of double overflow the squares above: no arc to draw then.
    if (!std::isfinite(delta) || !std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(rx) ||
        !std::isfinite(ry)) {
      path_.lineTo(end);
      return;
    }

    // Takes a point of the unit circle to the ellipse: scaled, rotated, then moved to the centre.
    const auto map = [&](double ux, double uy) {
      return QPointF(cx + rx * ux * cos_phi - ry * uy * sin_phi,
                     cy + rx * ux * sin_phi + ry * uy * cos_phi);
    };
    // One cubic spans at most a quarter turn. A half turn gives 2 segments; the 1e-9 keeps
    // rounding from making it 3.
    const int segments =
        std::max(1, static_cast<int>(std::ceil(std::abs(delta) / (std::numbers::pi / 2) - 1e-9)));
    const double step = delta / segments;
    // Handle length on the unit circle, about 0.552 for a quarter turn. It takes the sign of step,
    // so the same formulas serve both directions.
    const double handle = 4.0 / 3.0 * std::tan(step / 4);
    double a = theta;
    for (int i = 0; i < segments; ++i) {
      const double b = a + step;
      const double cos_a = std::cos(a), sin_a = std::sin(a);
      const double cos_b = std::cos(b), sin_b = std::sin(b);
      // The last piece ends on the given point itself, so rounding does not shift the start of
      // what follows.
      const QPointF segment_end = i + 1 == segments ? end : map(cos_b, sin_b);
      path_.cubicTo(map(cos_a - handle * sin_a, sin_a + handle * cos_a),
                    map(cos_b + handle * sin_b, sin_b - handle * cos_b), segment_end);
      a = b;
    }
  }

  QStringView data_;
  qsizetype pos_ = 0;
  QPainterPath path_;
  QPointF last_control_;
  bool last_was_cubic_ = false;
  bool last_was_quad_ = false;
};

}  // namespace

QPainterPath ParsePathData(QStringView data) { return PathReader(data).Read(); }

}  // namespace vc::app
