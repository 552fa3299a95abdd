# Source files compiled in batches: a batch is one generated file that includes up to
# VC_BATCH_SIZE .cpp files of one folder, so the precompiled header is loaded, its pending
# templates instantiated and optimised, and our own headers parsed once per batch instead of once
# per file. That was most of what a file cost to compile. A change to one file recompiles its
# batch, so batches stay modest and never mix folders.
#
# The files of a batch share one translation unit, so two of them must not define the same name,
# anonymous namespace or not. The batches keep apart files that define one name: each file's
# names are read from the lines that start a definition at namespace scope (formatted code starts
# them in column 0): types, aliases, functions, variables and macros, but not the members of a
# class defined outside it (Foo::Bar). A clash the reading misses fails the build with a
# redefinition; renaming the name in one of the files mends it, as does -DVC_TEST_BATCHES=OFF to
# compile every file alone (with -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON too, each file is then
# checked to include what it uses).

include_guard(GLOBAL)

option(VC_TEST_BATCHES "Compile the .cpp files of a folder in batches (libraries and tests)" ON)
set(VC_BATCH_SIZE 16 CACHE STRING "How many .cpp files one batch compiles at most")

# The names <source> defines at namespace scope, read from the lines that start in column 0, into
# <out_var>. A function defined outside an anonymous namespace and not static is listed as "+name":
# two files may both define such functions (the linker already keeps their signatures apart), but
# not one of them and a file's own function or variable of that name, which could take its place in
# overload resolution. An alias or a using-declaration is listed as "=name=<what it says>": the
# same declaration may appear in two files of a batch. Types, variables and macros are always the
# file's own.
# Only a lookalike of a name too many: it only keeps apart two files that could have shared a batch.
function(vc_source_names out_var source)
  file(STRINGS "${source}" lines REGEX "^[][A-Za-z_#}:]" ENCODING UTF-8)
  set(names)
  set(scopes)  # the namespaces open at the line: "anonymous" or "named"
  foreach(line IN LISTS lines)
    if(line MATCHES "^#define +([A-Za-z_][A-Za-z0-9_]*)")
      list(APPEND names "${CMAKE_MATCH_1}")
      continue()
    elseif(line MATCHES "^namespace +([A-Za-z_][A-Za-z0-9_]*) *=")
      string(MD5 text "${line}")  # a namespace alias, like a type alias
      list(APPEND names "=${CMAKE_MATCH_1}=${text}")
      continue()
    elseif(line MATCHES "^namespace *{")
      list(APPEND scopes anonymous)
      continue()
    elseif(line MATCHES "^namespace [A-Za-z_:]+ *{")
      list(APPEND scopes named)
      continue()
    elseif(line MATCHES "^} *// *namespace")
      if(scopes)
        list(POP_BACK scopes)
      endif()
      continue()
    endif()
    # Attributes ([[noreturn]]) and a template's own line name nothing; what follows them on that
    # line may.
    string(REGEX REPLACE "^(\\[\\[[A-Za-z0-9_:(), \"]*\\]\\] *)+" "" line "${line}")
    string(REGEX REPLACE "^template *<[^<>]*(<[^<>]*>[^<>]*)*> *" "" line "${line}")
    if(line MATCHES "^(#|}|TEST|TEST_F|TEST_P|TYPED_TEST|TYPED_TEST_SUITE|INSTANTIATE_[A-Z_]+|namespace|using namespace|template|extern|static_assert)([ (<]|$)"
       OR line MATCHES "^(struct|class) +[A-Za-z_][A-Za-z0-9_]* *;")
      continue()  # a forward declaration declares the same thing in every file
    endif()
    if(line MATCHES "^(struct|class|union|enum class|enum struct|enum) +([A-Za-z_][A-Za-z0-9_]*)( *::)?")
      if(NOT CMAKE_MATCH_3)  # class Foo::Impl defines a member of Foo
        list(APPEND names "${CMAKE_MATCH_2}")
      endif()
    elseif(line MATCHES "^using +([A-Za-z_][A-Za-z0-9_]*) *=")
      # The same alias, word for word, may be declared again.
      string(MD5 text "${line}")
      list(APPEND names "=${CMAKE_MATCH_1}=${text}")
    elseif(line MATCHES "^using +([A-Za-z_:]*::)?([A-Za-z_][A-Za-z0-9_]*) *;")
      # A using-declaration brings the name in; it may be brought in again.
      list(APPEND names "=${CMAKE_MATCH_2}=using")
    elseif(line MATCHES "^([^(={;]*[^A-Za-z0-9_(={;])?([A-Za-z_][A-Za-z0-9_]*) *([(={;[])")
      set(prefix "${CMAKE_MATCH_1}")
      set(name "${CMAKE_MATCH_2}")
      set(opening "${CMAKE_MATCH_3}")
      # Foo::Bar( defines a member of a class declared elsewhere: no name of the file's own.
      if(prefix MATCHES "::$")
        continue()
      endif()
      if(opening MATCHES "[(]" AND NOT "anonymous" IN_LIST scopes
         AND NOT prefix MATCHES "(^| )static ")
        list(APPEND names "+${name}")
      else()
        list(APPEND names "${name}")
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES names)
  set(${out_var} "${names}" PARENT_SCOPE)
endfunction()

# The given sources of <target> with the .cpp files under <root> grouped into batches of one
# folder each, into <out_var>. A batch takes the place of its files among the sources; the files
# stay in the target as headers, so that AUTOMOC and IDEs still see them. Other sources (headers,
# generated files) stay as they are.
# NAMES names the function giving a file's names (vc_source_names by default). Two files whose
# names have one base x ("x", "+x", "=x=...") are kept apart unless both list the same "+x" or the
# same "=x=...". Two files with "@x" may share a batch, as may two with "!x", but not one with "@x"
# and one with "!x": "@x" says the file opens something that hides x, "!x" that it relies on x.
# The batch files are written to the build folder, each including its files by a path relative to
# it, so that they read the same in every checkout and the compiler cache is shared.
# Usage: vc_batch_sources(<out_var> <target> <root> [NAMES <function>] SOURCES <sources...>)
function(vc_batch_sources out_var target root)
  cmake_parse_arguments(ARG "" "NAMES" "SOURCES" ${ARGN})
  if(NOT VC_TEST_BATCHES)
    set(${out_var} "${ARG_SOURCES}" PARENT_SCOPE)
    return()
  endif()
  if(NOT ARG_NAMES)
    set(ARG_NAMES vc_source_names)
  endif()
  set(result)
  set(batch_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_batches")
  set(batch_keys)  # one per batch: <folder>__<number>
  foreach(source IN LISTS ARG_SOURCES)
    file(RELATIVE_PATH relative "${root}" "${source}")
    if(NOT source MATCHES "\\.cpp$" OR relative MATCHES "^\\.\\./")
      list(APPEND result "${source}")
      continue()
    endif()
    get_filename_component(folder "${relative}" DIRECTORY)
    string(MAKE_C_IDENTIFIER "_${folder}" area)
    cmake_language(CALL ${ARG_NAMES} names "${source}")
    # The first batch of the folder with room and none of the file's names, else a new one.
    set(chosen "")
    set(number 0)
    while(TRUE)
      set(key "${area}__${number}")
      if(NOT key IN_LIST batch_keys)
        list(APPEND batch_keys "${key}")
        set(files_${key})
        set(names_${key})
        set(bases_${key})
        set(chosen "${key}")
        break()
      endif()
      list(LENGTH files_${key} count)
      if(count LESS VC_BATCH_SIZE)
        set(shared FALSE)
        foreach(name IN LISTS names)
          if(name MATCHES "^@(.*)")
            if("!${CMAKE_MATCH_1}" IN_LIST names_${key})
              set(shared TRUE)
            endif()
          elseif(name MATCHES "^!(.*)")
            if("@${CMAKE_MATCH_1}" IN_LIST names_${key})
              set(shared TRUE)
            endif()
          else()
            # The names of one base in a batch agree with each other: all "+x", all one "=x=...",
            # or a single "x". Only the same "+x" or "=x=..." agrees with them.
            string(REGEX REPLACE "^[+=]([^=]*).*" "\\1" base "${name}")
            if(base IN_LIST bases_${key}
               AND NOT (name MATCHES "^[+=]" AND name IN_LIST names_${key}))
              set(shared TRUE)
            endif()
          endif()
          if(shared)
            break()
          endif()
        endforeach()
        if(NOT shared)
          set(chosen "${key}")
          break()
        endif()
      endif()
      math(EXPR number "${number} + 1")
    endwhile()
    list(APPEND files_${chosen} "${source}")
    list(APPEND names_${chosen} ${names})
    foreach(name IN LISTS names)
      if(NOT name MATCHES "^[@!]")
        string(REGEX REPLACE "^[+=]([^=]*).*" "\\1" base "${name}")
        list(APPEND bases_${chosen} "${base}")
      endif()
    endforeach()
  endforeach()

  set(batches)
  foreach(key IN LISTS batch_keys)
    list(LENGTH files_${key} count)
    if(count EQUAL 1)
      list(APPEND result ${files_${key}})
      continue()
    endif()
    set(batch "${batch_dir}/${key}.cpp")
    list(APPEND batches "${batch}")
    set(content "// Generated by cmake/VcBatches.cmake: files of ${target} compiled as one.\n")
    foreach(source IN LISTS files_${key})
      file(RELATIVE_PATH included "${batch_dir}" "${source}")
      string(APPEND content "#include \"${included}\"\n")
    endforeach()
    file(CONFIGURE OUTPUT "${batch}" CONTENT "${content}" @ONLY)
    set_source_files_properties(${files_${key}} PROPERTIES HEADER_FILE_ONLY ON)
    list(APPEND result ${files_${key}} "${batch}")
  endforeach()
  # Batches of an earlier configuration that no longer exist.
  file(GLOB previous "${batch_dir}/*.cpp")
  foreach(batch IN LISTS previous)
    if(NOT batch IN_LIST batches)
      file(REMOVE "${batch}")
    endif()
  endforeach()
  set(${out_var} "${result}" PARENT_SCOPE)
endfunction()
