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

# pv_tests(<folder> <library>): one test program per tests/<folder>/test_*.cpp,
# named test_<folder>_<file>, linked to <library> and the shared test support.
function(pv_tests folder library)
  file(GLOB files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${folder}/test_*.cpp")
  string(REPLACE "/" "_" prefix "${folder}")
  foreach(file ${files})
    get_filename_component(stem "${file}" NAME_WE)
    string(REGEX REPLACE "^test_" "" stem "${stem}")
    set(target "test_${prefix}_${stem}")
    add_executable(${target} "${file}")
    target_link_libraries(${target} PRIVATE ${library} pv_test_support)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PV_SOURCE_DIR=${CMAKE_SOURCE_DIR};PV_BUNDLE_DIR=${PV_BUNDLE_DIR}"
      TIMEOUT 300)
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

# Two static libraries that call each other.
function(pv_link_each_other a b)
  get_target_property(type_a ${a} TYPE)
  get_target_property(type_b ${b} TYPE)
  if(type_a STREQUAL "STATIC_LIBRARY" AND type_b STREQUAL "STATIC_LIBRARY")
    target_link_libraries(${a} PUBLIC ${b})
    set_property(TARGET ${a} PROPERTY LINK_INTERFACE_MULTIPLICITY 3)
    set_property(TARGET ${b} PROPERTY LINK_INTERFACE_MULTIPLICITY 3)
  endif()
endfunction()
