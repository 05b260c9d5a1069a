# kj65_add_subsystem(NAME [CORE_LIBS ...] [UI_LIBS ...])
# One folder, two libraries: KJ65::NAME_core from the folder's own sources (QtCore only)
# and, when a ui/ folder exists, KJ65::NAME_ui from ui/ (QtWidgets).
function(kj65_add_subsystem name)
  cmake_parse_arguments(ARG "" "" "CORE_LIBS;UI_LIBS" ${ARGN})
  file(GLOB core_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(kj65_${name}_core STATIC ${core_sources})
  add_library(KJ65::${name}_core ALIAS kj65_${name}_core)
  target_include_directories(kj65_${name}_core PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(kj65_${name}_core PUBLIC Qt6::Core ${ARG_CORE_LIBS})
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/ui)
    file(GLOB ui_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h)
    if(ui_sources)
      add_library(kj65_${name}_ui STATIC ${ui_sources})
      add_library(KJ65::${name}_ui ALIAS kj65_${name}_ui)
      target_link_libraries(kj65_${name}_ui PUBLIC kj65_${name}_core Qt6::Widgets ${ARG_UI_LIBS})
    endif()
  endif()
endfunction()

# kj65_add_gtest(NAME DIR [SERIAL] LIBS ...): every *_test.cpp of DIR in one GoogleTest program.
# SERIAL: its tests run alone, for tests that share a system service (the JACK server) whose
# timing other tests running beside them would disturb.
function(kj65_add_gtest name dir)
  cmake_parse_arguments(ARG "SERIAL" "" "" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${dir}/*_test.cpp ${dir}/*_fixture.h ${dir}/*_fixture.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_UNPARSED_ARGUMENTS} GTest::gtest GTest::gmock kj65_test_main)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  # Where the programs are built, for tests that start them.
  target_compile_definitions(${name} PRIVATE KJ65_BIN_DIR="${CMAKE_BINARY_DIR}/bin")
  set(serial FALSE)
  if(ARG_SERIAL)
    set(serial TRUE)
  endif()
  # The program's name is each test's label: a build of a few programs runs their tests by it.
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 PROPERTIES RUN_SERIAL ${serial} LABELS ${name})
endfunction()

# kj65_add_qtest(FILE LIBS ...): one QtTest program per tst_*.cpp file, run offscreen.
function(kj65_add_qtest file)
  get_filename_component(name ${file} NAME_WE)
  add_executable(${name} ${file})
  target_link_libraries(${name} PRIVATE ${ARGN} Qt6::Test)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  target_compile_definitions(${name} PRIVATE KJ65_HOSTILE_DIR="${PROJECT_SOURCE_DIR}/tests/data/hostile")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;KJ65_BIN_DIR=${CMAKE_BINARY_DIR}/bin" TIMEOUT 300 LABELS ${name})
endfunction()
