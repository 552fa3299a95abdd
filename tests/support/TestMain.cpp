// Default entry of every test executable: a core application so Qt timers, queued calls and
// QFuture continuations work. A test folder that needs widgets defines its own main instead.
#include <gtest/gtest.h>

#include <QCoreApplication>

#if defined(__SANITIZE_THREAD__)
// Qt is not built with ThreadSanitizer, so the synchronisation inside it (QFuture's wait
// conditions, reference counts) is invisible to the tool: races it reports within Qt are noise.
// The same holds for GLib, whose main context wakes a QThread's event loop through an eventfd
// that thread created. PulseAudio, which Qt Multimedia asks for the audio outputs, is not built
// with it either and locks its mutexes on a thread of its own.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libQt6Core.so\nrace:libglib-2.0.so\nrace:libpulse\n";
}
#endif

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
