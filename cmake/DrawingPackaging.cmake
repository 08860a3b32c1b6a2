# Debian packages through CPack (`cpack -G DEB` in a build with BUILD_SHARED_LIBS=ON, as the
# `deb` preset makes). Three packages, by install component:
#   libdrawingm<soversion>  runtime: the shared library, all a program needs to run
#   libdrawingm-dev         headers, the modules, CMake package, pkg-config files
#   python3-drawingm        the Python bindings
# The modules beside the library are static archives linked into the program that uses them, so
# they have nothing to ship at run time and live in the -dev package with the headers; a runtime
# package per module would be empty.
set(CPACK_PACKAGE_NAME drawingm)
set(CPACK_PACKAGE_VENDOR "DrawingM developers")
set(CPACK_PACKAGE_CONTACT "DrawingM developers <drawingm@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Device-independent 2D drawing library")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
# The -dev and python packages depend on the runtime package of the same version.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_COMPONENTS_ALL runtime dev python)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libs)
# dpkg-shlibdeps fills in the distribution packages the shared objects link (libc, libstdc++,
# zlib, Cairo, ...); the libraries of this project are found in the staging tree.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR})

set(_drawing_runtime_package libdrawingm${DRAWING_SOVERSION})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME ${_drawing_runtime_package})
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
    "DrawingM shared library\n The render context, the value model and the drawing policies.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libdrawingm-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DEPENDS runtime)
set(CPACK_COMPONENT_DEV_DESCRIPTION
    "DrawingM development files\n Headers, the modules (fonts, codecs, PDF, SVG and Cairo devices \
and those built beside them), the CMake package and the pkg-config files.")
# The modules' archives need the distribution's -dev packages of what they link: the lookups
# that the CMake package and the pkg-config files replay find them there.
set(_drawing_dev_depends "libc6-dev")
if(TARGET drawing_codecs)
    list(APPEND _drawing_dev_depends zlib1g-dev libpng-dev libjpeg-dev libtiff-dev libgif-dev)
endif()
if(TARGET drawing_fonts)
    list(APPEND _drawing_dev_depends libfontconfig-dev libfreetype-dev libharfbuzz-dev
        libfribidi-dev)
endif()
if(TARGET drawing_cairo)
    list(APPEND _drawing_dev_depends libcairo2-dev)
endif()
if(TARGET drawing_barcodes)
    list(APPEND _drawing_dev_depends libzint-dev)
endif()
if(TARGET drawing_cms)
    list(APPEND _drawing_dev_depends liblcms2-dev)
endif()
if(TARGET drawing_layout)
    list(APPEND _drawing_dev_depends libunibreak-dev libthai-dev libhyphen-dev)
endif()
get_property(_drawing_module_depends GLOBAL PROPERTY DRAWING_DEB_DEV_DEPENDS)
list(APPEND _drawing_dev_depends ${_drawing_module_depends})
list(JOIN _drawing_dev_depends ", " CPACK_DEBIAN_DEV_PACKAGE_DEPENDS)

set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-drawingm)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_COMPONENT_PYTHON_DEPENDS runtime)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3 (>= 3.11), python3-numpy")
set(CPACK_COMPONENT_PYTHON_DESCRIPTION
    "DrawingM Python bindings\n import drawingm: render contexts, colours, paths, fonts, images \
and the PDF, SVG and Cairo devices.")
include(CPack)
