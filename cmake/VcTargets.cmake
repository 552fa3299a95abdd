# Warnings and defaults shared by every target of ours (never applied to generated code).
function(vc_target_defaults target)
  # -Wrestrict gives false alarms on std::string concatenation with g++ 12 at -O3 (GCC bug 105329).
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror -Wno-missing-field-initializers
    -Wno-restrict)
  # The sanitizers' instrumentation makes g++ 12 see uninitialised reads inside std::function,
  # std::regex and std::optional<QString> that do not exist.
  if(VC_SANITIZE OR VC_TSAN)
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
endfunction()

# A static library made of every .cpp under the given folder.
# Usage: vc_add_library(<name> <folder> LINKS <targets...>)
function(vc_add_library name folder)
  cmake_parse_arguments(ARG "" "" "LINKS;PRIVATE_LINKS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${folder}/*.cpp" "${folder}/*.h")
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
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
