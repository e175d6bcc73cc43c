# Build-time helpers: precompiled headers shared by the targets of one family, unity batches for the
# test programs, and a fast linker where one is installed.
#
# A family is a set of targets built with the same flags (libraries with -fPIC, or programs), so that
# one precompiled header serves them all: the first target of a family builds it, the others reuse it.

option(VELLORAN_PCH "Precompile the heavy, stable headers" ON)
option(VELLORAN_UNITY_TESTS "Build each test program in unity batches" ON)
set(VELLORAN_UNITY_BATCH 6 CACHE STRING "Source files per unity batch of a test program")
# The app's build and the test build compile the same batches, so that a green test build means
# the app builds; the header check (cmake/header_check.cmake) compiles every header alone.
option(VELLORAN_UNITY_LIBS "Build the product libraries and the sample service in unity batches" ON)
set(VELLORAN_UNITY_LIB_BATCH 8 CACHE STRING "Source files per unity batch of a product library")

set(velloran_pch_std <algorithm> <functional> <memory> <optional> <string> <utility> <vector>)
set(velloran_pch_qt_core <QByteArray> <QDateTime> <QHash> <QList> <QObject> <QPointer> <QString>
    <QStringList> <QTimer> <QUrl> <QNetworkAccessManager> <QNetworkReply> <QCoroTask>)
set(velloran_pch_qt_widgets <QApplication> <QColor> <QFont> <QKeyEvent> <QMouseEvent> <QPainter>
    <QPainterPath> <QPixmap> <QWidget>)
set(velloran_pch_json <simdjson.h> <nlohmann/json.hpp>)
set(velloran_pch_test <gtest/gtest.h>)

# The JSON libraries' headers are the costliest that our headers include; clang's precompiled
# header also holds their template instances, so a unit does not make them again.
set(velloran_pch_family_base ${velloran_pch_std} ${velloran_pch_qt_core} ${velloran_pch_json})
set(velloran_pch_family_widgets ${velloran_pch_family_base} ${velloran_pch_qt_widgets})
set(velloran_pch_family_test ${velloran_pch_family_base} ${velloran_pch_test})
set(velloran_pch_family_gui_test ${velloran_pch_family_widgets} ${velloran_pch_test} <QSignalSpy> <QTest>)
set(velloran_pch_family_service ${velloran_pch_std} <QByteArray> <QDateTime> <QHash> <QList> <QObject>
    <QString> <QTcpSocket> <QUrl> <QUrlQuery> <QHttpServerRequest> <nlohmann/json.hpp>)

# velloran_precompile(<target> <family>)
function(velloran_precompile target family)
    if(NOT VELLORAN_PCH)
        return()
    endif()
    get_property(owner GLOBAL PROPERTY velloran_pch_owner_${family})
    if(owner)
        target_precompile_headers(${target} REUSE_FROM ${owner})
    else()
        set_property(GLOBAL PROPERTY velloran_pch_owner_${family} ${target})
        target_precompile_headers(${target} PRIVATE ${velloran_pch_family_${family}})
    endif()
endfunction()

# velloran_unity(<target>): test programs only; their files keep helpers in anonymous namespaces,
# so names must not repeat between the files of one program.
function(velloran_unity target)
    if(VELLORAN_UNITY_TESTS)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELLORAN_UNITY_BATCH})
    endif()
endfunction()

# velloran_unity_library(<target>): the product's libraries; a file whose names clash with its
# batch's is kept out with the source property SKIP_UNITY_BUILD_INCLUSION.
function(velloran_unity_library target)
    if(VELLORAN_UNITY_LIBS)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${VELLORAN_UNITY_LIB_BATCH})
        # A batch includes its files, so GCC takes their internal types for a header's.
        if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
        endif()
    endif()
endfunction()

# mold links the sanitised test programs several times faster than ld.bfd.
include(CheckLinkerFlag)
check_linker_flag(CXX "-fuse-ld=mold" velloran_has_mold)
if(velloran_has_mold)
    add_link_options(-fuse-ld=mold)
endif()

# Source paths in __FILE__ and in the line tables relative to the checkout, so that a compiler cache
# filled by one clone serves a clone in another folder.
if(CMAKE_CXX_COMPILER_LAUNCHER)
    add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}/=)
endif()

# velloran_fast_moc(): every target of the project with AUTOMOC runs moc through a wrapper that
# drops the include paths (see cmake/moc_without_includes.sh.in). Call it once, after every target.
function(velloran_fast_moc)
    get_target_property(moc Qt6::moc IMPORTED_LOCATION)
    if(NOT moc)
        return()
    endif()
    set(VELLORAN_MOC "${moc}")
    set(wrapper "${PROJECT_BINARY_DIR}/moc_without_includes.sh")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/moc_without_includes.sh.in" "${wrapper}" @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                    WORLD_READ WORLD_EXECUTE)
    set(directories "${PROJECT_SOURCE_DIR}")
    while(directories)
        list(POP_FRONT directories directory)
        get_property(children DIRECTORY "${directory}" PROPERTY SUBDIRECTORIES)
        list(APPEND directories ${children})
        get_property(targets DIRECTORY "${directory}" PROPERTY BUILDSYSTEM_TARGETS)
        foreach(target IN LISTS targets)
            get_target_property(type ${target} TYPE)
            if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
                continue()
            endif()
            get_target_property(automoc ${target} AUTOMOC)
            if(automoc)
                set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${wrapper}")
            endif()
        endforeach()
    endwhile()
endfunction()
