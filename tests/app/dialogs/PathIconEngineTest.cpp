/*
 * Checks that an icon drawn from a path copes with sizes of zero. PainterComplaints counts Qt
 * messages that start with QPainter:: while the icon is requested directly and through a tool
 * button, and the count must stay at zero.
 */
#include <gtest/gtest.h>

#include <QIcon>
#include <QToolButton>
#include <optional>

#include "VelmorinCharts.App/dialogs/PathData.h"
#include "VelmorinCharts.App/dialogs/PathIconEngine.h"

namespace vc::app {
namespace {

// Counts the painter's complaints while it lives and passes every message on.
class PainterComplaints {
 public:
  // The handler is a plain function pointer without an object, so the count and the previous
  // handler are static. Two live instances would share them, so use one at a time.
  PainterComplaints() {
    count_ = 0;
    previous_ = qInstallMessageHandler(&PainterComplaints::Handle);
  }
  ~PainterComplaints() { qInstallMessageHandler(previous_); }
  static int Count() { return count_; }

 private:
  static void Handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.startsWith(QStringLiteral("QPainter::"))) ++count_;
    if (previous_ != nullptr) previous_(type, context, text);
  }

  static inline int count_ = 0;
  static inline QtMessageHandler previous_ = nullptr;
};

QIcon CrossIcon() {
  // QIcon takes ownership of the engine.
  return QIcon(new PathIconEngine(ParsePathData(QStringLiteral("M4,4 L12,12 M12,4 L4,12")),
                                  QColor(Qt::white), nullptr, 1.5));
}

TEST(PathIconEngineTest, AnIconOfNoSizeIsEmptyAndPaintsNothing) {
  const PainterComplaints complaints;
  const QIcon icon = CrossIcon();
  for (const QSize size : {QSize(0, 16), QSize(16, 0), QSize(0, 0)}) {
    EXPECT_TRUE(icon.pixmap(size).isNull()) << size.width() << "x" << size.height();
  }
  // A normal size must still give a picture; otherwise an icon that never draws would pass the
  // checks above.
  EXPECT_FALSE(icon.pixmap(QSize(16, 16)).isNull());
  // A tool button squeezed below its icon asks for one of no size when it paints.
  QToolButton button;
  button.setIcon(CrossIcon());
  button.setText(QStringLiteral("Vaciar"));
  button.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  button.resize(3, 3);
  // Grabbing makes the button paint without being shown.
  button.grab();
  EXPECT_EQ(PainterComplaints::Count(), 0);
}

}  // namespace
}  // namespace vc::app
