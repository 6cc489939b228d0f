# libadplug, libbinio, zlib and libpng for the web page, compiled from their
# Debian source packages (tools/web/fetch-sources.sh unpacks them into
# VEXIL_DEBIAN_SOURCES; nothing is downloaded here). Only the files the page
# uses are compiled, at their own flags: -w, since their warnings are not
# ours, and stricmp as POSIX spells it.
#
# The targets take the names the native build finds: ZLIB::ZLIB, PNG::PNG
# and PkgConfig::ADPLUG (compiled with exceptions, as the rest of the intro's
# module is), so the rooms link them as they are. vexil_web_adplug_plain is
# libadplug without exceptions, for the music's worklet module.

set(VEXIL_DEBIAN_SOURCES "${CMAKE_BINARY_DIR}/deps" CACHE PATH
    "Where tools/web/fetch-sources.sh unpacked the Debian sources of adplug, libbinio, zlib and libpng")

# The unpacked folder of Debian source package NAME (its folder is NAME-VERSION).
function(vexil_debian_source variable name)
  file(GLOB candidates LIST_DIRECTORIES true "${VEXIL_DEBIAN_SOURCES}/${name}-*")
  set(found "")
  foreach(candidate ${candidates})
    if(IS_DIRECTORY ${candidate})
      list(APPEND found ${candidate})
    endif()
  endforeach()
  if(NOT found)
    message(FATAL_ERROR "no Debian source of ${name} in ${VEXIL_DEBIAN_SOURCES}: "
                        "run tools/web/fetch-sources.sh ${VEXIL_DEBIAN_SOURCES} first")
  endif()
  list(GET found 0 folder)
  set(${variable} ${folder} PARENT_SCOPE)
endfunction()
vexil_debian_source(VEXIL_ADPLUG_SOURCE adplug)
vexil_debian_source(VEXIL_BINIO_SOURCE libbinio)
vexil_debian_source(VEXIL_ZLIB_SOURCE zlib)
vexil_debian_source(VEXIL_PNG_SOURCE libpng1.6)

# libadplug: the HSC replay and the four OPL emulators the music kit offers.
set(VEXIL_ADPLUG_SOURCES hsc.cpp player.cpp fprovide.cpp debug.c nemuopl.cpp nukedopl.c emuopl.cpp fmopl.c adlibemu.c
    woodyopl.cpp)
set(VEXIL_BINIO_SOURCES binio.cpp binfile.cpp binstr.cpp)
set(VEXIL_ZLIB_SOURCES adler32.c crc32.c deflate.c inffast.c inflate.c inftrees.c trees.c zutil.c compress.c uncompr.c)
set(VEXIL_PNG_SOURCES png.c pngerror.c pngget.c pngmem.c pngpread.c pngread.c pngrio.c pngrtran.c pngrutil.c
    pngset.c pngtrans.c pngwio.c pngwrite.c pngwtran.c pngwutil.c)
list(TRANSFORM VEXIL_ADPLUG_SOURCES PREPEND ${VEXIL_ADPLUG_SOURCE}/src/)
list(TRANSFORM VEXIL_BINIO_SOURCES PREPEND ${VEXIL_BINIO_SOURCE}/src/)
list(TRANSFORM VEXIL_ZLIB_SOURCES PREPEND ${VEXIL_ZLIB_SOURCE}/)
list(TRANSFORM VEXIL_PNG_SOURCES PREPEND ${VEXIL_PNG_SOURCE}/)

# Their headers laid out as the native packages install them.
set(VEXIL_WEB_INCLUDE ${CMAKE_BINARY_DIR}/debian-include)
file(MAKE_DIRECTORY ${VEXIL_WEB_INCLUDE}/libbinio)
file(CREATE_LINK ${VEXIL_ADPLUG_SOURCE}/src ${VEXIL_WEB_INCLUDE}/adplug SYMBOLIC)
foreach(header binfile.h binstr.h binwrap.h)
  configure_file(${VEXIL_BINIO_SOURCE}/src/${header} ${VEXIL_WEB_INCLUDE}/libbinio/${header} COPYONLY)
endforeach()
# Debian's tarball has no configure: the values the native header holds.
set(ENABLE_STRING 1)
set(ENABLE_IOSTREAM 1)
set(ISO_STDLIB 1)
set(WITH_MATH 1)
set(TYPE_INT "long long")
set(TYPE_FLOAT "long double")
configure_file(${VEXIL_BINIO_SOURCE}/src/binio.h.in ${VEXIL_WEB_INCLUDE}/libbinio/binio.h @ONLY)
configure_file(${VEXIL_PNG_SOURCE}/scripts/pnglibconf.h.prebuilt ${VEXIL_WEB_INCLUDE}/pnglibconf.h COPYONLY)
foreach(header ${VEXIL_PNG_SOURCE}/png.h ${VEXIL_PNG_SOURCE}/pngconf.h ${VEXIL_ZLIB_SOURCE}/zlib.h
               ${VEXIL_ZLIB_SOURCE}/zconf.h)
  get_filename_component(name ${header} NAME)
  configure_file(${header} ${VEXIL_WEB_INCLUDE}/${name} COPYONLY)
endforeach()

# A library of the Debian sources: compiled at its own flags, its headers
# found as system headers by whoever links it.
function(vexil_debian_library target)
  add_library(${target} STATIC ${ARGN})
  target_compile_options(${target} PRIVATE -w)
  target_compile_definitions(${target} PRIVATE stricmp=strcasecmp $<$<COMPILE_LANGUAGE:C>:HAVE_UNISTD_H>)
  target_include_directories(${target} SYSTEM PUBLIC ${VEXIL_WEB_INCLUDE})
  # libbinio's `register` is refused from C++17 on: the compiler's own
  # standard, as their native builds take.
  set_property(TARGET ${target} PROPERTY CXX_STANDARD)
  set_property(TARGET ${target} PROPERTY CXX_EXTENSIONS ON)
endfunction()

vexil_debian_library(vexil_web_zlib ${VEXIL_ZLIB_SOURCES})
vexil_debian_library(vexil_web_png ${VEXIL_PNG_SOURCES})
target_link_libraries(vexil_web_png PUBLIC vexil_web_zlib)

foreach(variant adplug adplug_plain)
  vexil_debian_library(vexil_web_${variant} ${VEXIL_ADPLUG_SOURCES} ${VEXIL_BINIO_SOURCES})
  target_include_directories(vexil_web_${variant} SYSTEM PUBLIC ${VEXIL_WEB_INCLUDE}/libbinio)
endforeach()
set_target_properties(vexil_web_adplug_plain PROPERTIES VEXIL_NO_EXCEPTIONS ON)

add_library(ZLIB::ZLIB ALIAS vexil_web_zlib)
add_library(PNG::PNG ALIAS vexil_web_png)
add_library(PkgConfig::ADPLUG ALIAS vexil_web_adplug)
# find_package(ZLIB) and find_package(PNG) in the rooms find these: a
# package configuration in the redirection folder comes before any search.
foreach(package zlib png)
  file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/${package}-config.cmake
       "# The web build's ${package}, compiled from its Debian source (cmake/WebLibraries.cmake).\n")
endforeach()
