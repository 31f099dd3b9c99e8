# Build helpers shared by every folder of the tree.
#
#   md_library(<name> SOURCES ... [DEPS <md libraries>] [LIBS <system libraries>]
#              [HOOKS <md libraries>])
#       Two static libraries: <name> (development) and <name>_release.  DEPS name
#       other md libraries by their base name; the release variant links their
#       release variants.  The DEPS of all libraries form a layering (no cycle).
#       HOOKS name the libraries above this one that define functions it declares
#       and calls, bound at link time (the hook's declaration says who defines
#       it): they follow this library on every link line without being a
#       dependency of it.  Sources come from the library's own folder.
#   md_executable(<name> SOURCES ... [DEPS ...] [LIBS ...] [RELEASE])
#       A program linked against the development variants, or the release ones.
#   md_test(<name> SOURCES ... [DEPS ...] [LIBS ...] [RELEASE])
#       A GoogleTest executable registered with CTest.

set(MD_WARNINGS -Wall -Wextra -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND MD_WARNINGS -Wshadow=local)
endif()
if(MATCHDAY_WERROR)
  list(APPEND MD_WARNINGS -Werror)
endif()
# The maths must come out the same to the bit: no contraction into fused multiply-add.
set(MD_CODEGEN -ffp-contract=off -fno-strict-aliasing)

if(MATCHDAY_SANITIZE)
  set(MD_SANITIZE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${MD_SANITIZE})
  add_link_options(${MD_SANITIZE})
  add_compile_definitions(TZ_SANITIZE=1)
endif()

if(MATCHDAY_FUZZ)
  # Coverage for libFuzzer in every library; the fuzz targets link the runtime.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

function(_md_apply_common target)
  target_compile_options(${target} PRIVATE ${MD_WARNINGS} ${MD_CODEGEN})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

function(_md_variant_deps out suffix)
  set(result)
  foreach(dep ${ARGN})
    list(APPEND result ${dep}${suffix})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(md_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LIBS;HOOKS" ${ARGN})
  _md_record_target(library ${name} "${ARG_SOURCES}" "${ARG_DEPS}" "${ARG_HOOKS}")
  set_property(GLOBAL APPEND PROPERTY MD_LIBRARIES ${name})
  foreach(variant dev release)
    if(variant STREQUAL "dev")
      set(target ${name})
      set(suffix "")
      set(release 0)
    else()
      set(target ${name}_release)
      set(suffix "_release")
      set(release 1)
    endif()
    add_library(${target} STATIC ${ARG_SOURCES})
    _md_apply_common(${target})
    target_compile_definitions(${target} PUBLIC TZ_RELEASE=${release})
    _md_variant_deps(deps "${suffix}" ${ARG_DEPS})
    target_link_libraries(${target} PUBLIC ${deps} ${ARG_LIBS})
    foreach(hook ${ARG_HOOKS})
      target_link_libraries(${target} INTERFACE $<LINK_ONLY:${hook}${suffix}>)
    endforeach()
  endforeach()
endfunction()

# The target graph, for the layering test: one block per md library or program,
# with its folder, its sources (absolute), its DEPS and its HOOKS, written once
# the whole tree is configured to ${CMAKE_BINARY_DIR}/md_targets.txt.
function(_md_record_target kind name sources deps hooks)
  set(files)
  foreach(src ${sources})
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND files ${abs})
  endforeach()
  string(JOIN " " files ${files})
  string(JOIN " " deps ${deps})
  string(JOIN " " hooks ${hooks})
  set_property(GLOBAL APPEND PROPERTY MD_TARGET_GRAPH
               "${kind} ${name}\nfolder ${CMAKE_CURRENT_SOURCE_DIR}\nsources ${files}\ndeps ${deps}\nhooks ${hooks}\n")
endfunction()

# With it, md_archives.txt: each development library and its archive, for the
# test that reads which library's symbols each library uses.
function(_md_write_target_graph)
  get_property(entries GLOBAL PROPERTY MD_TARGET_GRAPH)
  string(JOIN "" text ${entries})
  file(WRITE ${CMAKE_BINARY_DIR}/md_targets.txt.new "${text}")
  file(COPY_FILE ${CMAKE_BINARY_DIR}/md_targets.txt.new ${CMAKE_BINARY_DIR}/md_targets.txt ONLY_IF_DIFFERENT)
  file(REMOVE ${CMAKE_BINARY_DIR}/md_targets.txt.new)
  get_property(libraries GLOBAL PROPERTY MD_LIBRARIES)
  set(archives "")
  foreach(library ${libraries})
    string(APPEND archives "${library} $<TARGET_FILE:${library}>\n")
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/md_archives.txt CONTENT "${archives}")
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _md_write_target_graph)

function(md_executable name)
  cmake_parse_arguments(ARG "RELEASE" "" "SOURCES;DEPS;LIBS" ${ARGN})
  set(suffix "")
  if(ARG_RELEASE)
    set(suffix "_release")
  endif()
  _md_record_target(program ${name} "${ARG_SOURCES}" "${ARG_DEPS}" "")
  add_executable(${name} ${ARG_SOURCES})
  _md_apply_common(${name})
  _md_variant_deps(deps "${suffix}" ${ARG_DEPS})
  target_link_libraries(${name} PRIVATE ${deps} ${ARG_LIBS})
endfunction()

if(MATCHDAY_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# md_test(name [RELEASE | BOTH] SOURCES ... DEPS ... LIBS ...): one GoogleTest
# executable and its CTest entry. BOTH builds the same sources for each program:
# `name` against the development libraries and `name_release` against the
# release ones, for behaviour that the two programs must each show.
function(md_test name)
  cmake_parse_arguments(ARG "RELEASE;BOTH" "" "SOURCES;DEPS;LIBS" ${ARGN})
  if(ARG_BOTH)
    if(ARG_RELEASE)
      message(FATAL_ERROR "md_test(${name}): BOTH already builds the RELEASE variant")
    endif()
    md_test(${name} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS} LIBS ${ARG_LIBS})
    md_test(${name}_release RELEASE SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS} LIBS ${ARG_LIBS})
    return()
  endif()
  set(variant "")
  if(ARG_RELEASE)
    set(variant RELEASE)
  endif()
  md_executable(${name} ${variant} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS}
                LIBS GTest::gtest GTest::gmock GTest::gtest_main ${ARG_LIBS})
  # One CTest entry per executable: every process that starts the engine
  # fills its 64 MiB main heap first, so one process per case would cost more
  # than the cases themselves.
  add_test(NAME ${name} COMMAND ${name} --gtest_brief=1
           WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  md_test_environment(${name})
endfunction()

# The environment every test process gets: the test data folder and, in
# sanitizer builds, the suppressions for what the graphics driver keeps.
# Also for tests added with add_test directly (programs run by a script).
function(md_test_environment name)
  set(env "MATCHDAY_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
  if(MATCHDAY_SANITIZE)
    list(APPEND env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizer.supp:print_suppressions=0"
                    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
endfunction()
