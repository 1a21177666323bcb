# One static library per layer; target_link_libraries states who may use whom.
set(KOLVERA_WARNINGS -Wall -Wextra -Wpedantic -Wshadow=local -Wnon-virtual-dtor -Woverloaded-virtual)

# kolvera_layer(NAME DIR <folder below src> DEPS <targets...>)
# Sources are globbed so parallel work on a layer does not fight over this list.
function(kolvera_layer name)
  cmake_parse_arguments(L "" "DIR" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS
    "${PROJECT_SOURCE_DIR}/src/${L_DIR}/*.cpp" "${PROJECT_SOURCE_DIR}/src/${L_DIR}/*.h"
    "${PROJECT_SOURCE_DIR}/src/${L_DIR}/*.qrc")
  set(has_cpp FALSE)
  foreach(s ${srcs})
    if(s MATCHES "\\.cpp$")
      set(has_cpp TRUE)
    endif()
  endforeach()
  if(has_cpp)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${L_DEPS})
    target_compile_options(${name} PRIVATE ${KOLVERA_WARNINGS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${L_DEPS})
  endif()
endfunction()

# kolvera_test(NAME DIR <folder below tests> LIBS <targets...> [WIDGETS] [SCREEN <width>x<height>])
# SCREEN gives the program's offscreen platform one screen of that size instead of its default.
function(kolvera_test name)
  cmake_parse_arguments(T "WIDGETS" "DIR;SCREEN" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/tests/${T_DIR}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} "${PROJECT_SOURCE_DIR}/tests/support/test_main.cpp")
  target_include_directories(${name} PRIVATE "${PROJECT_SOURCE_DIR}/tests")
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock Qt6::Gui Qt6::Test)
  target_compile_options(${name} PRIVATE ${KOLVERA_WARNINGS})
  target_compile_definitions(${name} PRIVATE
    KOLVERA_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    KOLVERA_BENCH_DATA="${PROJECT_SOURCE_DIR}/../shared/bench-data")
  if(T_WIDGETS)
    target_link_libraries(${name} PRIVATE Qt6::Widgets)
    target_compile_definitions(${name} PRIVATE KOLVERA_TEST_WIDGETS=1)
  endif()
  if(T_SCREEN)
    target_compile_definitions(${name} PRIVATE KOLVERA_TEST_SCREEN="${T_SCREEN}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()
