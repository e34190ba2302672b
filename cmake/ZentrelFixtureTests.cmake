# Read by ctest before it runs the tests (zentrel_test_suite): lists the tests
# of a GoogleTest executable and registers one ctest entry per test fixture
# (filter "Fixture.*"), and one more for the fixture's tests whose name holds
# "Slow" (label "slow"), instead of one entry per test: each entry is a
# process, and a suite's process takes a fifth of a CPU second to start.
# Fixtures named in OWN_PROCESS keep one entry per test. The entries are
# written to CTEST_FILE, made again when the executable is newer.
#
# zentrel_fixture_tests(EXECUTABLE path SUITE name CTEST_FILE path
#                       WORKING_DIR dir ENVIRONMENT list LABELS list
#                       FIXTURES list OWN_PROCESS list)

set(ZENTREL_TEST_SECONDS 300)      # what one test may take (ctest's --timeout of the test command)
set(ZENTREL_TEST_MORE_SECONDS 30)  # and each further test of the same entry

# zentrel_fixture_tests_list(executable working_dir result): "Fixture.Test"
# names, in the executable's order.
function(zentrel_fixture_tests_list executable working_dir result)
  execute_process(COMMAND "${executable}" --gtest_list_tests
    WORKING_DIRECTORY "${working_dir}" TIMEOUT 120
    OUTPUT_VARIABLE output ERROR_VARIABLE errors RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "listing the tests of ${executable} failed (${status}):\n${output}${errors}")
  endif()
  string(REPLACE ";" "," output "${output}")
  string(REPLACE "\n" ";" lines "${output}")
  set(fixture)
  set(names)
  foreach(line IN LISTS lines)
    string(REGEX REPLACE " *#.*$" "" line "${line}")
    if(line MATCHES "^ +([^ ]+)$")
      list(APPEND names "${fixture}.${CMAKE_MATCH_1}")
    elseif(line MATCHES "^([^ ]+)\\.$")
      set(fixture "${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${result} ${names} PARENT_SCOPE)
endfunction()

function(zentrel_fixture_tests)
  cmake_parse_arguments(ARG "" "EXECUTABLE;SUITE;CTEST_FILE;WORKING_DIR"
                        "ENVIRONMENT;LABELS;FIXTURES;OWN_PROCESS" ${ARGN})
  zentrel_fixture_tests_list("${ARG_EXECUTABLE}" "${ARG_WORKING_DIR}" names)
  # Entries: name, gtest filter, number of tests, slow or not.
  set(entries)
  foreach(name IN LISTS names)
    string(REGEX MATCH "^[^.]+" fixture "${name}")
    set(slow OFF)
    if(name MATCHES "Slow")
      set(slow ON)
    endif()
    list(FIND ARG_OWN_PROCESS "${fixture}" own)
    if(own GREATER -1)
      set(own ON)
      set(entry "${ARG_SUITE}.${name}")
      set(filter "${name}")
    elseif(slow)
      set(own OFF)
      set(entry "${ARG_SUITE}.${fixture}.Slow")
      set(filter "${fixture}.*Slow*")
    else()
      set(own OFF)
      set(entry "${ARG_SUITE}.${fixture}")
      set(filter "${fixture}.*-*Slow*")
    endif()
    if(NOT DEFINED count_${entry})
      list(APPEND entries "${entry}")
      set(count_${entry} 0)
      set(filter_${entry} "${filter}")
      set(slow_${entry} ${slow})
      set(own_${entry} ${own})
    endif()
    math(EXPR count_${entry} "${count_${entry}} + 1")
  endforeach()

  set(content "# Made by zentrel_fixture_tests from ${ARG_EXECUTABLE}\n")
  foreach(entry IN LISTS entries)
    math(EXPR timeout "${ZENTREL_TEST_SECONDS} + ${ZENTREL_TEST_MORE_SECONDS} * (${count_${entry}} - 1)")
    # ctest starts the costliest entries first, so that a long one does not
    # run alone at the end; a fresh tree has no times yet. A database test, or
    # one of the fixtures kept in a process a test as they take seconds each,
    # takes about ten times an ordinary one.
    set(cost ${count_${entry}})
    if(ARG_FIXTURES)
      math(EXPR cost "${cost} * 10")
    endif()
    if(own_${entry})
      math(EXPR cost "${cost} * 10")
    endif()
    set(labels ${ARG_LABELS})
    if(slow_${entry})
      list(APPEND labels slow)
    endif()
    string(APPEND content
      "add_test([==[${entry}]==] [==[${ARG_EXECUTABLE}]==] [==[--gtest_filter=${filter_${entry}}]==])\n"
      "set_tests_properties([==[${entry}]==] PROPERTIES WORKING_DIRECTORY [==[${ARG_WORKING_DIR}]==]"
      " TIMEOUT ${timeout} COST ${cost} ENVIRONMENT [==[${ARG_ENVIRONMENT}]==]")
    if(labels)
      string(APPEND content " LABELS [==[${labels}]==]")
    endif()
    if(ARG_FIXTURES)
      string(APPEND content " FIXTURES_REQUIRED [==[${ARG_FIXTURES}]==]")
    endif()
    string(APPEND content ")\n")
  endforeach()
  file(WRITE "${ARG_CTEST_FILE}" "${content}")
endfunction()
