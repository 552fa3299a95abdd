#pragma once

// Included once by the entry of each test program.
#if defined(__SANITIZE_THREAD__)
// Qt is not built with ThreadSanitizer, so the synchronisation inside it (QFuture's wait
// conditions, reference counts, the thread pool behind fonts and widgets) is invisible to the
// tool: races it reports within Qt are noise, also in Qt's templates compiled into our code, such
// as a future's result store, freed after a reference count that lives in Qt. The same holds for
// GLib, whose main context wakes a QThread's event loop through an eventfd that thread created,
// and for the C library, which loads the time zone for local times under a lock of its own.
// PulseAudio, which Qt Multimedia asks for the audio outputs, is not built with it either and
// locks its mutexes on a thread of its own. FailureOf reads the exception a future carried over
// from the thread that threw it, handed on by that same invisible synchronisation; the last
// holder of such a future frees the exception through the reference count of std::exception_ptr,
// which lives in the C++ library, not built with the tool either.
extern "C" const char* __tsan_default_suppressions() {
  return "race:libQt6Core.so\nrace:libQt6Gui.so\nrace:QtPrivate::ResultStoreBase\n"
         "race:libglib-2.0.so\nrace:libpulse\nrace:tzset_internal\n"
         "race:vc::test::FailureOf\nrace:std::__exception_ptr::exception_ptr::_M_release\n";
}
#endif
