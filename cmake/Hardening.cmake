# Debian's hardening for the optimised builds, the package's among them: the
# flags dpkg-buildflags gives with every hardening feature on (fortified
# functions, the stack protector, full RELRO, bind-now), and position
# independent executables. Only those flags are taken, not its -O2 or -g, so
# the build keeps its own optimisation. Sanitizer and fuzzer builds are left
# as they are: _FORTIFY_SOURCE needs optimisation, and the sanitizers
# instrument the same calls themselves.
option(VEXIL_HARDENING "Build optimised builds with Debian's hardening flags (dpkg-buildflags)" ON)

set(VEXIL_HARDENED OFF)
if(VEXIL_HARDENING AND NOT VEXIL_SANITIZE AND NOT VEXIL_FUZZ AND NOT EMSCRIPTEN
   AND CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
  find_program(VEXIL_DPKG_BUILDFLAGS dpkg-buildflags)
  if(NOT VEXIL_DPKG_BUILDFLAGS)
    message(FATAL_ERROR "dpkg-buildflags (Debian's dpkg-dev) is needed for the hardening flags; "
                        "install it or configure with -DVEXIL_HARDENING=OFF")
  endif()
  # Read with the environment's DEB_* settings set aside, so the same
  # checkout gives the same flags in every shell.
  function(vexil_buildflags variable kind)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=DEB_BUILD_OPTIONS --unset=DEB_CFLAGS_APPEND
                            --unset=DEB_CXXFLAGS_APPEND --unset=DEB_CPPFLAGS_APPEND --unset=DEB_LDFLAGS_APPEND
                            DEB_BUILD_MAINT_OPTIONS=hardening=+all ${VEXIL_DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    separate_arguments(flags UNIX_COMMAND "${flags}")
    # What hardens, and nothing else: not -g, -O2, -ffile-prefix-map or -Wdate-time.
    list(FILTER flags INCLUDE REGEX "^(-fstack-protector|-fstack-clash-protection|-fcf-protection|-D_FORTIFY_SOURCE|-Wformat|-Werror=format-security|-Wl,-z,(relro|now))")
    set(${variable} ${flags} PARENT_SCOPE)
  endfunction()
  vexil_buildflags(VEXIL_HARDENING_CPPFLAGS CPPFLAGS)
  vexil_buildflags(VEXIL_HARDENING_CFLAGS CFLAGS)
  vexil_buildflags(VEXIL_HARDENING_CXXFLAGS CXXFLAGS)
  vexil_buildflags(VEXIL_HARDENING_LDFLAGS LDFLAGS)
  # A _FORTIFY_SOURCE of the compiler's own would clash with Debian's.
  add_compile_options(-U_FORTIFY_SOURCE ${VEXIL_HARDENING_CPPFLAGS}
                      "$<$<COMPILE_LANGUAGE:C>:${VEXIL_HARDENING_CFLAGS}>"
                      "$<$<COMPILE_LANGUAGE:CXX>:${VEXIL_HARDENING_CXXFLAGS}>")
  add_link_options(${VEXIL_HARDENING_LDFLAGS})
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES C CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  set(VEXIL_HARDENED ON)
  message(STATUS "Hardening: ${VEXIL_HARDENING_CPPFLAGS} ${VEXIL_HARDENING_CXXFLAGS} ${VEXIL_HARDENING_LDFLAGS}, PIE")
endif()
