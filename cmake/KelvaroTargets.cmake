# Shared helpers for the project's libraries, tests and benchmarks.

# The heavy headers most sources include, compiled once per target.
set(KELVARO_PCH_HEADERS
  <QByteArray> <QHash> <QList> <QString> <QStringList> <QUrl>
  <boost/json/array.hpp> <boost/json/object.hpp> <boost/json/value.hpp>
  <qcoro/qcorotask.h>
  <functional> <memory> <optional> <string> <variant> <vector>)

function(kelvaro_pch target)
  if(KELVARO_PCH)
    target_precompile_headers(${target} PRIVATE ${KELVARO_PCH_HEADERS})
  endif()
endfunction()

function(kelvaro_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wnon-virtual-dtor -Woverloaded-virtual)
  if(KELVARO_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${target} PRIVATE -fstack-protector-strong -D_FORTIFY_SOURCE=2)
    target_link_options(${target} PRIVATE -Wl,-z,relro,-z,now)
  endif()
endfunction()

# kelvaro_library(NAME <target> [DEPS <targets...>])
# Every .cpp/.h under the calling folder belongs to the library.
function(kelvaro_library)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS
       "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h" "${CMAKE_CURRENT_SOURCE_DIR}/*.qrc")
  add_library(${ARG_NAME} STATIC ${_sources})
  target_include_directories(${ARG_NAME} PUBLIC "${PROJECT_SOURCE_DIR}/src")
  target_link_libraries(${ARG_NAME} PUBLIC ${ARG_DEPS})
  kelvaro_warnings(${ARG_NAME})
  kelvaro_pch(${ARG_NAME})
endfunction()

# kelvaro_test(NAME <executable> DEPS <targets...>)
# One GoogleTest executable made of every .cpp under the calling folder.
function(kelvaro_test)
  cmake_parse_arguments(ARG "" "NAME" "DEPS" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_executable(${ARG_NAME} ${_sources})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} kelvaro_test_support GTest::gmock)
  target_compile_definitions(${ARG_NAME} PRIVATE KELVARO_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}/data")
  kelvaro_warnings(${ARG_NAME})
  kelvaro_pch(${ARG_NAME})
  gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# kelvaro_bench(NAME <executable> SOURCES <files...> DEPS <targets...>)
function(kelvaro_bench)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  kelvaro_warnings(${ARG_NAME})
endfunction()
