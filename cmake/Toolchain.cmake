# Compiler cache, fast linker, warnings.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

find_program(MOLD_PROGRAM mold)
if(MOLD_PROGRAM AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12.1)
  add_link_options(-fuse-ld=mold)
endif()

add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-subobject-linkage)
add_compile_definitions(QT_NO_CONTEXTLESS_CONNECT QT_NO_KEYWORDS QT_NO_FOREACH
                        QT_NO_CAST_FROM_BYTEARRAY QT_USE_QSTRINGBUILDER)

# Shared movara_* helper: every target gets the same PCH and settings.
function(movara_target_setup target)
  target_precompile_headers(${target} PRIVATE "${PROJECT_SOURCE_DIR}/app/src/pch.h")
endfunction()
