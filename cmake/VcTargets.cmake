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
  # The standard library silences the same kind of false alarm on its inlined string copies with
  # diagnostic pragmas, which g++ 12 drops from a precompiled header (fixed in g++ 13).
  if(NOT CMAKE_DISABLE_PRECOMPILE_HEADERS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
     AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-array-bounds -Wno-stringop-overflow
      -Wno-stringop-overread)
  endif()
  # The sanitizers' instrumentation makes g++ 12 see uninitialised reads inside std::function,
  # std::regex and std::optional<QString> that do not exist.
  if(VC_SANITIZE OR VC_TSAN)
    target_compile_options(${target} PRIVATE -Wno-maybe-uninitialized)
  endif()
  get_property(following DIRECTORY PROPERTY VC_AUTOMOC_FOLLOWS_SOURCES)
  if(NOT following)
    set_property(DIRECTORY PROPERTY VC_AUTOMOC_FOLLOWS_SOURCES ON)
    cmake_language(DEFER CALL vc_automoc_follow_sources)
  endif()
endfunction()

# Under Ninja, CMake 3.25 runs a target's AUTOMOC step again only when a file that step read last
# time changes. A source the globs add later is not among them, so a new Q_OBJECT class in an
# existing build folder went without its moc code ("undefined reference to vtable"). The AUTOMOC
# step also depends on the configure inputs of its folder: the sources of the folder's targets,
# written to a file that is one, make it run again whenever the globs find a new file.
# Called at the end of each folder that has a target of ours (see vc_target_defaults).
function(vc_automoc_follow_sources)
  get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
  set(listing "")
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    if(sources)
      string(APPEND listing "${target}: ${sources}\n")
    endif()
  endforeach()
  set(listing_file "${CMAKE_CURRENT_BINARY_DIR}/vc_automoc_sources.txt")
  set(previous "")
  if(EXISTS "${listing_file}")
    file(READ "${listing_file}" previous)
  endif()
  # Rewritten only when it changes: a newer file makes every AUTOMOC step of the folder run again.
  if(NOT previous STREQUAL listing)
    file(WRITE "${listing_file}" "${listing}")
  endif()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${listing_file}")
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

# A static library made of every .cpp under the given folder, compiled in batches
# (cmake/VcBatches.cmake), with its own precompiled header of the PRECOMPILE headers or the one of
# the REUSE_PRECOMPILED target.
# Usage: vc_add_library(<name> <folder> LINKS <targets...> [PRIVATE_LINKS <targets...>]
#                       [PRECOMPILE <headers...> | REUSE_PRECOMPILED <target>])
function(vc_add_library name folder)
  cmake_parse_arguments(ARG "" "REUSE_PRECOMPILED" "LINKS;PRIVATE_LINKS;PRECOMPILE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${folder}/*.cpp" "${folder}/*.h")
  vc_batch_sources(sources ${name} "${folder}" SOURCES ${sources})
  add_library(${name} STATIC ${sources})
  vc_own_include_root(${name} "${folder}")
  target_link_libraries(${name} PUBLIC ${ARG_LINKS} PRIVATE ${ARG_PRIVATE_LINKS})
  vc_target_defaults(${name})
  if(ARG_PRECOMPILE)
    vc_precompile(${name} ${ARG_PRECOMPILE})
  elseif(ARG_REUSE_PRECOMPILED)
    vc_reuse_precompiled(${name} ${ARG_REUSE_PRECOMPILED})
  endif()
endfunction()
