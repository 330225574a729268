# pv_library(<target> <folder> <links...>)
# A static library of every .cpp/.h in <folder>; an interface library while the
# folder holds no source yet, so targets above it link the same way.
function(pv_library target folder)
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.h")
  if(sources)
    add_library(${target} STATIC ${sources} ${headers})
    target_include_directories(${target} PUBLIC "${CMAKE_SOURCE_DIR}/src" "${CMAKE_SOURCE_DIR}/${folder}")
    target_link_libraries(${target} PUBLIC ${ARGN})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE "${CMAKE_SOURCE_DIR}/src" "${CMAKE_SOURCE_DIR}/${folder}")
    target_link_libraries(${target} INTERFACE ${ARGN})
  endif()
endfunction()

# The seconds each test program may run (the sanitizer build's run longer),
# also given to it as PV_TEST_TIMEOUT: a test that repeats a trial sizes its
# rounds to it (TestSupport::RoundBudget).
set(PV_TEST_TIMEOUT 300 CACHE STRING "Seconds each test program may run")

# pv_tests(<folder> <library>): one test program per tests/<folder>/test_*.cpp,
# named test_<folder>_<file>, linked to <library> and the shared test support
# (with a QApplication when <library> links Qt Widgets, else a
# QCoreApplication), reusing the test support's precompiled headers. A program
# of many long cases that repeat no trial (so cannot size their rounds to the
# time) runs as PV_TEST_SHARDS_<target> tests, so that a loaded machine slows
# it without failing it.
function(pv_tests folder library)
  file(GLOB files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${folder}/test_*.cpp")
  string(REPLACE "/" "_" prefix "${folder}")
  pv_links_widgets(${library} widgets)
  if(widgets)
    set(support pv_test_support_gui)
  else()
    set(support pv_test_support)
  endif()
  foreach(file ${files})
    get_filename_component(stem "${file}" NAME_WE)
    string(REGEX REPLACE "^test_" "" stem "${stem}")
    set(target "test_${prefix}_${stem}")
    add_executable(${target} "${file}")
    target_link_libraries(${target} PRIVATE ${library} ${support})
    # moc runs only where the test declares a Qt object: an empty moc unit
    # built against the precompiled headers costs more than the test itself.
    file(STRINGS "${file}" qobject REGEX "Q_OBJECT")
    if(NOT qobject)
      set_target_properties(${target} PROPERTIES AUTOMOC OFF)
    endif()
    if(PV_PCH)
      target_precompile_headers(${target} REUSE_FROM ${support})
    endif()
    set(environment "QT_QPA_PLATFORM=offscreen;PV_SOURCE_DIR=${CMAKE_SOURCE_DIR};PV_BUNDLE_DIR=${PV_BUNDLE_DIR};PV_TEST_TIMEOUT=${PV_TEST_TIMEOUT}")
    if(DEFINED PV_TEST_SHARDS_${target})
      # Its cases as that many tests of their own (GoogleTest's shards), each
      # with the whole time limit.
      math(EXPR last "${PV_TEST_SHARDS_${target}} - 1")
      foreach(index RANGE ${last})
        add_test(NAME ${target}_${index} COMMAND ${target})
        set_tests_properties(${target}_${index} PROPERTIES
          ENVIRONMENT "${environment};GTEST_TOTAL_SHARDS=${PV_TEST_SHARDS_${target}};GTEST_SHARD_INDEX=${index}"
          TIMEOUT ${PV_TEST_TIMEOUT})
      endforeach()
    else()
      add_test(NAME ${target} COMMAND ${target})
      set_tests_properties(${target} PROPERTIES ENVIRONMENT "${environment}" TIMEOUT ${PV_TEST_TIMEOUT})
    endif()
  endforeach()
endfunction()

# pv_benches(<library>): one benchmark program per bench/bench_*.cpp.
function(pv_benches library)
  file(GLOB files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/bench/bench_*.cpp")
  foreach(file ${files})
    get_filename_component(stem "${file}" NAME_WE)
    add_executable(${stem} "${file}")
    target_link_libraries(${stem} PRIVATE ${library} benchmark::benchmark_main)
  endforeach()
endfunction()

# pv_include_directories(<target> <dirs...>): include folders for the target
# and everything that links it (static or interface library alike).
function(pv_include_directories target)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} SYSTEM INTERFACE ${ARGN})
  else()
    target_include_directories(${target} SYSTEM PUBLIC ${ARGN})
  endif()
endfunction()

# True in <out> when <target> links Qt Widgets, directly or through the
# libraries it links.
function(pv_links_widgets target out)
  set(result FALSE)
  set(todo ${target})
  set(seen "")
  while(todo)
    list(POP_FRONT todo current)
    if(current IN_LIST seen OR NOT TARGET ${current})
      continue()
    endif()
    list(APPEND seen ${current})
    if(current STREQUAL "Qt6::Widgets")
      set(result TRUE)
      break()
    endif()
    get_target_property(links ${current} INTERFACE_LINK_LIBRARIES)
    if(links)
      list(APPEND todo ${links})
    endif()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Precompiled headers: the standard library and Qt are parsed once per kind of
# library instead of once per file. Two header sets, one for the libraries
# that link Qt Core only and one for those that link Qt Widgets; each static
# library reuses the set of its kind.
set(PV_PCH_STD <algorithm> <functional> <memory> <optional> <vector> <map> <mutex> <atomic>)
set(PV_PCH_CORE <QByteArray> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QMutex>
                <QObject> <QRegularExpression> <QString> <QStringList> <QVariant> <QtGlobal>)
set(PV_PCH_GUI <QColor> <QFont> <QFontMetrics> <QImage> <QPainter> <QPixmap> <QApplication>
               <QWidget> <QDialog> <QLabel> <QLineEdit> <QPushButton> <QKeyEvent>)

function(pv_pch_target name)
  file(WRITE "${CMAKE_BINARY_DIR}/pv_pch/${name}.cpp" "// Builds the precompiled headers only.\n")
  add_library(${name} STATIC "${CMAKE_BINARY_DIR}/pv_pch/${name}.cpp")
  target_link_libraries(${name} PUBLIC ${ARGN})
endfunction()

# pv_precompile(<targets...>): every static library of the list reuses the
# precompiled headers of its kind.
function(pv_precompile)
  if(NOT PV_PCH)
    return()
  endif()
  if(NOT TARGET pv_pch_core)
    pv_pch_target(pv_pch_core Qt6::Core)
    target_precompile_headers(pv_pch_core PRIVATE ${PV_PCH_STD} ${PV_PCH_CORE})
    pv_pch_target(pv_pch_gui Qt6::Core Qt6::Gui Qt6::Widgets)
    target_precompile_headers(pv_pch_gui PRIVATE ${PV_PCH_STD} ${PV_PCH_CORE} ${PV_PCH_GUI})
  endif()
  foreach(target ${ARGN})
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "STATIC_LIBRARY")
      continue()
    endif()
    pv_links_widgets(${target} widgets)
    if(widgets)
      target_precompile_headers(${target} REUSE_FROM pv_pch_gui)
    else()
      target_precompile_headers(${target} REUSE_FROM pv_pch_core)
    endif()
  endforeach()
endfunction()
