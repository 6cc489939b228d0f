# The web page's build: this project under emscripten's toolchain
#   emcmake cmake -S . -B BUILD -DCMAKE_BUILD_TYPE=Release -DVEXIL_DEBIAN_SOURCES=DEPS
# (tools/web/build.sh runs it). The rooms the page is made of are the native
# build's own targets, compiled with em++; src/host/web adds the page's two
# programs and its files.

# What only a native machine runs: the window, the recorder, the tests and
# the benchmarks.
set(VEXIL_DESKTOP OFF)
set(VEXIL_RECORDING OFF)
set(VEXIL_BUILD_TESTS OFF)
set(VEXIL_BUILD_BENCH OFF)
set(VEXIL_FUZZ OFF)

# The page as it is measured: -O2 and the asserts kept, whatever the build type.
foreach(lang C CXX)
  set(CMAKE_${lang}_FLAGS_RELEASE "-O2")
endforeach()
# C++ exceptions are caught only where compiled and linked with -fexceptions
# (without, an error the native build reports with exit 2 ends the module).
# The worklet's module stays without: its exception helpers would be imports
# from JavaScript, which an AudioWorklet's standalone module cannot have; a
# target says so with VEXIL_NO_EXCEPTIONS.
add_compile_options(
  "$<$<AND:$<COMPILE_LANGUAGE:CXX>,$<NOT:$<BOOL:$<TARGET_PROPERTY:VEXIL_NO_EXCEPTIONS>>>>:-fexceptions>")
# emscripten's linker needs acorn, which Debian keeps here.
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)

include(${CMAKE_CURRENT_LIST_DIR}/WebLibraries.cmake)

# The generated core sources (font strip, song) and the icon come from the
# native generators: a native build of this project inside this one,
# configured now and built before the intro's core at every build, so an
# edit in data/ reaches the page. It writes generated/tables.cmake, which
# names what it generates.
set(VEXIL_NATIVE_BUILD ${CMAKE_BINARY_DIR}/native)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env --unset=CMAKE_TOOLCHAIN_FILE --unset=CC --unset=CXX
          ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${VEXIL_NATIVE_BUILD} -G ${CMAKE_GENERATOR} -DCMAKE_BUILD_TYPE=Release
          -DVEXIL_BUILD_TESTS=OFF -DVEXIL_BUILD_BENCH=OFF -DVEXIL_DESKTOP=OFF -DVEXIL_RECORDING=OFF
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the native build of the generators in ${VEXIL_NATIVE_BUILD} failed to configure:\n${output}")
endif()
include(${VEXIL_NATIVE_BUILD}/generated/tables.cmake)
if(CMAKE_GENERATOR MATCHES "Makefiles")
  set(native_build $(MAKE) -C ${VEXIL_NATIVE_BUILD})  # in the job slots of the make that runs it
else()
  set(native_build ${CMAKE_COMMAND} --build ${VEXIL_NATIVE_BUILD} --target)
endif()
add_custom_target(vexil_native_tables
  COMMAND ${native_build} ${VEXIL_NATIVE_TOOL_TARGETS}
  BYPRODUCTS ${VEXIL_NATIVE_CORE_SOURCES} ${VEXIL_NATIVE_APP_ICON}
  COMMENT "Generating the font strip, the song and the icon's program (native)"
  VERBATIM)
set(VEXIL_GENERATED_CORE_SOURCES ${VEXIL_NATIVE_CORE_SOURCES})
set(VEXIL_GENERATOR_TARGETS vexil_native_tables)
