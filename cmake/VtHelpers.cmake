# vt_include_roots(TARGET SCOPE FOLDER...): includes are written from the source root
# ("common/tracefile.h"), but a target sees only the named folders of it: each folder is reached
# through an include directory of the build tree that holds a link to that folder alone. A
# folder's library exports its own folder so, and what it builds on brings theirs, so that a
# header of a folder the target does not build on is not found.
function(vt_include_roots target scope)
  foreach(folder ${ARGN})
    set(root ${CMAKE_BINARY_DIR}/include-roots/${folder})
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
    target_include_directories(${target} ${scope} ${root})
  endforeach()
endfunction()

# vt_library(NAME SOURCES... DEPS ...): the library of the folder NAME, exporting its headers.
function(vt_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  if(A_SOURCES)
    add_library(${name} ${VT_LIBRARY_KIND} ${A_SOURCES})
    vt_include_roots(${name} PUBLIC ${name})
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  else()
    add_library(${name} INTERFACE)
    vt_include_roots(${name} INTERFACE ${name})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
endfunction()

# vt_test(NAME SOURCES... DEPS ... [ENV NAME=VALUE...]): a GoogleTest executable registered with
# ctest; ENV adds entries to its environment.
# Tests run in their own scratch folder below the build tree and see the built share folder.
function(vt_test name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;LABELS;ENV" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  if("kit" IN_LIST A_DEPS)
    set_target_properties(${name} PROPERTIES VT_KIT kit)
  else()
    set_target_properties(${name} PROPERTIES VT_KIT kit_record)
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests-bin)
  set(work ${CMAKE_BINARY_DIR}/test-work/${name})
  file(MAKE_DIRECTORY ${work})
  # Per-user settings stay in the scratch folder: no test writes into the user's own folders.
  set(env "QT_QPA_PLATFORM=offscreen;PROGRAMDATA=${VT_SHARE_DIR};APPDATA=${work}/appdata;XDG_CONFIG_HOME=${work}/config;VT_BIN_DIR=${CMAKE_BINARY_DIR}/bin;VT_SOURCE_DIR=${PROJECT_SOURCE_DIR};VT_TEST_WORK=${work}")
  list(APPEND env ${A_ENV})
  # The environment goes through a launcher: gtest_discover_tests would split a list of
  # ENVIRONMENT entries into separate properties.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR "${CMAKE_COMMAND};-E;env;${env}")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${work}
    DISCOVERY_MODE PRE_TEST
    TEST_PREFIX "${name}."
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 30
    PROPERTIES ENVIRONMENT "${env}"
               LABELS "${A_LABELS}")
endfunction()
