# Precompiled headers: the heavy, stable headers (standard library, Qt, nlohmann-json, protobuf,
# GoogleTest) are parsed once per library instead of once per file, which is most of what a file
# of ours costs to compile.
#
# Only outside headers go in: ours change too often, and a change to one would rebuild everything.
# A file still includes what it uses: configure with -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON to check.
#
# GCC takes a precompiled header only when the file compiled with it defines every macro the header
# was built with, the same way (-Winvalid-pch with -Werror makes a mismatch an error). So a target
# reuses another's header only when it links at least what that target links.

set(VC_PCH_STD
  <algorithm> <array> <atomic> <charconv> <chrono> <cmath> <cstddef> <cstdint> <cstdlib>
  <exception> <filesystem> <functional> <limits> <map> <memory> <mutex> <optional> <set> <span>
  <stdexcept> <string> <string_view> <thread> <type_traits> <unordered_map> <utility> <variant>
  <vector>)
set(VC_PCH_QT_CORE
  <QByteArray> <QCoreApplication> <QDate> <QDateTime> <QDir> <QFile> <QFuture> <QLocale> <QObject>
  <QPointer> <QPromise> <QString> <QTimeZone> <QTimer>)
set(VC_PCH_JSON <nlohmann/json.hpp>)
set(VC_PCH_QT_GUI
  <QBrush> <QColor> <QFont> <QFontMetricsF> <QGuiApplication> <QImage> <QPainter> <QPainterPath>
  <QPen> <QRectF>)
set(VC_PCH_QT_WIDGETS
  <QAbstractButton> <QApplication> <QDialog> <QGridLayout> <QHBoxLayout> <QLabel> <QLineEdit>
  <QPushButton> <QVBoxLayout> <QWidget>)
# What the generated rti message classes and our protocol code include.
set(VC_PCH_PROTOBUF
  <google/protobuf/descriptor.h> <google/protobuf/generated_message_reflection.h>
  <google/protobuf/message.h> <google/protobuf/reflection_ops.h> <google/protobuf/wire_format.h>)
set(VC_PCH_TEST <gmock/gmock.h> <gtest/gtest.h> <QTemporaryDir>)
set(VC_PCH_QT_TEST <QSignalSpy> <QTest>)

# Gives <target> a precompiled header of the given headers.
function(vc_precompile target)
  target_precompile_headers(${target} PRIVATE ${ARGN})
endfunction()

# Makes <target> compile with the precompiled header of <owner>.
function(vc_reuse_precompiled target owner)
  target_precompile_headers(${target} REUSE_FROM ${owner})
endfunction()

# A precompiled header for several targets that have no common library to own it: an object
# library of one empty file, compiled with what LINKS brings.
# DEFAULTS names the function giving the target its compile options, as its users get them.
# Usage: vc_add_precompiled(<name> LINKS <targets...> HEADERS <headers...> [DEFAULTS <function>])
function(vc_add_precompiled name)
  cmake_parse_arguments(ARG "" "DEFAULTS" "LINKS;HEADERS" ${ARGN})
  if(NOT ARG_DEFAULTS)
    set(ARG_DEFAULTS vc_target_defaults)
  endif()
  set(anchor "${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp")
  file(CONFIGURE OUTPUT "${anchor}" CONTENT "// Owns the precompiled header ${name}.\n")
  add_library(${name} OBJECT "${anchor}")
  set_target_properties(${name} PROPERTIES AUTOMOC OFF)
  target_link_libraries(${name} PRIVATE ${ARG_LINKS})
  cmake_language(CALL ${ARG_DEFAULTS} ${name})
  vc_precompile(${name} ${ARG_HEADERS})
endfunction()
