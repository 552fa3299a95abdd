# Test files are compiled in batches like the libraries' files (cmake/VcBatches.cmake); ctest
# still lists and runs every test on its own. Test files also keep apart when one opens a test
# namespace of a library that would hide vc::test from another.

include("${PROJECT_SOURCE_DIR}/cmake/VcBatches.cmake")

# What keeps <source> from sharing a batch, into <out_var>: the names it defines at namespace
# scope (column 0), "@test-namespace" when it or a header of the tests it includes opens a test
# namespace of a library (vc::app::test), and "!test-namespace" when it names test::X otherwise,
# meaning vc::test, which such a namespace would hide. Only a lookalike of a name too many: it only
# keeps apart two files that could have shared a batch.
function(vc_test_file_names out_var source)
  vc_source_names(names "${source}")
  # The file and the headers of the tests it includes, two levels deep.
  set(texts "${source}")
  set(level "${source}")
  foreach(depth RANGE 1)
    set(next)
    foreach(file IN LISTS level)
      get_filename_component(folder "${file}" DIRECTORY)
      file(STRINGS "${file}" includes REGEX "^#include \"[^\"]+\\.h\"")
      foreach(include IN LISTS includes)
        string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${include}")
        foreach(candidate IN ITEMS "${folder}/${header}" "${PROJECT_SOURCE_DIR}/tests/${header}")
          if(EXISTS "${candidate}" AND NOT candidate IN_LIST texts)
            list(APPEND texts "${candidate}")
            list(APPEND next "${candidate}")
            break()
          endif()
        endforeach()
      endforeach()
    endforeach()
    set(level ${next})
  endforeach()
  set(opens FALSE)
  foreach(file IN LISTS texts)
    file(STRINGS "${file}" opening REGEX "^namespace vc::[A-Za-z_]+::([A-Za-z_:]+::)?test( |{|$)")
    if(opening)
      set(opens TRUE)
    endif()
  endforeach()
  if(opens)
    list(APPEND names "@test-namespace")
  else()
    file(STRINGS "${source}" uses REGEX "(^|[^:A-Za-z_])test::")
    if(uses)
      list(APPEND names "!test-namespace")
    endif()
  endif()
  list(REMOVE_DUPLICATES names)
  set(${out_var} "${names}" PARENT_SCOPE)
endfunction()

# The sources of test program <target> with the .cpp files under <root> compiled in batches,
# into <out_var>.
function(vc_batch_test_sources out_var target root)
  vc_batch_sources(result ${target} "${root}" NAMES vc_test_file_names SOURCES ${ARGN})
  set(${out_var} "${result}" PARENT_SCOPE)
endfunction()
