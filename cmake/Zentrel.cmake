# Libraries and test suites are compiled as unity batches: a few of their
# sources at a time share one translation unit, so the Qt, Eigen and GoogleTest
# headers are parsed once a batch instead of once a file. It keeps the build
# within the continuous integration's time on two cores. Names at file scope
# (also in unnamed namespaces) must therefore be unique within a target. A
# source that cannot share its unit (it includes kernel headers that clash
# with the C library's) is kept apart with zentrel_own_unit().
option(ZENTREL_UNITY "Compile libraries and test suites in unity batches" ON)
set(ZENTREL_UNITY_BATCH 8)
function(zentrel_unity target)
  if(ZENTREL_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON
                          UNITY_BUILD_BATCH_SIZE ${ZENTREL_UNITY_BATCH})
    # GCC takes every source of a batch for a header and would warn about
    # each test fixture in an unnamed namespace.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
      target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
    endif()
  endif()
endfunction()

# zentrel_own_unit(file...): the files are compiled on their own.
function(zentrel_own_unit)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON
                              SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# The suites' own code (fixtures, expectations, GoogleTest's macros) is
# compiled without optimisation in the optimised and ThreadSanitizer trees:
# what they test comes optimised from the libraries, and the optimiser more
# than doubles the compile time of GoogleTest's code (docs/build-and-tests.md).
if(ZENTREL_TSAN)
  set(ZENTREL_SUITE_OPT -O0)
else()
  set(ZENTREL_SUITE_OPT $<$<CONFIG:Release,RelWithDebInfo>:-O0>)
endif()

# Precompiled headers: the standard library, Qt and (for the test suites)
# GoogleTest headers that most of our files include are parsed once a build
# instead of once a unity batch. Two headers serve the whole tree, each made
# by a small target of its own and reused by every target of its kind
# (REUSE_FROM), so they must be compiled with the same flags: one for the
# libraries, tools, benchmarks and fuzz targets (optimised as the build type
# says), one for the test suites (not optimised, ZENTREL_SUITE_OPT). Only targets
# that link Qt's widgets take them (zentrel_links_qt); the inference engine,
# free of Qt and compiled with flags of its own, does not.
option(ZENTREL_PCH "Compile against shared precompiled headers" ON)
set(ZENTREL_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstring> <functional> <limits>
  <map> <memory> <mutex> <optional> <string> <thread> <utility> <vector>
  <QByteArray> <QCheckBox> <QComboBox> <QDialog> <QDir> <QFile> <QFileInfo> <QGridLayout>
  <QHBoxLayout> <QImage> <QLabel> <QLineEdit> <QPainter> <QPushButton> <QString> <QStringList>
  <QTimer> <QVBoxLayout> <QWidget>)
set(ZENTREL_PCH_SUITE_HEADERS ${ZENTREL_PCH_HEADERS}
  <random> <gtest/gtest.h> <gmock/gmock.h> <QApplication> <QCoreApplication> <QTemporaryDir>)

# zentrel_links_qt(target result): whether the target links Qt's widgets,
# directly or through targets of ours (the headers include QtWidgets, and
# GCC refuses them to a target without its definitions).
function(zentrel_links_qt target result)
  set(found OFF)
  set(pending ${target})
  set(seen)
  while(pending AND NOT found)
    list(POP_FRONT pending t)
    if(t IN_LIST seen OR NOT TARGET ${t})
      continue()
    endif()
    list(APPEND seen ${t})
    if(t STREQUAL "Qt6::Widgets")
      set(found ON)
      break()
    endif()
    get_target_property(imported ${t} IMPORTED)
    if(imported)
      continue()
    endif()
    get_target_property(type ${t} TYPE)
    set(links)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(links ${t} LINK_LIBRARIES)
    endif()
    get_target_property(interface ${t} INTERFACE_LINK_LIBRARIES)
    foreach(l IN LISTS links interface)
      if(l AND NOT l MATCHES "^\\$<")
        list(APPEND pending ${l})
      endif()
    endforeach()
  endwhile()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

# zentrel_pch(target [SUITE]): the target reuses the shared precompiled header
# of its kind when it links Qt's widgets.
function(zentrel_pch target)
  cmake_parse_arguments(ARG "SUITE" "" "" ${ARGN})
  if(NOT ZENTREL_PCH)
    return()
  endif()
  zentrel_links_qt(${target} qt)
  if(NOT qt)
    return()
  endif()
  if(ARG_SUITE)
    set(holder zentrel_pch_suite)
    set(headers ${ZENTREL_PCH_SUITE_HEADERS})
  else()
    set(holder zentrel_pch_library)
    set(headers ${ZENTREL_PCH_HEADERS})
  endif()
  if(NOT TARGET ${holder})
    add_library(${holder} OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch_holder.cpp)
    set_target_properties(${holder} PROPERTIES AUTOMOC OFF)
    target_link_libraries(${holder} PRIVATE Qt6::Widgets)
    target_precompile_headers(${holder} PRIVATE ${headers})
    # Without its time stamp clang's header is the same bytes in every fresh
    # tree, so ccache can reuse the compiles that read it.
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      target_compile_options(${holder} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
    endif()
    if(ARG_SUITE)
      target_link_libraries(${holder} PRIVATE GTest::gtest GTest::gmock)
      target_compile_options(${holder} PRIVATE ${ZENTREL_SUITE_OPT})
    endif()
  endif()
  target_precompile_headers(${target} REUSE_FROM ${holder})
endfunction()

# zentrel_targets_under(folder result): the targets defined in the folder and
# all its subfolders, folder by folder.
function(zentrel_targets_under folder result)
  set(folders ${folder})
  set(found)
  while(folders)
    list(POP_FRONT folders folder)
    get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
    list(APPEND folders ${subfolders})
    get_property(targets DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND found ${targets})
  endwhile()
  set(${result} ${found} PARENT_SCOPE)
endfunction()

# zentrel_pch_folder(): every program and library defined in the current
# folder and its subfolders (the tools, the benchmarks) reuses the shared
# precompiled header, but those that hide their symbols (the camera SDK
# stand-ins), compiled with other flags.
function(zentrel_pch_folder)
  zentrel_targets_under(${CMAKE_CURRENT_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    get_target_property(visibility ${t} CXX_VISIBILITY_PRESET)
    get_target_property(own ${t} PRECOMPILE_HEADERS_REUSE_FROM)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY)$" AND NOT visibility AND NOT own)
      zentrel_pch(${t})
    endif()
  endforeach()
endfunction()

# zentrel_automoc_where_needed(): Qt's meta-object compiler runs only for the
# targets that have a class declaring Q_OBJECT, Q_GADGET or Q_NAMESPACE in
# their sources or in the headers beside them (where it looks). Every other
# target would pay for a scan of its sources and for compiling an empty
# generated file against the precompiled header, a tenth of the build. Called
# once the whole tree is defined.
function(zentrel_automoc_where_needed)
  zentrel_targets_under(${PROJECT_SOURCE_DIR} targets)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      zentrel_declares_qobject(${t} found)
      set_target_properties(${t} PROPERTIES AUTOMOC ${found})
    endif()
  endforeach()
endfunction()

# zentrel_declares_qobject(target result): whether a source of the target, or
# a header of the same name beside it, declares a meta-object class. A source
# that does not exist yet (generated) counts as declaring one.
function(zentrel_declares_qobject target result)
  get_target_property(dir ${target} SOURCE_DIR)
  get_target_property(sources ${target} SOURCES)
  set(files)
  foreach(src IN LISTS sources)
    if(src MATCHES "^\\$<")
      continue()
    endif()
    get_filename_component(path ${src} ABSOLUTE BASE_DIR ${dir})
    get_filename_component(stem ${path} NAME_WLE)
    get_filename_component(parent ${path} DIRECTORY)
    list(APPEND files ${path} ${parent}/${stem}.h ${parent}/${stem}_p.h)
  endforeach()
  list(REMOVE_DUPLICATES files)
  foreach(f IN LISTS files)
    if(NOT EXISTS ${f})
      if(f MATCHES "\\.h$")
        continue()
      endif()
      set(${result} ON PARENT_SCOPE)
      return()
    endif()
    file(STRINGS ${f} hits REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
    if(hits)
      set(${result} ON PARENT_SCOPE)
      return()
    endif()
  endforeach()
  set(${result} OFF PARENT_SCOPE)
endfunction()

# zentrel_library(name [GLOBS pattern...] [DEPS target...] [PRIVATE_DEPS target...])
# Builds a static library from the files of the current source folder that
# match GLOBS (default: every .cpp and .h of the folder, not its subfolders).
function(zentrel_library name)
  cmake_parse_arguments(ARG "" "" "GLOBS;DEPS;PRIVATE_DEPS" ${ARGN})
  if(NOT ARG_GLOBS)
    set(ARG_GLOBS "*.cpp" "*.h")
  endif()
  set(patterns)
  foreach(g IN LISTS ARG_GLOBS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${g})
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  set(compiled ${sources})
  list(FILTER compiled INCLUDE REGEX "\\.cpp$")
  if(NOT compiled)
    # A folder without sources yet still gives its users the dependencies.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  zentrel_unity(${name})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  zentrel_pch(${name})
endfunction()

# The servers the tests talk to, each started by scripts/start-test-<script>
# before the first test that needs it and stopped by scripts/stop-test-<script>
# after the last, as ctest fixture <fixture> (labelled <label>).
# The private MariaDB server: tests find it through ZENTREL_TEST_DB, the
# server's folder (files "port", "password", "client.cnf"). The local mail
# sink: tests find it through ZENTREL_TEST_MAIL, the sink's folder (files
# "ports", "password", "ca.pem", folder "messages").
set(ZENTREL_TEST_DB_DIR ${CMAKE_BINARY_DIR}/test-db)
set(ZENTREL_TEST_MAIL_DIR ${CMAKE_BINARY_DIR}/test-mail)
function(zentrel_test_server_fixture fixture script dir label)
  get_property(defined GLOBAL PROPERTY ZENTREL_TEST_FIXTURE_${fixture})
  if(ZENTREL_FUZZ OR defined)
    return()
  endif()
  set_property(GLOBAL PROPERTY ZENTREL_TEST_FIXTURE_${fixture} ON)
  add_test(NAME ${fixture}_start
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/start-test-${script} ${dir})
  add_test(NAME ${fixture}_stop
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/stop-test-${script} ${dir})
  set_tests_properties(${fixture}_start PROPERTIES FIXTURES_SETUP ${fixture} LABELS ${label})
  set_tests_properties(${fixture}_stop PROPERTIES FIXTURES_CLEANUP ${fixture} LABELS ${label})
endfunction()

# zentrel_test_suite(name [NO_QT] [DATABASE] [MAIL] [GLOBS pattern...] [EXCLUDE file...] [DEPS target...]
#                    [LABELS label...] [OWN_PROCESS fixture...])
# One GoogleTest executable from the folder's *_test.cpp files (or the files
# matching GLOBS, less the EXCLUDE files, relative to the folder), each test
# fixture registered with ctest as one entry. The OWN_PROCESS fixtures' tests
# get one entry each: tests that need a process of their own, and tests that
# take seconds each, which then run side by side. The shared main starts an
# offscreen QApplication unless NO_QT is given. DATABASE makes every test need the test database
# server (fixture database_server) and gives it ZENTREL_TEST_DB; MAIL makes
# them need the mail sink (fixture mail_server) and gives ZENTREL_TEST_MAIL. A suite
# labelled "tsan" joins the ThreadSanitizer build's target zentrel_tsan_tests.
# Tests whose name holds "Slow" (they wait out a real time-out) get the label
# "slow" as well.
function(zentrel_test_suite name)
  cmake_parse_arguments(ARG "NO_QT;DATABASE;MAIL" "" "GLOBS;EXCLUDE;DEPS;LABELS;OWN_PROCESS" ${ARGN})
  if(ZENTREL_FUZZ)
    return()
  endif()
  if(NOT ARG_GLOBS)
    set(ARG_GLOBS "*_test.cpp")
  endif()
  set(patterns)
  foreach(g IN LISTS ARG_GLOBS)
    list(APPEND patterns ${CMAKE_CURRENT_SOURCE_DIR}/${g})
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${patterns})
  foreach(excluded IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  zentrel_unity(${name})
  target_compile_options(${name} PRIVATE ${ZENTREL_SUITE_OPT})
  if(ARG_NO_QT)
    target_link_libraries(${name} PRIVATE GTest::gtest_main GTest::gmock ${ARG_DEPS})
  else()
    target_link_libraries(${name} PRIVATE zentrel_testmain ${ARG_DEPS})
    zentrel_pch(${name} SUITE)
  endif()
  target_compile_definitions(${name} PRIVATE
    ZENTREL_FIXTURES="${PROJECT_SOURCE_DIR}/tests/fixtures")
  set(environment "QT_QPA_PLATFORM=offscreen")
  set(fixtures)
  if(ARG_DATABASE)
    zentrel_test_server_fixture(database_server db ${ZENTREL_TEST_DB_DIR} db)
    list(APPEND environment "ZENTREL_TEST_DB=${ZENTREL_TEST_DB_DIR}")
    list(APPEND fixtures database_server)
  endif()
  if(ARG_MAIL)
    zentrel_test_server_fixture(mail_server mail ${ZENTREL_TEST_MAIL_DIR} mail)
    list(APPEND environment "ZENTREL_TEST_MAIL=${ZENTREL_TEST_MAIL_DIR}")
    list(APPEND fixtures mail_server)
  endif()
  if(ZENTREL_TSAN AND "tsan" IN_LIST ARG_LABELS)
    add_dependencies(zentrel_tsan_tests ${name})
  endif()
  # ctest lists the tests before it runs them (cmake/ZentrelFixtureTests.cmake)
  # and runs each test fixture in one process; a suite not built in this tree
  # (the ThreadSanitizer tree builds the "tsan" suites only) shows as NOT_BUILT.
  set(base ${CMAKE_CURRENT_BINARY_DIR}/${name})
  file(GENERATE OUTPUT ${base}_include.cmake CONTENT
"if(EXISTS [==[$<TARGET_FILE:${name}>]==])
  if(NOT EXISTS [==[${base}_tests.cmake]==] OR
     NOT [==[${base}_tests.cmake]==] IS_NEWER_THAN [==[$<TARGET_FILE:${name}>]==] OR
     NOT [==[${base}_tests.cmake]==] IS_NEWER_THAN \"\${CMAKE_CURRENT_LIST_FILE}\" OR
     NOT [==[${base}_tests.cmake]==] IS_NEWER_THAN [==[${PROJECT_SOURCE_DIR}/cmake/ZentrelFixtureTests.cmake]==])
    include([==[${PROJECT_SOURCE_DIR}/cmake/ZentrelFixtureTests.cmake]==])
    zentrel_fixture_tests(EXECUTABLE [==[$<TARGET_FILE:${name}>]==] SUITE ${name}
      CTEST_FILE [==[${base}_tests.cmake]==] WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==]
      ENVIRONMENT [==[${environment}]==] LABELS [==[${ARG_LABELS}]==]
      FIXTURES [==[${fixtures}]==] OWN_PROCESS [==[${ARG_OWN_PROCESS}]==])
  endif()
  include([==[${base}_tests.cmake]==])
else()
  add_test(${name}_NOT_BUILT ${name}_NOT_BUILT)
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${base}_include.cmake)
endfunction()

# zentrel_fuzzer(name SOURCE file [DEPS target...] [SECONDS n])
# A libFuzzer target, built only in the fuzz build. Its ctest entry runs it for
# a short time (n seconds, 20 by default, at most ZENTREL_FUZZ_SECONDS when
# that is set), starting from the seed files in tests/fixtures/fuzz/<name>
# when that folder exists; new inputs go to a corpus folder in the build tree.
# One input that runs longer than the whole run may is a hang: libFuzzer's
# -timeout stops the run there and the test fails.
function(zentrel_fuzzer name)
  cmake_parse_arguments(ARG "" "SOURCE;SECONDS" "DEPS" ${ARGN})
  if(NOT ZENTREL_FUZZ)
    return()
  endif()
  if(NOT ARG_SECONDS)
    set(ARG_SECONDS 20)
  endif()
  if(ZENTREL_FUZZ_SECONDS AND ARG_SECONDS GREATER ZENTREL_FUZZ_SECONDS)
    set(ARG_SECONDS ${ZENTREL_FUZZ_SECONDS})
  endif()
  add_executable(${name} ${ARG_SOURCE})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/common)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  zentrel_pch(${name})
  add_dependencies(zentrel_fuzzers ${name})
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/${name}_corpus)
  file(MAKE_DIRECTORY ${corpus})
  set(dirs ${corpus})
  set(seeds ${PROJECT_SOURCE_DIR}/tests/fixtures/fuzz/${name})
  if(EXISTS ${seeds})
    list(APPEND dirs ${seeds})
  endif()
  add_test(NAME ${name}
    COMMAND ${name} -max_total_time=${ARG_SECONDS} -rss_limit_mb=2048 -timeout=${ARG_SECONDS} ${dirs})
  set_tests_properties(${name} PROPERTIES LABELS fuzz
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1")
endfunction()

# zentrel_finds_libraries(target)
# The target opens libraries by file name (libdravik.so, the camera
# libraries): its run path looks beside the program, then in the lib folder
# next to it (the build's layout), before the normal library search.
function(zentrel_finds_libraries target)
  set_target_properties(${target} PROPERTIES
    BUILD_RPATH "\$ORIGIN;\$ORIGIN/../lib" INSTALL_RPATH "\$ORIGIN;\$ORIGIN/../lib")
endfunction()

# zentrel_finds_dravik(target)
# The target opens libdravik.so by name through its run path; the library is
# built first.
function(zentrel_finds_dravik target)
  zentrel_finds_libraries(${target})
  add_dependencies(${target} dravik)
endfunction()
