/*
 * Starts the built executable as a child process and judges it from outside: exit status, error
 * output, log lines and the files it leaves. Tests launch it through Start, which points the
 * child's data and runtime folders into the temporary folder of the fixture, so files the program
 * must find are written there first. Where a test needs the program up and running, it polls with
 * WaitFor until a log line shows; the other modes simply run to their end. RunLogOf finds a log by
 * process id, so its path has to be taken while the process still has one.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <cstdint>
#include <functional>

#include "core/settings/LegalAcceptance.h"
#include "core/settings/WorkspaceLayoutStore.h"
#include "support/LogFileReader.h"

// The program itself, started as the user would, against a temporary data folder.
namespace vc::app {
namespace {

using testing::HasSubstr;
using vc::test::CountLinesWith;
using vc::test::ReadLogLines;

// The condition is tested before the deadline, so a condition already true costs nothing, and one
// that turns true during the last sleep still counts. No events are processed here: a child that
// dies early is not noticed and the full 30 seconds pass.
bool WaitFor(const std::function<bool()>& condition) {
  QDeadlineTimer deadline(30000);
  while (!condition()) {
    if (deadline.hasExpired()) return false;
    QThread::msleep(20);
  }
  return true;
}

class ProgramProcessTest : public ::testing::Test {
 protected:
  // The program creates this folder itself when it keeps a log or a marker. Tests that expect
  // neither check that it does not exist, so nothing here may create it on their behalf.
  QString DataFolder() const { return root_.filePath("VelmorinCharts"); }
  QString LogsFolder() const { return QDir(DataFolder()).filePath("logs"); }

  // The private temporary folder of the program (XDG_RUNTIME_DIR).
  QString RuntimeFolder() const { return root_.filePath("runtime"); }

  // The ASSERT lines leave only this function, not the test that called it, so after a failed
  // start the caller goes on and fails again at its own wait. The order of precedence is system
  // environment, then the values set here, then the extra entries, then the removals.
  void Start(QProcess& process, const QStringList& arguments,
             const QStringList& extra_environment = {},
             const QStringList& removed_environment = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_DATA_HOME", root_.path());
    ASSERT_TRUE(QDir().mkpath(RuntimeFolder()));
    // The XDG rules want the runtime folder open to its owner alone, and Qt complains on the error
    // output when it is not, which would spoil the tests that expect that output to be empty.
    QFile::setPermissions(RuntimeFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert("XDG_RUNTIME_DIR", RuntimeFolder());
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    // A session bus that cannot be reached: the program finds no keyring, and never touches the
    // one of the user running the tests.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/velmorincharts-bus");
    for (const QString& entry : extra_environment) {
      // Only the first equals sign splits the entry, and blanks are kept: "KVX_RENDER= Software "
      // sets KVX_RENDER to " Software ", and "A=b=c" would set A to "b=c".
      environment.insert(entry.section('=', 0, 0), entry.section('=', 1));
    }
    // Removals come last so that a test can also drop a variable set above, as the PNG test does
    // with QT_QPA_PLATFORM.
    for (const QString& name : removed_environment) environment.remove(name);
    process.setProcessEnvironment(environment);
    process.start(VC_APP_EXECUTABLE, arguments);
    ASSERT_TRUE(process.waitForStarted()) << process.errorString().toStdString();
  }

  // The run log of a process: its file name ends in its process id.
  std::string RunLogOf(const QProcess& process) const {
    // A QProcess that has ended reports process id 0, so the pattern would no longer match its
    // log. Call this while the process runs and keep the path.
    const QStringList files =
        QDir(LogsFolder())
            .entryList({QString("velmorincharts-*-%1.log").arg(process.processId())}, QDir::Files);
    // No match, because the log is not open yet, and several matches both give an empty path,
    // which LogShows takes as "not yet".
    return files.size() == 1 ? QDir(LogsFolder()).filePath(files[0]).toStdString() : "";
  }

  // Reads the whole log again on each call, so it can serve as a WaitFor condition while the
  // program is still writing.
  bool LogShows(const QProcess& process, const std::string& text) const {
    const std::string path = RunLogOf(process);
    return !path.empty() && CountLinesWith(ReadLogLines(path), text) > 0;
  }

  // Outlives the QProcess objects, which are locals of the test bodies: their destructors kill a
  // child still running before this folder is deleted under it.
  QTemporaryDir root_;
};

TEST_F(ProgramProcessTest, StartsWithItsLogAndEndsCleanlyOnTermination) {
  QProcess first;
  // The blanks around the value are deliberate: the log must show the raw text in quotes and the
  // choice made from the trimmed one.
  Start(first, {}, {"KVX_RENDER= Software "});
  ASSERT_TRUE(WaitFor([&] { return LogShows(first, "] Arranque de VelmorinCharts"); }));
  // Taken now, because the id that leads to the file is lost when the process ends.
  const std::string first_log = RunLogOf(first);
  // The marker comes right after the log's first lines, and the second instance must find it.
  const QString marker = QDir(DataFolder()).filePath("VelmorinCharts.Instance.lock");
  ASSERT_TRUE(WaitFor([&] { return QFile::exists(marker); }));

  // A second instance starts too, and says that another one runs.
  QProcess second;
  Start(second, {});
  EXPECT_TRUE(WaitFor(
      [&] { return LogShows(second, "] Otra instancia de VelmorinCharts está en marcha"); }));
  const std::string second_log = RunLogOf(second);  // the process id is gone once it ends

  // The second instance ends first, so the first one is still running while the other closes. On
  // Unix terminate() sends SIGTERM; a program that did not handle it would be reported as
  // CrashExit, not NormalExit.
  for (QProcess* process : {&second, &first}) {
    process->terminate();
    ASSERT_TRUE(process->waitForFinished(30000));
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
  }

  const auto lines = ReadLogLines(first_log);
  // Stops the test here if the log is too short, since the lines below are read by index.
  ASSERT_GE(lines.size(), 4u);
  // Each run opens its log with a rule of 78 equals signs, and the start message follows on the
  // next line.
  EXPECT_THAT(lines[0], testing::EndsWith("] " + std::string(78, '=')));
  EXPECT_THAT(lines[1], HasSubstr(" INFO     ["));
  EXPECT_THAT(lines[1], HasSubstr("] Arranque de VelmorinCharts "));
  EXPECT_EQ(CountLinesWith(lines, "KVX_RENDER=\" Software \" -> Software"), 1);
  EXPECT_EQ(CountLinesWith(lines, " WARNING "), 0);
  EXPECT_EQ(CountLinesWith(lines, " CRITICAL "), 0);
  EXPECT_THAT(lines.back(), HasSubstr("] Cierre de VelmorinCharts"));
  const auto second_lines = ReadLogLines(second_log);
  ASSERT_FALSE(second_lines.empty());
  EXPECT_THAT(second_lines.back(), HasSubstr("] Cierre de VelmorinCharts"));
  // Checked only after both processes have ended: by then the marker must be gone, although two
  // instances shared the data folder.
  EXPECT_FALSE(QFile::exists(marker));
}

// The signals a process ignores, from the kernel's view of it.
uint64_t IgnoredSignals(qint64 process_id) {
  QFile status(QString("/proc/%1/status").arg(process_id));
  // Zero reads as "no signal ignored", so a status file that cannot be opened makes the caller's
  // check fail instead of passing unnoticed.
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    // The kernel writes the mask in hexadecimal after the 7 characters of "SigIgn:", with signal n
    // at bit n - 1. A value of 0000000000000001 therefore means that only signal 1 is ignored.
    if (line.startsWith("SigIgn:")) return line.mid(7).trimmed().toULongLong(nullptr, 16);
  }
  return 0;
}

TEST_F(ProgramProcessTest, ASignalIgnoredByWhoeverStartedItStaysIgnored) {
  // Started the way nohup starts it: closing the terminal must not end the program.
  QProcess process;
  // Runs in the child between fork and exec, so it has to be set before Start. An ignored signal
  // stays ignored across exec, whereas a handler would be reset to the default action.
  process.setChildProcessModifier([] { ::signal(SIGHUP, SIG_IGN); });
  Start(process, {});
  // The handlers are in place before the log opens.
  ASSERT_TRUE(WaitFor([&] { return LogShows(process, "] Arranque de VelmorinCharts"); }));
  const std::string log = RunLogOf(process);
  // SIGHUP is signal 1, so the mask tested is 1 << 0. This proves that the program left the
  // inherited setting alone when it installed its own handlers.
  EXPECT_NE(IgnoredSignals(process.processId()) & (uint64_t{1} << (SIGHUP - 1)), 0u);
  // Sent before the termination, so that a program that did react to it would log signal 1 or end
  // for the wrong reason.
  ASSERT_EQ(::kill(static_cast<pid_t>(process.processId()), SIGHUP), 0);
  process.terminate();
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

  const auto lines = ReadLogLines(log);
  // The blank after the number keeps the two texts apart: "1 recibida" is not found inside "15
  // recibida". SIGTERM, sent by terminate(), is signal 15 and must be logged exactly once.
  EXPECT_EQ(CountLinesWith(lines, "] Señal de cierre 1 recibida"), 0);
  EXPECT_EQ(CountLinesWith(lines, "] Señal de cierre 15 recibida"), 1);
}

TEST_F(ProgramProcessTest, DiagnosticModesRunWithoutLogOrMarker) {
  // The message is a plain pointer, so any text built at run time must live in a named string that
  // outlasts the table, as unwritable_png_error does.
  struct Case {
    QStringList arguments;
    int expected_exit;
    const char* expected_message;  // none: nothing on the error output
  };
  const QString report = QDir(root_.path()).filePath("informe.txt");
  // The folder "no-existe" is never created, so opening a file in it fails whatever the rights of
  // the user running the tests.
  const QString unwritable = QDir(root_.path()).filePath("no-existe/informe.txt");
  const std::string unwritable_png_error =
      "No se pudo crear «" + QDir(root_.path()).filePath("no-existe/chart.png").toStdString() + "»";
  // The exit codes tell the outcomes apart: 0 for a mode that ran, 1 for one that could not
  // produce its output, 2 for arguments it refuses, such as a word where a number belongs or an
  // unknown symbol.
  const Case cases[] = {
      // An image that cannot be written ends the mode with its error.
      {{"--render-png", QDir(root_.path()).filePath("no-existe/chart.png")},
       1,
       unwritable_png_error.c_str()},
      {{"--ibkr-probe", "r.txt", "h", "cuatro"},
       2,
       "--ibkr-probe: se esperaba un número entero para el puerto y se recibió «cuatro»"},
      {{"--ibkr-backfill-probe", "r.txt", "sesenta"},
       2,
       "--ibkr-backfill-probe: se esperaba un número entero para los minutos y se recibió "
       "«sesenta»"},
      // The engine probe reports on the gateway of the default host, whether or not one runs.
      {{"--ibkr-engine-probe", report}, 0, nullptr},
      // A report that cannot be written ends the mode with its error.
      {{"--ibkr-engine-probe", unwritable},
       1,
       "El modo de diagnóstico --ibkr-engine-probe falló: "},
      // Without a recording the back-test runs over no candles.
      {{"--crt-backtest", "ES", "M5", "100"}, 0, nullptr},
      {{"--crt-backtest", "ZZ", "M5", "100"},
       2,
       "--crt-backtest: el símbolo ZZ no es un instrumento conocido."},
      {{"--crt-backtest", "ES", "M5", "cien"},
       2,
       "--crt-backtest: se esperaba un número entero para el número de velas y se recibió "
       "«cien»"},
  };
  // The cases run one after another in the same temporary folder, so the checks after the loop
  // hold for all of them together.
  for (const Case& c : cases) {
    const std::string label = c.arguments.join(' ').toStdString();
    QProcess process;
    Start(process, c.arguments);
    ASSERT_TRUE(process.waitForFinished(60000)) << label;
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << label;
    EXPECT_EQ(process.exitCode(), c.expected_exit) << label;
    const std::string errors = process.readAllStandardError().toStdString();
    if (c.expected_message != nullptr) {
      EXPECT_THAT(errors, HasSubstr(c.expected_message)) << label;
    } else {
      // The whole error output is compared, so even a stray toolkit warning fails the case.
      EXPECT_EQ(errors, "") << label;
    }
  }
  QFile written(report);
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  const QByteArray bytes = written.readAll();
  // The report left by the successful engine probe starts with the UTF-8 byte order mark and uses
  // Windows line breaks.
  EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
  EXPECT_TRUE(bytes.endsWith("  desconectado\r\n"));
  EXPECT_FALSE(QFile::exists(unwritable));
  // The log and the marker both live under the data folder, so its absence shows that none of the
  // modes created either.
  EXPECT_FALSE(QDir(DataFolder()).exists());
}

// The images of the PNG mode for the path F: F itself, then its stem with each suffix.
QStringList RenderedFiles(const QString& path) {
  // "chart.png" gives "chart-numeros.png", and "grafico" gives "grafico-numeros.png": the suffixed
  // images get the extension even when the path has none.
  const QString stem = path.endsWith(".png") ? path.chopped(4) : path;
  QStringList files = {path};
  // Keep the suffixes in the order the program writes them, because callers take the first eight
  // entries as "written so far". With the path itself there are 15 files, and "-trades.png" is the
  // ninth.
  for (const char* suffix :
       {"-numeros.png", "-modo-orden.png", "-gamma.png", "-velas.png", "-rampa.png",
        "-operativa.png", "-velas-poc.png", "-trades.png", "-facilidad.png", "-rango.png",
        "-linea.png", "-heikin.png", "-psar-atr.png", "-osciladores.png"}) {
    files.push_back(stem + suffix);
  }
  return files;
}

TEST_F(ProgramProcessTest, ThePngModeWritesItsFifteenImagesAndItsTraceWithoutADisplay) {
  const QDir output(root_.filePath("salida"));
  ASSERT_TRUE(output.mkpath("."));
  const QString trace = QDir(RuntimeFolder()).filePath("VelmorinCharts/kvx-render-debug.txt");
  // Start creates only the runtime folder, so the subfolder of the trace has to exist before the
  // earlier content can be written.
  ASSERT_TRUE(QDir().mkpath(QFileInfo(trace).path()));
  {
    QFile earlier(trace);  // the trace is appended to, never emptied
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.write("una ejecución anterior\n");
  }
  // With an extension, and without one: then the first image takes the path as it is.
  const QString paths[] = {output.filePath("chart.png"), output.filePath("grafico")};
  for (const QString& path : paths) {
    QProcess process;
    // Takes away the offscreen platform set by Start along with both display variables, so the
    // program has to manage without a display on its own.
    Start(process, {"--render-png", path}, {}, {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  }
  // A run that cannot write its ninth image stops there and keeps what it wrote before.
  const QString failing = output.filePath("parcial.png");
  // A folder bearing the name of the ninth image makes that one write fail, while the eight before
  // it succeed.
  ASSERT_TRUE(output.mkpath("parcial-trades.png"));
  QProcess process;
  Start(process, {"--render-png", failing});
  ASSERT_TRUE(process.waitForFinished(60000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 1);
  EXPECT_THAT(
      process.readAllStandardError().toStdString(),
      HasSubstr("No se pudo crear «" + output.filePath("parcial-trades.png").toStdString() + "»"));

  // Two full runs of 15 images and the 8 of the failing run make 38 files. The blocking folder is
  // not among them, because the listing below takes files only.
  QStringList expected =
      RenderedFiles(paths[0]) + RenderedFiles(paths[1]) + RenderedFiles(failing).first(8);
  expected.sort();
  QStringList written;
  for (const QString& name : output.entryList(QDir::Files)) {
    written.push_back(output.filePath(name));
  }
  EXPECT_EQ(written, expected);
  for (const QString& file : expected) {
    // The image written to "grafico" has no extension, so its format can only be recognised from
    // its contents.
    QImageReader reader(file);
    EXPECT_EQ(reader.format(), "png") << file.toStdString();
    EXPECT_EQ(reader.read().size(), QSize(1400, 800)) << file.toStdString();
  }

  QFile file(trace);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QStringList expected_lines = {"una ejecución anterior"};
  for (const QString& path : {paths[0], paths[1], failing}) {
    // Only the first eight images of a run leave a line in the trace; the remaining seven of a
    // full run are written without one.
    for (const QString& image : RenderedFiles(path).first(8)) {
      expected_lines.push_back("escrito " + image);
    }
    expected_lines.push_back("fin del bucle");
    // The failing run still records the end of its loop, but not the two closing lines. In all the
    // list holds 1 + 3 × 9 + 2 × 2 + 1 = 33 entries, the last one empty.
    if (path != failing) expected_lines += {"PNG escritos, cerrando motor", "motor cerrado"};
  }
  expected_lines.push_back("");  // every line ends with a line break
  EXPECT_EQ(QString::fromUtf8(file.readAll()).split('\n'), expected_lines);
  EXPECT_FALSE(QDir(DataFolder()).exists());
}

TEST_F(ProgramProcessTest, TheMeasurementWritesItsReportAndLeavesTheWorkspaceAsItWas) {
  const QDir data(DataFolder());
  ASSERT_TRUE(data.mkpath("."));
  const QString workspace = data.filePath("workspace.net.json");
  {
    QFile file(workspace);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Deliberately not a layout the program would save: if the measurement wrote its own windows,
    // the comparison at the end would show it.
    file.write("{\"guardado\": true}");
  }
  const QString report = QDir(root_.path()).filePath("informe.txt");
  QProcess process;
  // Measurement windows are main windows, which download public data: not in a test.
  Start(process, {"--measure", "2", "2", report}, {"VELMORINCHARTS_OFFLINE=1"});
  ASSERT_TRUE(process.waitForFinished(120000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

  QFile file(report);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QStringList lines = QString::fromUtf8(file.readAll()).split("\r\n");
  // Four lines, each ended by a line break, split into five pieces with an empty last one. The
  // ASSERT guards the indexing below.
  ASSERT_EQ(lines.size(), 5) << lines.join('|').toStdString();
  EXPECT_EQ(lines[0], "ventanas=2 segundos=2");
  // Only the beginnings are compared from here on, as the measured times change from run to run.
  EXPECT_TRUE(lines[1].startsWith("retraso hilo UI: n=")) << lines[1].toStdString();
  EXPECT_TRUE(lines[2].startsWith("dibujo por fotograma (hilo de render): "))
      << lines[2].toStdString();
  EXPECT_TRUE(lines[3].startsWith("fotogramas por ventana y segundo: ")) << lines[3].toStdString();
  EXPECT_EQ(lines[4], "");
  QFile kept(workspace);
  ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
  EXPECT_EQ(kept.readAll(), "{\"guardado\": true}");
  EXPECT_FALSE(QFile::exists(data.filePath("legal_acceptance.json")));
}

TEST_F(ProgramProcessTest, AMeasurementThatCannotRunOrReportEndsWithAFailure) {
  // A plain file where the path needs a folder: "fichero/informe.txt" can neither be opened nor
  // have its folder created.
  const QString blocker = QDir(root_.path()).filePath("fichero");
  {
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  struct Case {
    QStringList arguments;
    int expected_exit;
  };
  // A report that cannot be written ends with 1, after the measurement was accepted; a first
  // argument of 0 is refused with 2 and must leave no report.
  const Case cases[] = {
      {{"--measure", "1", "1", QDir(blocker).filePath("informe.txt")}, 1},
      {{"--measure", "0", "2", QDir(root_.path()).filePath("informe.txt")}, 2},
  };
  for (const Case& c : cases) {
    const std::string label = c.arguments.join(' ').toStdString();
    QProcess process;
    Start(process, c.arguments, {"VELMORINCHARTS_OFFLINE=1"});
    ASSERT_TRUE(process.waitForFinished(120000)) << label;
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << label;
    EXPECT_EQ(process.exitCode(), c.expected_exit) << label;
  }
  EXPECT_FALSE(QFile::exists(QDir(root_.path()).filePath("informe.txt")));
}

TEST_F(ProgramProcessTest, WithTheTermsAcceptedTheChartWindowOpensAndATerminationSavesIt) {
  const QDir data(DataFolder());
  ASSERT_TRUE(data.mkpath("."));
  // Written before the launch into the file of the program's own data folder, so that the program
  // finds the terms already accepted.
  core::LegalAcceptance(data.filePath("legal_acceptance.json").toStdString()).AcceptTerms();
  QProcess process;
  Start(process, {});
  // The main window is open once its chart has drawn a first frame; the stores were opened on
  // the way.
  ASSERT_TRUE(WaitFor([&] { return LogShows(process, "] Skia dibuja en "); }));
  EXPECT_TRUE(QFile::exists(data.filePath("history.sqlite")));
  const std::string log = RunLogOf(process);
  process.terminate();
  ASSERT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();

  // Loaded only after the process has ended, since the layout is checked as the termination left
  // it. No layout existed before, so the values below are those of a first start: one ES window at
  // M5, 1100 by 700.
  const core::WorkspaceLayout saved =
      core::WorkspaceLayoutStore(data.filePath("workspace.net.json").toStdString()).Load();
  ASSERT_EQ(saved.Windows.size(), 1u);
  EXPECT_EQ(saved.Windows[0].Symbol, "ES");
  EXPECT_EQ(saved.Windows[0].TimeframeCode, "M5");
  EXPECT_EQ(saved.Windows[0].Width, 1100);
  EXPECT_EQ(saved.Windows[0].Height, 700);
  const auto lines = ReadLogLines(log);
  EXPECT_EQ(CountLinesWith(lines, " CRITICAL "), 0);
  ASSERT_FALSE(lines.empty());
  EXPECT_THAT(lines.back(), HasSubstr("] Cierre de VelmorinCharts"));
}

}  // namespace
}  // namespace vc::app
