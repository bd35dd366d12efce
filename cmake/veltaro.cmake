# veltaro_library(NAME SOURCES... [DEPS ...]): one static library per folder.
function(veltaro_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# veltaro_test(NAME SOURCES... [DEPS ...]): one GoogleTest program, registered with ctest.
function(veltaro_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} veltaro_testsupport GTest::gtest GTest::gmock)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;VELTARO_SOURCE_DIR=${CMAKE_SOURCE_DIR};VELTARO_BUILD_DIR=${CMAKE_BINARY_DIR}"
    TIMEOUT 300)
endfunction()

# veltaro_bench(NAME SOURCES... [DEPS ...] [MAIN CORE|WIDGETS]): one Google Benchmark program (not
# a ctest test). MAIN gives it the shared main() of bench/support inside a Qt core or widgets
# application; without MAIN the program brings its own.
function(veltaro_bench name)
  cmake_parse_arguments(ARG "" "MAIN" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  if(ARG_MAIN STREQUAL "WIDGETS")
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench/support/bench_main.cpp)
    target_compile_definitions(${name} PRIVATE VELTARO_BENCH_WIDGETS)
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
  elseif(ARG_MAIN STREQUAL "CORE")
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/bench/support/bench_main.cpp)
    target_link_libraries(${name} PRIVATE Qt6::Core)
  elseif(DEFINED ARG_MAIN)
    message(FATAL_ERROR "veltaro_bench(${name}): MAIN is CORE or WIDGETS, not ${ARG_MAIN}")
  endif()
endfunction()
