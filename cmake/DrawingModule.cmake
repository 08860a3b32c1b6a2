# Installs a module that sits beside the library (a device, the text or image-file support) as a
# component of the DrawingM package: its target in an export set of its own, its public headers,
# the lookups of its dependencies (replayed by the installed package config, so
# find_package(DrawingM COMPONENTS pdf) brings zlib's imported target along) and a pkg-config
# file drawingm-<component>.pc for builds that do not use CMake.
#
#   drawing_install_module(TARGET drawing_pdf COMPONENT pdf
#       PKG_MODULES "ZLIB zlib"      # prefix of the PkgConfig::<prefix> target, then its modules
#       COMPONENTS fonts             # other components this one links
#       LIBS -lgif                   # libraries without a pkg-config file, for the .pc file
#       HEADERS_DIR devices/pdf)     # public headers, installed under the same path

function(drawing_install_module)
    cmake_parse_arguments(ARG "" "TARGET;COMPONENT;HEADERS_DIR" "PKG_MODULES;COMPONENTS;LIBS" ${ARGN})
    if(NOT ARG_TARGET OR NOT ARG_COMPONENT)
        message(FATAL_ERROR "drawing_install_module needs TARGET and COMPONENT")
    endif()
    set(component ${ARG_COMPONENT})
    set(cmakeDir ${CMAKE_INSTALL_LIBDIR}/cmake/DrawingM)

    install(TARGETS ${ARG_TARGET} EXPORT DrawingM-${component}-targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
    install(EXPORT DrawingM-${component}-targets NAMESPACE DrawingM:: DESTINATION ${cmakeDir})
    if(ARG_HEADERS_DIR)
        install(DIRECTORY ${PROJECT_SOURCE_DIR}/${ARG_HEADERS_DIR}/
            DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${ARG_HEADERS_DIR}
            FILES_MATCHING PATTERN "*.h" PATTERN internal EXCLUDE)
    endif()

    # What the package config runs before it imports the target.
    set(lookups "")
    set(pcRequires "drawingm")
    foreach(other IN LISTS ARG_COMPONENTS)
        string(APPEND lookups "drawingm_load_component(${other})\n"
            "if(NOT DrawingM_${other}_FOUND)\n"
            "    set(_DrawingM_missing \"the ${other} component\")\n"
            "endif()\n")
        string(APPEND pcRequires " drawingm-${other}")
    endforeach()
    foreach(entry IN LISTS ARG_PKG_MODULES)
        separate_arguments(words UNIX_COMMAND "${entry}")
        list(POP_FRONT words prefix)
        list(JOIN words " " modules)
        string(APPEND lookups "drawingm_find_modules(${prefix} ${modules})\n")
        string(APPEND pcRequires " ${modules}")
    endforeach()
    set(lookupFile ${PROJECT_BINARY_DIR}/DrawingM-${component}-dependencies.cmake)
    file(WRITE ${lookupFile} "${lookups}")
    install(FILES ${lookupFile} DESTINATION ${cmakeDir})

    get_target_property(outputName ${ARG_TARGET} OUTPUT_NAME)
    if(NOT outputName)
        set(outputName ${ARG_TARGET})
    endif()
    list(JOIN ARG_LIBS " " extraLibs)
    drawing_write_pkg_config(drawingm-${component} "DrawingM ${component} component"
        "${pcRequires}" "-l${outputName} ${extraLibs}" "")

    set_property(GLOBAL APPEND PROPERTY DRAWING_INSTALLED_COMPONENTS ${component})
endfunction()

# Writes and installs NAME.pc, relocatable: every path is relative to the file's own folder.
function(drawing_write_pkg_config name description requires libs cflags)
    file(RELATIVE_PATH toPrefix
        ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
    string(REGEX REPLACE "/$" "" toPrefix "${toPrefix}")
    set(pcFile ${PROJECT_BINARY_DIR}/pkgconfig/${name}.pc)
    file(WRITE ${pcFile}
        "prefix=\${pcfiledir}/${toPrefix}\n"
        "libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}\n"
        "includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}\n\n"
        "Name: ${name}\n"
        "Description: ${description}\n"
        "Version: ${PROJECT_VERSION}\n"
        "Requires: ${requires}\n"
        "Libs: -L\${libdir} ${libs}\n"
        "Cflags: -I\${includedir}${cflags}\n")
    install(FILES ${pcFile} DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endfunction()

# Records that a module is not built and why, and says so at once; the summary at the end of
# configure repeats every such line, so that a missing package is not lost in the output.
#   drawing_module_skipped(cairo "Cairo not found through pkg-config (Debian: libcairo2-dev)")
function(drawing_module_skipped module)
    string(CONCAT reason ${ARGN})
    message(STATUS "DrawingM: ${module} skipped: ${reason}")
    set_property(GLOBAL APPEND PROPERTY DRAWING_SKIPPED_MODULES "${module}: ${reason}")
endfunction()

# The closing lines of configure: the components built and every module skipped, with its reason.
function(drawing_report_modules)
    get_property(built GLOBAL PROPERTY DRAWING_INSTALLED_COMPONENTS)
    get_property(extras GLOBAL PROPERTY DRAWING_BUILT_EXTRAS)
    get_property(skipped GLOBAL PROPERTY DRAWING_SKIPPED_MODULES)
    list(JOIN built " " builtList)
    message(STATUS "DrawingM ${PROJECT_VERSION}: built drawing ${builtList} ${extras}")
    if(skipped)
        list(LENGTH skipped count)
        message(STATUS "DrawingM: ${count} module(s) skipped (scripts/install-deps installs "
                       "what they need):")
        foreach(line IN LISTS skipped)
            message(STATUS "DrawingM:   ${line}")
        endforeach()
    else()
        message(STATUS "DrawingM: no module skipped")
    endif()
endfunction()
