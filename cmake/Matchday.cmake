# Build helpers shared by every folder of the tree.
#
#   md_library(<name> SOURCES ... [DEV_SOURCES ...] [RELEASE_SOURCES ...]
#              [DEPS <md libraries>] [LIBS <system libraries>] [HOOKS <md libraries>])
#       Two static libraries: <name> (development) and <name>_release.  DEPS name
#       other md libraries by their base name; the release variant links their
#       release variants.  DEPS point into the library's own build group or a
#       lower one (the build groups below) and form a layering (no cycle); a
#       game library's DEPS name only libraries below the game.  HOOKS run
#       only from the engine into the game, for the names bound at link time
#       (the event destination table, the packet hooks, the front end's
#       animation sounds, the transitions' step sounds, the debug shape
#       renderer the physics shapes draw through; the hook's declaration
#       says who defines it), and from md_gl, md_glu and md_effects to
#       md_glplat; no game library has any (test_layering lists them).  They
#       follow this library on every link line without being a
#       dependency of it.  Sources come from the library's own folder.
#       <name> compiles SOURCES and DEV_SOURCES, <name>_release SOURCES and
#       RELEASE_SOURCES (the release variants below).
#       A library without those and whose sources, and the tree's headers they
#       include, never read TZ_RELEASE is compiled once: <name>_release
#       archives <name>'s objects (see _md_reads_configuration).
#   md_executable(<name> SOURCES ... [DEPS ...] [LIBS ...] [RELEASE])
#       A program linked against the development variants, or the release ones.
#   md_test(<name> SOURCES ... [DEPS ...] [LIBS ...] [RELEASE])
#       A GoogleTest executable registered with CTest.
#
# Release variants.  Both programs compile the same sources; where the release
# program differs by a line or two, `#if TZ_RELEASE` stays in the code.  Where
# it differs in a whole function or table, each program's version is written
# once, in a file of its own beside the topic's: <topic>.cpp keeps what both
# programs share, <topic>_release.cpp holds the release program's version
# (RELEASE_SOURCES) and <topic>_dev.cpp the development program's
# (DEV_SOURCES), and neither variant file reads TZ_RELEASE.  What a topic's
# files share among themselves alone is declared in <topic>_internal.h.  A
# table whose rows differ between the programs keeps one row per entry with a
# column for each program (global/src/fe/scenelist.h).

# Build groups, lowest first, each library's taken from its folder
# (_md_group): sdk (sdk/); engine, the engine core (engine/ but what follows);
# graphics, the engine's graphics and platform (engine/global/src/ gl, glu,
# effects, font, fe and transitions, engine/lunabox/src/ but platmath, the core
# maths' platform half, and md_tzinit, the engine's start-up, which starts the
# graphics platform); game (global/src/ and the generated game code of
# lunabox/, with md_gameclock, the ground facts of global/src/main); programs
# (the game frame md_game and the programs of global/src/main, tests/, bench/,
# fuzz/, tools/).  Between groups DEPS point only downward.  Inside the game
# the libraries call each other freely and link as one group: md_gamegroup
# (md_gamegroup_release), a link group the linker rescans, which also holds
# the engine libraries that call into the game through their HOOKS and what
# lies between them and the game (_md_link_game_group).  A library or program
# above the game that names a game library in its DEPS, or stands on a member
# of the link group, links the whole group instead.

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
  # The test sources go without it (MD_TEST_FLAGS below): nothing fuzzes them.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

# Flags for the test sources alone, after the build type's (scripts/test
# compiles them at -O0 in the sanitizer build; the libraries under test keep
# the build's optimisation).
set(MATCHDAY_TEST_FLAGS "" CACHE STRING "Extra compile flags for the test sources")
separate_arguments(MD_TEST_FLAGS UNIX_COMMAND "${MATCHDAY_TEST_FLAGS}")
if(MATCHDAY_FUZZ)
  list(PREPEND MD_TEST_FLAGS -fno-sanitize=fuzzer-no-link)
endif()

# The tests and the fuzz targets link with lld when the compiler can use it
# (about half the default linker's time); the programs keep the default
# linker.  Without lld they link as the programs do.
option(MATCHDAY_LLD "Link the tests and the fuzz targets with lld when it is installed" ON)
if(MATCHDAY_LLD)
  include(CheckLinkerFlag)
  check_linker_flag(CXX -fuse-ld=lld MD_HAVE_LLD)
endif()
function(_md_link_with_lld target)
  if(MATCHDAY_LLD AND MD_HAVE_LLD)
    target_link_options(${target} PRIVATE -fuse-ld=lld)
  endif()
endfunction()

# The tests and the fuzz targets are some two hundred programs over the same
# libraries, each with its own copy of every archive member it pulls in: in
# the sanitizer build they came to several gigabytes, more than a CI machine's
# disk holds beside the normal build.  They link as position-dependent
# programs (a sanitizer test's relocation table for the loader was a fifth of
# its size), without the sections nothing reaches, and with their debug
# information compressed: a third less.  (A section per function would let the
# links drop more, but the object files grow by more than the programs lose.)
# The programs, tools and benchmarks link as before.
# Libraries are thin archives: an archive names its object files, which stay
# in the build folder beside it, instead of holding a second copy of them.
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()
option(MATCHDAY_SLIM_LINKS "Link the tests and fuzz targets position-dependent, compressed, unreached sections dropped" ON)
function(_md_slim_link target)
  if(MATCHDAY_SLIM_LINKS)
    target_link_options(${target} PRIVATE -no-pie -Wl,--gc-sections -Wl,--compress-debug-sections=zlib)
  endif()
endfunction()

function(_md_apply_common target)
  target_compile_options(${target} PRIVATE ${MD_WARNINGS} ${MD_CODEGEN})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  _md_apply_unity(${target})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND NOT MD_NO_LIBRARY_PCH)
    _md_library_pch()
    target_precompile_headers(${target} REUSE_FROM md_library_pch)
  endif()
endfunction()

# The standard headers that the tree's sources include most, precompiled once
# for the libraries, tools and programs (md_library_pch) and with the test
# framework's for the tests (md_test_pch).  A unit of the tree parses three
# or four times as many lines of them as of its own.
set(MD_PCH_STANDARD_HEADERS <algorithm> <array> <atomic> <cerrno> <cmath> <cstdarg> <cstddef>
    <cstdint> <cstdio> <cstdlib> <cstring> <initializer_list> <iterator> <limits> <new>
    <string> <type_traits> <utility> <vector>)

# Without a time stamp clang's precompiled header is the same file each time
# it is built, which the compiler cache needs to reuse what compiled over it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  set(MD_PCH_STAMPLESS "SHELL:-Xclang -fno-pch-timestamp")
endif()

# md_library_pch: MD_PCH_STANDARD_HEADERS for every target that _md_apply_common
# sets up, with clang only (the sanitizer build): compiled with their options
# but without any definition (clang accepts one on a user's command line that
# the header was built without).  gcc 12 at -O2, the normal build, reports
# false warnings through a precompiled header (md_test below).  A target with
# options of its own that clang checks against the header's (the fuzz targets'
# -fsanitize=fuzzer, the tests' -O0) sets MD_NO_LIBRARY_PCH before it is set up.
function(_md_library_pch)
  if(TARGET md_library_pch)
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/md_library_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The standard headers, precompiled (cmake/Matchday.cmake).\n")
  add_library(md_library_pch OBJECT ${source})
  target_compile_options(md_library_pch PRIVATE ${MD_WARNINGS} ${MD_CODEGEN} ${MD_PCH_STAMPLESS})
  target_precompile_headers(md_library_pch PRIVATE ${MD_PCH_STANDARD_HEADERS})
endfunction()

# Unity builds (MATCHDAY_UNITY): a target's sources compile in batches of at
# most MATCHDAY_UNITY_BATCH files (a test's MATCHDAY_UNITY_TEST_BATCH), the
# batches of one target as even as the count allows.  Files with source-level
# compile settings compile on their own.
function(_md_apply_unity target)
  if(NOT MATCHDAY_UNITY)
    return()
  endif()
  set(most ${MATCHDAY_UNITY_BATCH})
  if(ARGC GREATER 1)
    set(most ${ARGV1})
  endif()
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.(c|cc|cpp|cxx)$")
  list(LENGTH sources count)
  if(count LESS 2)
    return()
  endif()
  math(EXPR batches "(${count} + ${most} - 1) / ${most}")
  math(EXPR size "(${count} + ${batches} - 1) / ${batches}")
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${size})
endfunction()

# TZ_RELEASE for a target compiled for one program (0 development, 1 release)
# and for what compiles against it; a target compiled once for both programs
# (MD_BOTH_PROGRAMS) takes none from what it links.
function(_md_configuration_definition target release)
  target_compile_definitions(${target}
    PRIVATE TZ_RELEASE=${release}
    INTERFACE $<$<NOT:$<BOOL:$<TARGET_PROPERTY:MD_BOTH_PROGRAMS>>>:TZ_RELEASE=${release}>)
endfunction()

# Whether the given sources read TZ_RELEASE: they, or a header of the tree
# they include with quotes (resolved against the tree's root and the
# including file's folder, transitively), name it anywhere but in the guard
# "#ifndef TZ_RELEASE" and its #error.  A file that does not exist yet (a
# generated one) or an include found nowhere in the tree counts as reading
# it.  The verdict per file is kept for the whole configuration.
function(_md_reads_configuration out)
  set(pending ${ARGN})
  set(seen)
  while(pending)
    list(POP_FRONT pending file)
    if(file IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${file})
    get_property(scanned GLOBAL PROPERTY "MD_SCAN:${file}" SET)
    if(NOT scanned)
      _md_scan_file(${file})
    endif()
    get_property(info GLOBAL PROPERTY "MD_SCAN:${file}")
    list(POP_FRONT info verdict)
    if(verdict STREQUAL "READS")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    list(APPEND pending ${info})
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

function(_md_scan_file file)
  if(NOT EXISTS ${file})
    set_property(GLOBAL PROPERTY "MD_SCAN:${file}" READS)
    return()
  endif()
  get_filename_component(folder ${file} DIRECTORY)
  file(STRINGS ${file} lines REGEX "TZ_RELEASE|^[ \t]*#[ \t]*include[ \t]*\"")
  set(includes)
  foreach(line IN LISTS lines)
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
      set(name ${CMAKE_MATCH_1})
      if(EXISTS ${PROJECT_SOURCE_DIR}/${name})
        get_filename_component(header ${PROJECT_SOURCE_DIR}/${name} ABSOLUTE)
      elseif(EXISTS ${folder}/${name})
        get_filename_component(header ${folder}/${name} ABSOLUTE)
      else()
        set_property(GLOBAL PROPERTY "MD_SCAN:${file}" READS)
        return()
      endif()
      list(APPEND includes ${header})
    elseif(line MATCHES "TZ_RELEASE" AND NOT line MATCHES "^[ \t]*#[ \t]*(ifndef[ \t]+TZ_RELEASE[ \t]*$|error)")
      set_property(GLOBAL PROPERTY "MD_SCAN:${file}" READS)
      return()
    endif()
  endforeach()
  set_property(GLOBAL PROPERTY "MD_SCAN:${file}" NONE ${includes})
endfunction()

# The link items of a target's DEPS in the given variant: above the game, the
# game libraries among them become the game's link group, once.
function(_md_variant_deps out name suffix)
  get_property(group GLOBAL PROPERTY "MD_GROUP:${name}")
  get_property(game GLOBAL PROPERTY MD_GAME_LIBRARIES)
  set(result)
  foreach(dep ${ARGN})
    if(group STREQUAL "programs" AND dep IN_LIST game)
      set(dep md_gamegroup)
    endif()
    list(APPEND result ${dep}${suffix})
  endforeach()
  list(REMOVE_DUPLICATES result)
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# The build group of a library or program from its folder (the head comment).
function(_md_group out kind name folder)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
  if(kind STREQUAL "program" OR folder MATCHES "^(tests|bench|fuzz|tools)(/|$)")
    set(group programs)
  elseif(folder MATCHES "^sdk(/|$)")
    set(group sdk)
  elseif(name STREQUAL "md_tzinit"
         OR folder MATCHES "^engine/global/src/(gl|glu|effects|font|fe|transitions)$"
         OR (folder MATCHES "^engine/lunabox/src/" AND NOT folder STREQUAL "engine/lunabox/src/platmath"))
    set(group graphics)
  elseif(folder MATCHES "^engine(/|$)")
    set(group engine)
  elseif(folder STREQUAL "global/src/main" AND NOT name STREQUAL "md_gameclock")
    set(group programs)
  elseif(folder MATCHES "^(global|lunabox)(/|$)")
    set(group game)
  else()
    message(FATAL_ERROR "${name} (${folder}): no build group takes this folder (cmake/Matchday.cmake)")
  endif()
  set(${out} ${group} PARENT_SCOPE)
endfunction()

function(md_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEV_SOURCES;RELEASE_SOURCES;DEPS;LIBS;HOOKS" ${ARGN})
  foreach(kind dev release)
    string(TOUPPER ${kind} KIND)
    foreach(src ${ARG_${KIND}_SOURCES})
      if(NOT src MATCHES "_${kind}\\.cpp$")
        message(FATAL_ERROR "md_library(${name}): ${src} in ${KIND}_SOURCES is not named <topic>_${kind}.cpp")
      endif()
    endforeach()
  endforeach()
  _md_record_target(library ${name} "${ARG_SOURCES};${ARG_DEV_SOURCES};${ARG_RELEASE_SOURCES}" "${ARG_DEPS}" "${ARG_HOOKS}")
  set_property(GLOBAL APPEND PROPERTY MD_LIBRARIES ${name})
  set(files)
  foreach(src ${ARG_SOURCES})
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND files ${abs})
  endforeach()
  _md_reads_configuration(per_program ${files})
  # A library with variant files differs between the programs by them.
  if(ARG_DEV_SOURCES OR ARG_RELEASE_SOURCES)
    set(per_program TRUE)
  endif()
  foreach(variant dev release)
    if(variant STREQUAL "dev")
      set(target ${name})
      set(suffix "")
      set(release 0)
      set(variant_sources ${ARG_DEV_SOURCES})
    else()
      set(target ${name}_release)
      set(suffix "_release")
      set(release 1)
      set(variant_sources ${ARG_RELEASE_SOURCES})
    endif()
    if(per_program)
      add_library(${target} STATIC ${ARG_SOURCES} ${variant_sources})
      _md_apply_common(${target})
      _md_configuration_definition(${target} ${release})
    elseif(variant STREQUAL "dev")
      # Compiled once, for both programs.  TZ_RELEASE stays defined (for the
      # guard in core/types.h), as a call of nothing: a use the scan did not
      # see (#if TZ_RELEASE, TZ_RELEASE ? a : b), say one just written, stops
      # the compilation, naming what to do, instead of picking one program's
      # code.
      add_library(${target} STATIC ${ARG_SOURCES})
      _md_apply_common(${target})
      set_target_properties(${target} PROPERTIES MD_BOTH_PROGRAMS ON)
      target_compile_definitions(${target} PRIVATE "TZ_RELEASE=md_compiled_for_both_programs_run_cmake_again()"
        INTERFACE $<$<NOT:$<BOOL:$<TARGET_PROPERTY:MD_BOTH_PROGRAMS>>>:TZ_RELEASE=0>)
    else()
      add_library(${target} STATIC $<TARGET_OBJECTS:${name}>)
      target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
      _md_configuration_definition(${target} ${release})
      set_property(GLOBAL APPEND PROPERTY MD_BOTH_PROGRAM_LIBRARIES ${name})
      foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES SOURCES)
        get_target_property(value ${name} ${property})
        set_target_properties(${name} PROPERTIES MD_CREATED_${property} "${value}")
        get_target_property(value ${target} ${property})
        set_target_properties(${target} PROPERTIES MD_CREATED_${property} "${value}")
      endforeach()
    endif()
    _md_variant_deps(deps ${name} "${suffix}" ${ARG_DEPS})
    target_link_libraries(${target} PUBLIC ${deps} ${ARG_LIBS})
    foreach(hook ${ARG_HOOKS})
      target_link_libraries(${target} INTERFACE $<LINK_ONLY:${hook}${suffix}>)
    endforeach()
  endforeach()
endfunction()

# The target graph, for the layering test: one block per md library or program,
# with its folder, its sources (absolute; a library's variant files with its
# shared ones), its DEPS and its HOOKS, written once
# the whole tree is configured to ${CMAKE_BINARY_DIR}/md_targets.txt.
function(_md_record_target kind name sources deps hooks)
  set(files)
  foreach(src ${sources})
    get_filename_component(abs ${src} ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    list(APPEND files ${abs})
  endforeach()
  # The build group, and the edges the game's link group is worked out from.
  _md_group(group ${kind} ${name} ${CMAKE_CURRENT_SOURCE_DIR})
  set_property(GLOBAL PROPERTY "MD_GROUP:${name}" ${group})
  set_property(GLOBAL PROPERTY "MD_EDGES:${name}" ${deps} ${hooks})
  set_property(GLOBAL APPEND PROPERTY MD_GROUP_TARGETS_${group} ${name})
  if(group STREQUAL "game")
    set_property(GLOBAL APPEND PROPERTY MD_GAME_LIBRARIES ${name})
  endif()
  string(JOIN " " files ${files})
  string(JOIN " " deps ${deps})
  string(JOIN " " hooks ${hooks})
  set_property(GLOBAL APPEND PROPERTY MD_TARGET_GRAPH
               "${kind} ${name}\nfolder ${CMAKE_CURRENT_SOURCE_DIR}\ngroup ${group}\nsources ${files}\ndeps ${deps}\n"
               "hooks ${hooks}\n")
endfunction()

# The game's link group, md_gamegroup and md_gamegroup_release: the game's
# libraries and the engine libraries they form a cycle with (those that reach
# the game through their HOOKS, and stand between it and what it stands on),
# as one group the linker rescans until nothing more resolves.  Every library
# and program above the game that stands on a member links the group; the
# libraries of the game name none of it (their DEPS lie below the game).
add_library(md_gamegroup INTERFACE)
add_library(md_gamegroup_release INTERFACE)

# The libraries reached from the given ones over DEPS and HOOKS, themselves
# included.
function(_md_reached out)
  set(reached)
  set(todo ${ARGN})
  while(todo)
    list(POP_BACK todo name)
    if(name IN_LIST reached)
      continue()
    endif()
    list(APPEND reached ${name})
    get_property(edges GLOBAL PROPERTY "MD_EDGES:${name}")
    list(APPEND todo ${edges})
  endwhile()
  set(${out} ${reached} PARENT_SCOPE)
endfunction()

function(_md_link_game_group)
  get_property(game GLOBAL PROPERTY MD_GAME_LIBRARIES)
  _md_reached(below ${game})
  set(members ${game})
  foreach(group engine graphics)
    get_property(libraries GLOBAL PROPERTY MD_GROUP_TARGETS_${group})
    foreach(library ${libraries})
      if(library IN_LIST below)
        _md_reached(reach ${library})
        foreach(name ${game})
          if(name IN_LIST reach)
            list(APPEND members ${library})
            break()
          endif()
        endforeach()
      endif()
    endforeach()
  endforeach()
  string(JOIN "," dev ${members})
  list(TRANSFORM members APPEND _release)
  string(JOIN "," release ${members})
  target_link_libraries(md_gamegroup INTERFACE "$<LINK_GROUP:RESCAN,${dev}>")
  target_link_libraries(md_gamegroup_release INTERFACE "$<LINK_GROUP:RESCAN,${release}>")
  list(TRANSFORM members REPLACE "_release$" "")
  # Above the game: a game library named before its folder was configured
  # would be linked on its own, outside the group; a member reached otherwise
  # (an engine library that calls into the game) brings the group.
  get_property(above GLOBAL PROPERTY MD_GROUP_TARGETS_programs)
  foreach(name ${above})
    get_property(kind TARGET ${name} PROPERTY TYPE)
    if(kind STREQUAL "EXECUTABLE")
      get_property(suffix GLOBAL PROPERTY "MD_SUFFIX:${name}")
      set(targets ${name})
    else()
      set(suffix "")
      set(targets ${name} ${name}_release)
    endif()
    get_target_property(linked ${name} LINK_LIBRARIES)
    get_property(edges GLOBAL PROPERTY "MD_EDGES:${name}")
    foreach(dep ${edges})
      if(dep IN_LIST game AND "${dep}${suffix}" IN_LIST linked)
        message(FATAL_ERROR "${name} names the game library ${dep} before its folder is configured: "
                            "configure ${dep}'s folder first")
      endif()
    endforeach()
    if("md_gamegroup${suffix}" IN_LIST linked)
      continue()
    endif()
    _md_reached(reach ${edges})
    foreach(member ${members})
      if(member IN_LIST reach)
        foreach(target ${targets})
          if(kind STREQUAL "EXECUTABLE")
            target_link_libraries(${target} PRIVATE md_gamegroup${suffix})
          elseif(target MATCHES "_release$")
            target_link_libraries(${target} PUBLIC md_gamegroup_release)
          else()
            target_link_libraries(${target} PUBLIC md_gamegroup)
          endif()
        endforeach()
        break()
      endif()
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _md_link_game_group)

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

# A library compiled once serves both programs only while nothing set on one
# of its two targets alone changes what is compiled: a setting added to
# <name> after md_library must go to <name>_release too, and the reverse.
function(_md_check_both_program_libraries)
  get_property(libraries GLOBAL PROPERTY MD_BOTH_PROGRAM_LIBRARIES)
  string(JOIN " " names ${libraries})
  message(STATUS "Compiled once for both programs: ${names}")
  foreach(name ${libraries})
    foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS INCLUDE_DIRECTORIES SOURCES)
      foreach(variant dev release)
        set(target ${name})
        if(variant STREQUAL "release")
          set(target ${name}_release)
        endif()
        get_target_property(created ${target} MD_CREATED_${property})
        get_target_property(now ${target} ${property})
        if(NOT now)
          set(now)
        endif()
        if(created)
          list(REMOVE_ITEM now ${created})
        endif()
        string(JOIN "|" added_${variant} ${now})
      endforeach()
      if(NOT added_dev STREQUAL added_release)
        message(FATAL_ERROR "${name} is compiled once for both programs (its sources do not read "
                            "TZ_RELEASE), but its ${property} was changed on ${name} or ${name}_release "
                            "alone: \"${added_dev}\" against \"${added_release}\"")
      endif()
    endforeach()
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _md_check_both_program_libraries)

function(md_executable name)
  cmake_parse_arguments(ARG "RELEASE" "" "SOURCES;DEPS;LIBS" ${ARGN})
  set(suffix "")
  if(ARG_RELEASE)
    set(suffix "_release")
  endif()
  _md_record_target(program ${name} "${ARG_SOURCES}" "${ARG_DEPS}" "")
  add_executable(${name} ${ARG_SOURCES})
  _md_apply_common(${name})
  set_property(GLOBAL PROPERTY "MD_SUFFIX:${name}" "${suffix}")
  _md_variant_deps(deps ${name} "${suffix}" ${ARG_DEPS})
  target_link_libraries(${name} PRIVATE ${deps} ${ARG_LIBS})
endfunction()

if(MATCHDAY_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

# md_test_pch: the standard headers and the test framework's, precompiled once for every test
# executable of both programs.  It is compiled with the tests' options but
# without their definitions (TZ_RELEASE, the folders), which the framework
# does not read; clang accepts a definition on a test's command line that the
# header was built without, and refuses one that differs.
function(_md_test_pch)
  if(TARGET md_test_pch)
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/md_test_pch.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "// The test framework's precompiled headers (cmake/Matchday.cmake).\n")
  add_library(md_test_pch OBJECT ${source})
  target_compile_options(md_test_pch PRIVATE ${MD_WARNINGS} ${MD_CODEGEN} ${MD_TEST_FLAGS} ${MD_PCH_STAMPLESS})
  target_link_libraries(md_test_pch PRIVATE GTest::gtest GTest::gmock)
  target_precompile_headers(md_test_pch PRIVATE ${MD_PCH_STANDARD_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
endfunction()

# md_test(name [RELEASE | BOTH] SOURCES ... DEPS ... LIBS ...): one GoogleTest
# executable and its CTest entry. BOTH builds the same sources for each program:
# `name` against the development libraries and `name_release` against the
# release ones, for behaviour that the two programs must each show.
function(md_test name)
  cmake_parse_arguments(ARG "RELEASE;BOTH" "SPLIT" "SOURCES;DEPS;LIBS" ${ARGN})
  if(ARG_BOTH)
    if(ARG_RELEASE)
      message(FATAL_ERROR "md_test(${name}): BOTH already builds the RELEASE variant")
    endif()
    md_test(${name} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS} LIBS ${ARG_LIBS} SPLIT "${ARG_SPLIT}")
    md_test(${name}_release RELEASE SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS} LIBS ${ARG_LIBS} SPLIT "${ARG_SPLIT}")
    return()
  endif()
  set(variant "")
  if(ARG_RELEASE)
    set(variant RELEASE)
  endif()
  set(MD_NO_LIBRARY_PCH ON)
  md_executable(${name} ${variant} SOURCES ${ARG_SOURCES} DEPS ${ARG_DEPS}
                LIBS GTest::gtest GTest::gmock GTest::gtest_main ${ARG_LIBS})
  # Test files compile in unity batches as the libraries do (MATCHDAY_UNITY;
  # a test file's helpers are named apart from its program's other files'),
  # each over the test framework's headers precompiled once for every test
  # (_md_test_pch).  With gcc only where the test sources
  # compile below -O2 (scripts/test gives -Og): through a precompiled header
  # gcc 12 loses the mark that the standard library's inline functions come
  # from a system header and, at -O2, reports its false -Warray-bounds and
  # -Wstringop-overread inside them, errors under MATCHDAY_WERROR.
  target_compile_options(${name} PRIVATE ${MD_TEST_FLAGS})
  _md_apply_unity(${name} ${MATCHDAY_UNITY_TEST_BATCH})
  _md_link_with_lld(${name})
  _md_slim_link(${name})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR MD_TEST_FLAGS MATCHES "(^|;)-O[01g](;|$)")
    _md_test_pch()
    target_precompile_headers(${name} REUSE_FROM md_test_pch)
  endif()
  # One CTest entry per executable: every process that starts the engine
  # fills its 64 MiB main heap first, so one process per case would cost more
  # than the cases themselves.  The full report, not the brief one: a failing
  # program's output ends with the list of its failed cases, where a log cut
  # to its last lines still shows them.
  # SPLIT FILTER: a program of several minutes runs as two entries that
  # ctest -j runs side by side, NAME with the cases FILTER (a gtest filter)
  # selects and NAME_rest with the others.
  if(ARG_SPLIT)
    add_test(NAME ${name} COMMAND ${name} --gtest_filter=${ARG_SPLIT}
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    add_test(NAME ${name}_rest COMMAND ${name} --gtest_filter=-${ARG_SPLIT}
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    md_test_environment(${name}_rest)
  else()
    add_test(NAME ${name} COMMAND ${name}
             WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  endif()
  md_test_environment(${name})
endfunction()

# The tests that run several times longer than the rest (whole matches, the
# programs run by a script, the layering scan over every archive): ctest -j
# starts them first, so that on few cores the short tests fill the time beside
# them instead of one of them running alone at the end.  Without a cost
# record of an earlier run (a fresh clone) ctest starts the tests in their
# order of definition.
set(MD_LONG_TESTS test_headless_match test_headless_match_release test_headless_match_rest
    test_headless_match_release_rest test_headless_aimatch test_headless_aimatch_release test_layering test_matchaudio
    test_matchaudio_release test_tools audio_programs gameframe_programs test_glplat test_glplat_release
    window_matchday window_matchday_release)

# The environment every test process gets: the test data folder and, in
# sanitizer builds, the suppressions for what the graphics driver keeps.
# Also for tests added with add_test directly (programs run by a script).
function(md_test_environment name)
  if(name IN_LIST MD_LONG_TESTS)
    set_tests_properties(${name} PROPERTIES COST 1000)
  endif()
  # Memory cards go to a data home of the build's, never the user's.  The
  # software renderer draws on the calling thread: by default it starts a
  # thread per processor in every process, which under ctest -j costs about
  # twice the processor time for the same pictures (the same pixels either
  # way), and on two cores more wall time too.
  set(env "MATCHDAY_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data" "XDG_DATA_HOME=${CMAKE_BINARY_DIR}/testing/data-home"
          "LP_NUM_THREADS=0")
  if(MATCHDAY_SANITIZE)
    list(APPEND env "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/sanitizer.supp:print_suppressions=0"
                    "UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1")
  endif()
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "${env}")
endfunction()
