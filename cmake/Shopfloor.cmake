# Helpers shared by the project's CMake files.

# add_subdirectory for each listed folder that has a CMakeLists.txt.
function(sf_add_subdirs_if_present)
  foreach(dir ${ARGN})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# Every subfolder of the current folder that has a CMakeLists.txt.
function(sf_add_all_subdirs)
  cmake_parse_arguments(A "" "" "EXCLUDE" ${ARGN})
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(child ${children})
    if(child IN_LIST A_EXCLUDE)
      continue()
    endif()
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${child} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${child}/CMakeLists.txt)
      add_subdirectory(${child})
    endif()
  endforeach()
endfunction()

# sf_library(NAME SOURCES a.cpp b.cpp LIBS dep1 dep2)
function(sf_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_link_libraries(${name} PUBLIC ${A_LIBS} PRIVATE ${A_PRIVATE_LIBS})
endfunction()

# sf_test(NAME SOURCES a_test.cpp LIBS sf_scene)
# One gtest executable; each TEST becomes a ctest entry.
function(sf_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gtest GTest::gtest_main Threads::Threads)
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  # Tests find the source and build folders in SF_SOURCE_DIR and SF_BINARY_DIR. The test
  # command runs through env(1), since a list of variables does not survive test discovery.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
                        "/usr/bin/env;SF_SOURCE_DIR=${CMAKE_SOURCE_DIR};SF_BINARY_DIR=${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT ${A_TIMEOUT})
endfunction()

# sf_bench(NAME SOURCES a_bench.cpp LIBS sf_scene)
function(sf_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} benchmark::benchmark Threads::Threads)
endfunction()
