# Helpers for the native test suite.
find_package(GTest REQUIRED)
include(GoogleTest)

# korvanel_add_gtest(<name> SOURCES <files...> LIBS <targets...>)
# Builds one GoogleTest executable and registers its tests with CTest.
function(korvanel_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  gtest_discover_tests(${name} TEST_PREFIX "${name}." DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()

# CaDiCaL, for the solver fixtures and the expression tests' checker.
find_path(KORVANEL_CADICAL_INCLUDE_DIR cadical.hpp REQUIRED)
find_library(KORVANEL_CADICAL_LIBRARY NAMES libcadical.a cadical REQUIRED)
add_library(Korvanel::cadical UNKNOWN IMPORTED)
set_target_properties(Korvanel::cadical PROPERTIES
  IMPORTED_LOCATION ${KORVANEL_CADICAL_LIBRARY}
  INTERFACE_INCLUDE_DIRECTORIES ${KORVANEL_CADICAL_INCLUDE_DIR})
