# Shared helpers for the project's libraries, tests and benchmarks.

# The third-party headers nearly every source includes, parsed once per target into a
# precompiled header instead of once per source. Only third-party headers: the project's own
# change too often, and a source must still build from its own include lines.
set(KELVARO_PCH_HEADERS
  <QByteArray> <QHash> <QList> <QObject> <QPointer> <QString> <QStringList> <QUrl>
  <boost/json/array.hpp> <boost/json/object.hpp> <boost/json/value.hpp>
  <qcoro/qcorotask.h>
  <algorithm> <cstdint> <functional> <map> <memory> <optional> <stdexcept> <string> <utility>
  <variant> <vector>)
# Added for the screens and their tests.
set(KELVARO_PCH_WIDGETS_HEADERS
  <QHBoxLayout> <QLabel> <QLineEdit> <QPainter> <QPushButton> <QToolButton> <QVBoxLayout> <QWidget>)
# Added for the tests.
set(KELVARO_PCH_TEST_HEADERS <gmock/gmock.h> <gtest/gtest.h>)

# kelvaro_pch(<target> [WIDGETS] [TEST])
function(kelvaro_pch target)
  cmake_parse_arguments(ARG "WIDGETS;TEST" "" "" ${ARGN})
  if(NOT KELVARO_PCH)
    return()
  endif()
  set(_headers ${KELVARO_PCH_HEADERS})
  if(ARG_WIDGETS)
    list(APPEND _headers ${KELVARO_PCH_WIDGETS_HEADERS})
  endif()
  if(ARG_TEST)
    list(APPEND _headers ${KELVARO_PCH_TEST_HEADERS})
    if(ARG_WIDGETS)
      list(APPEND _headers <QTest>)
    endif()
  endif()
  target_precompile_headers(${target} PRIVATE ${_headers})
endfunction()

# kelvaro_test_pch(<target> <project headers...>): the heavy third-party headers, the test framework's
# and the given project headers, precompiled for the target. clang keeps no time stamps of the
# headers in it, so that ccache can hand out a cached one (ninja still rebuilds it when one changes).
function(kelvaro_test_pch target)
  set(_headers ${KELVARO_PCH_HEADERS} ${KELVARO_PCH_WIDGETS_HEADERS} ${KELVARO_PCH_TEST_HEADERS} <QTest>)
  foreach(_header ${ARGN})
    list(APPEND _headers "\"${_header}\"")
  endforeach()
  target_precompile_headers(${target} PRIVATE ${_headers})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    target_compile_options(${target} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
  endif()
endfunction()

function(kelvaro_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wnon-virtual-dtor -Woverloaded-virtual)
  if(KELVARO_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer)
    # clang's check of the type of indirectly called functions (GCC has none) cannot be emitted
    # for the inline functions of the coroutine-heavy sources: clang 14 stops with "cannot
    # represent a difference across sections".
    target_compile_options(${target} PRIVATE $<$<CXX_COMPILER_ID:Clang>:-fno-sanitize=function>)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(CMAKE_BUILD_TYPE STREQUAL "Release")
    target_compile_options(${target} PRIVATE -fstack-protector-strong -D_FORTIFY_SOURCE=2)
    target_link_options(${target} PRIVATE -Wl,-z,relro,-z,now)
  endif()
endfunction()

# kelvaro_test_paths(<test executable> <NAME>=<absolute path>...)
# Folders and programs of this build that a test uses, defined relative to the test program's
# folder (the tests make them absolute with besideTestProgram()): with the build folder inside the
# clone, as the presets have it, the definitions and so every compiler command are the same in any
# clone, ccache shares the objects, and the sources that use them stay in the batches.
function(kelvaro_test_paths target)
  get_target_property(_program_dir ${target} BINARY_DIR)
  foreach(_definition ${ARGN})
    string(REGEX MATCH "^[^=]+" _name "${_definition}")
    string(REGEX REPLACE "^[^=]+=" "" _path "${_definition}")
    file(RELATIVE_PATH _relative "${_program_dir}" "${_path}")
    target_compile_definitions(${target} PRIVATE "${_name}=\"${_relative}\"")
  endforeach()
endfunction()

# The sources are compiled in batches of eight (unity build): the headers are parsed once per batch
# instead of once per source. Sources that include one of the two vault engines (its orchestrator,
# or a helper of the tests or benchmarks that includes one) have batches of their own, those of the
# pro vault, those of both, those of the personal vault: a change to one engine's orchestrator
# rebuilds the batches of the sources that include it, not a few of them spread over every batch.
# The lists name the headers that include an engine; one missing from them costs rebuild time,
# never correctness.
set(KELVARO_PERSO_ENGINE_HEADERS
    perso_vault_orchestrator trusted_contact_support contact_test_support shared_vault_test_support
    pairing_test_support perso_event_test_support vault_elements_of story_benches paired_devices
    simulated_vaults restarted_pro_device)
set(KELVARO_PRO_ENGINE_HEADERS
    pro_vault_orchestrator pro_vault_events_steps pro_enrolment pro_events_test_support pro_setup_test_support
    pro_vault_test_support pro_shared_vault_test_support vault_elements_of story_benches restarted_pro_device)

# kelvaro_unity_batches(<target> <sources...>): the target's sources in batches, as above. A source
# kept out of the batches (SKIP_UNITY_BUILD_INCLUSION) compiles alone.
function(kelvaro_unity_batches target)
  if(NOT KELVARO_UNITY_BUILD)
    return()
  endif()
  set(_others)
  set(_pro)
  set(_both)
  set(_perso)
  list(JOIN KELVARO_PERSO_ENGINE_HEADERS "|" _perso_names)
  list(JOIN KELVARO_PRO_ENGINE_HEADERS "|" _pro_names)
  foreach(_source ${ARGN})
    if(NOT _source MATCHES "\\.cpp$")
      continue()
    endif()
    # The source's include lines, read once.
    file(STRINGS "${_source}" _includes REGEX "#include \"")
    string(REGEX MATCH "#include \"([^\"]*/)?(${_perso_names})\\.h\"" _perso_hit "${_includes}")
    string(REGEX MATCH "#include \"([^\"]*/)?(${_pro_names})\\.h\"" _pro_hit "${_includes}")
    if(_perso_hit AND _pro_hit)
      list(APPEND _both "${_source}")
    elseif(_perso_hit)
      list(APPEND _perso "${_source}")
    elseif(_pro_hit)
      list(APPEND _pro "${_source}")
    else()
      list(APPEND _others "${_source}")
    endif()
  endforeach()
  foreach(_kind others pro both perso)
    set(_count 0)
    set(_batch 0)
    foreach(_source ${_${_kind}})
      set_source_files_properties("${_source}" PROPERTIES UNITY_GROUP "${_kind}_${_batch}")
      math(EXPR _count "${_count} + 1")
      if(_count EQUAL 8)
        set(_count 0)
        math(EXPR _batch "${_batch} + 1")
      endif()
    endforeach()
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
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
  # A source whose file-local names clash with another's is kept out of the batches
  # (SKIP_UNITY_BUILD_INCLUSION in its library's CMakeLists.txt).
  kelvaro_unity_batches(${ARG_NAME} ${_sources})
  if(Qt6::Widgets IN_LIST ARG_DEPS)
    kelvaro_pch(${ARG_NAME} WIDGETS)
  else()
    kelvaro_pch(${ARG_NAME})
  endif()
endfunction()

# kelvaro_links_after(<target> <programs or modules...>)
# The given targets of this build are built before <target> links: a test needs the programs it
# starts, a program the module it loads. Unlike add_dependencies, which holds back the compilation
# of every source of <target> until they are built (and so until the libraries they link are), only
# the link waits for them.
function(kelvaro_links_after target)
  foreach(_other ${ARGN})
    set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "$<TARGET_FILE:${_other}>")
  endforeach()
endfunction()

# kelvaro_beside_document_codecs(<executable>)
# Copies the document codecs' module beside a program other than the application, which looks for
# it in its own folder.
function(kelvaro_beside_document_codecs target)
  kelvaro_links_after(${target} kelvaro_document_codecs)
  add_custom_command(TARGET ${target} POST_BUILD
                     COMMAND "${CMAKE_COMMAND}" -E copy_if_different "$<TARGET_FILE:kelvaro_document_codecs>"
                             "$<TARGET_FILE_DIR:${target}>"
                     VERBATIM)
endfunction()

# kelvaro_test(NAME <executable> DEPS <targets...> [PCH <headers...>])
# One GoogleTest executable made of every .cpp under the calling folder. PCH names the project's
# own headers that most of its sources include (as in an include line, "support/run_task.h"): they
# are parsed once into the program's precompiled header with the third-party ones, instead of once
# per object. Name only headers that the engine's orchestrators are not part of: a change to an
# orchestrator then rebuilds the objects that use it, each of them cheaper, and not the header.
function(kelvaro_test)
  cmake_parse_arguments(ARG "" "NAME" "DEPS;PCH" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp" "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  add_executable(${ARG_NAME} ${_sources})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} kelvaro_test_support GTest::gmock)
  kelvaro_beside_document_codecs(${ARG_NAME})
  kelvaro_test_paths(${ARG_NAME} "KELVARO_TEST_DATA_DIR=${CMAKE_CURRENT_SOURCE_DIR}/data")
  kelvaro_warnings(${ARG_NAME})
  # Batches of eight, as the libraries.
  kelvaro_unity_batches(${ARG_NAME} ${_sources})
  if(KELVARO_UNITY_BUILD)
    # In a batch every source is an included file, where GCC flags each test deriving from its
    # file's fixture in an anonymous namespace, as it would in a header (clang has no such warning).
    target_compile_options(${ARG_NAME} PRIVATE $<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>)
    # The test framework first, so that a source's `using namespace kelvaro::testing` cannot make
    # its names ambiguous to the framework headers when they are first included further on.
    set_target_properties(${ARG_NAME} PROPERTIES UNITY_BUILD_CODE_BEFORE_INCLUDE "#include <gmock/gmock.h>")
  endif()
  if(ARG_PCH AND KELVARO_TEST_PCH)
    kelvaro_test_pch(${ARG_NAME} ${ARG_PCH})
  elseif(kelvaro_gui IN_LIST ARG_DEPS OR kelvaro_app IN_LIST ARG_DEPS)
    kelvaro_pch(${ARG_NAME} WIDGETS TEST)
  else()
    kelvaro_pch(${ARG_NAME} TEST)
  endif()
  gtest_discover_tests(${ARG_NAME} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# kelvaro_bench(NAME <executable> SOURCES <files...> DEPS <targets...>)
function(kelvaro_bench)
  cmake_parse_arguments(ARG "" "NAME" "SOURCES;DEPS" ${ARGN})
  add_executable(${ARG_NAME} ${ARG_SOURCES})
  target_link_libraries(${ARG_NAME} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  kelvaro_beside_document_codecs(${ARG_NAME})
  kelvaro_warnings(${ARG_NAME})
endfunction()
