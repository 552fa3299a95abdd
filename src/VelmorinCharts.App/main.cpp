#include <QApplication>
#include <QLabel>

#include <cstdio>

#include "core/marketdata/Timeframe.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  if (auto problem = vc::core::Timeframe::ExchangeTimeZoneProblem()) {
    std::fprintf(stderr, "%s\n", problem->c_str());
    return 1;
  }
  QLabel label(QStringLiteral("VelmorinCharts"));
  label.resize(400, 120);
  label.show();
  return app.exec();
}
