# Every header compiles on its own: one generated translation unit per header that includes only
# it, so a header that does not include what it uses fails the build whatever the unity batches
# put before it. The units are only parsed and checked (-fsyntax-only through cmake/syntax_only.sh):
# no code, sanitizer instrumentation or debug information is made for them.
#
# velloran_header_check(<name> <like> <header>...)
#   Adds the object library <name> with one unit per header, compiled with the flags, include
#   paths, definitions and precompiled header of the target <like>. The precompiled header holds
#   only standard, Qt and JSON library headers, so a header that leans on another of ours is
#   caught; the app's own build shares that precompiled header.

set(velloran_syntax_only "${CMAKE_CURRENT_LIST_DIR}/syntax_only.sh")

function(velloran_header_check name like)
    set(units "")
    foreach(header IN LISTS ARGN)
        file(RELATIVE_PATH relative "${PROJECT_SOURCE_DIR}/src" "${header}")
        if(relative MATCHES "^\\.\\./")
            file(RELATIVE_PATH relative "${CMAKE_CURRENT_SOURCE_DIR}" "${header}")
        endif()
        string(MAKE_C_IDENTIFIER "${relative}" stem)
        set(unit "${CMAKE_CURRENT_BINARY_DIR}/${name}/${stem}.cpp")
        set(text "#include \"${header}\"\n")
        # Written only when it changes, so that a new configure does not rebuild every unit.
        if(EXISTS "${unit}")
            file(READ "${unit}" old)
        else()
            set(old "")
        endif()
        if(NOT old STREQUAL text)
            file(WRITE "${unit}" "${text}")
        endif()
        list(APPEND units "${unit}")
    endforeach()
    add_library(${name} OBJECT ${units})
    set(launcher "${velloran_syntax_only}" ${CMAKE_CXX_COMPILER_LAUNCHER})
    set_target_properties(${name} PROPERTIES UNITY_BUILD OFF AUTOMOC OFF CXX_COMPILER_LAUNCHER "${launcher}")
    # The target's own settings and what its users get, so that its precompiled header serves.
    target_link_libraries(${name} PRIVATE ${like})
    target_include_directories(${name} PRIVATE $<TARGET_PROPERTY:${like},INCLUDE_DIRECTORIES>)
    target_compile_definitions(${name} PRIVATE $<TARGET_PROPERTY:${like},COMPILE_DEFINITIONS>)
    get_target_property(owner ${like} PRECOMPILE_HEADERS_REUSE_FROM)
    if(NOT owner)
        get_target_property(own ${like} PRECOMPILE_HEADERS)
        if(own)
            set(owner ${like})
        endif()
    endif()
    if(owner)
        target_precompile_headers(${name} REUSE_FROM ${owner})
    endif()
endfunction()
