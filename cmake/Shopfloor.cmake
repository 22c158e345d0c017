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

# sf_library(NAME SOURCES a.cpp b.cpp LIBS dep1 dep2 PRIVATE_LIBS dep3)
# One static library per folder: the folder's headers are its include interface, so a file
# can include "platform/scene/Runtime.h" only when its target links sf_scene (directly or
# through a library that uses it in its own public headers: list those under LIBS, the
# rest under PRIVATE_LIBS). A new game folder needs only this call in its CMakeLists.txt
# and its name in the root list.
function(sf_library name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  sf_export_folder(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${A_LIBS} PRIVATE ${A_PRIVATE_LIBS})
endfunction()

# sf_export_folder(TARGET PUBLIC|PRIVATE|INTERFACE FOLDER)
# Makes the headers of FOLDER (and its subfolders) includable by their path from the
# project root for TARGET (and, unless PRIVATE, for what links it), and nothing else: the
# build folder holds, per target, a tree of links to the exported folders only.
function(sf_export_folder target scope folder)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${folder})
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  set(link ${root}/${rel})
  get_filename_component(parent ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT IS_SYMLINK ${link})
    file(CREATE_LINK ${folder} ${link} SYMBOLIC)
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()

# sf_test(NAME SOURCES a_test.cpp LIBS sf_scene)
# One gtest executable; each TEST becomes a ctest entry.
function(sf_test name)
  cmake_parse_arguments(A "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  # A test may include the helpers of any test folder ("tests/support/TempDir.h",
  # "tests/trade/TradeSession.h"); the code under test only through LIBS.
  target_link_libraries(${name} PRIVATE ${A_LIBS} sf_test_support GTest::gtest GTest::gtest_main Threads::Threads)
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
  target_link_libraries(${name} PRIVATE ${A_LIBS} sf_test_support benchmark::benchmark Threads::Threads)
endfunction()
