# Warnings and defaults shared by every target of ours (never applied to generated code).
function(vc_target_defaults target)
  if(VC_FUZZ)
    # The fuzz tree is built by clang, whose warnings differ: g++ builds are held to them.
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  else()
    # -Wrestrict gives false alarms on std::string concatenation with g++ 12 at -O3 (GCC bug
    # 105329).
    target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers
      -Wno-restrict)
  endif()
  # The sanitizers' instrumentation makes g++ 12 see uninitialised reads inside std::function,
  # std::regex and std::optional<QString> that do not exist.
  if(VC_SANITIZE OR VC_TSAN)
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()

# Gives a library the include root of its own source folder only. Headers are included by their
# path under src ("core/util/Json.h"), so the root is a folder of the build holding a single link,
# named like the source folder, to it. A library then sees its own headers and, through the
# libraries it links, theirs, never those of a library above it: "storage/TickStore.h" does not
# resolve inside vc_core. scripts/check-boundaries.sh says the same with the file and line.
function(vc_own_include_root target folder)
  get_filename_component(folder_name "${folder}" NAME)
  set(root "${PROJECT_BINARY_DIR}/include/${target}")
  file(MAKE_DIRECTORY "${root}")
  file(CREATE_LINK "${folder}" "${root}/${folder_name}" SYMBOLIC)
  target_include_directories(${target} PUBLIC "${root}")
endfunction()

# A static library made of every .cpp under the given folder.
# Usage: vc_add_library(<name> <folder> LINKS <targets...>)
function(vc_add_library name folder)
  cmake_parse_arguments(ARG "" "" "LINKS;PRIVATE_LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${folder}/*.cpp" "${folder}/*.h")
  add_library(${name} STATIC ${sources})
  vc_own_include_root(${name} "${folder}")
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  vc_target_defaults(${name})
endfunction()

# One GoogleTest executable per test folder: every .cpp of <folder> (not of its subfolders).
# Usage: vc_add_test(<name> <folder> LINKS <targets...>)
function(vc_add_test name folder)
  cmake_parse_arguments(ARG "" "" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${folder}/*.cpp")
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LINKS} vc_test_support GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE VC_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data")
  vc_target_defaults(${name})
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    # One variable per property: a list value would be split apart on its way to the tests.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" ENVIRONMENT_MODIFICATION "TZ=set:Europe/Madrid"
    DISCOVERY_TIMEOUT 60)
endfunction()
