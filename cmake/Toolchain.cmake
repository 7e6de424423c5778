# Compiler cache, fast linker, warnings.
# The compiler cache is the launcher unless one is chosen when configuring:
# CMAKE_CXX_COMPILER_LAUNCHER given with -D or in the environment wins, and
# an empty one runs the compiler directly (timing a clean build).
if(NOT DEFINED CMAKE_CXX_COMPILER_LAUNCHER AND NOT DEFINED ENV{CMAKE_CXX_COMPILER_LAUNCHER})
  find_program(CCACHE_PROGRAM ccache)
  if(CCACHE_PROGRAM)
    set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
  endif()
elseif(NOT DEFINED CMAKE_CXX_COMPILER_LAUNCHER)
  set(CMAKE_CXX_COMPILER_LAUNCHER "$ENV{CMAKE_CXX_COMPILER_LAUNCHER}")
endif()

find_program(MOLD_PROGRAM mold)
if(MOLD_PROGRAM AND ((CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12.1)
                     OR CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
  add_link_options(-fuse-ld=mold)
endif()
# A binary records as needed only the libraries it calls (Debian's GCC links
# so by default, Clang does not): whichever compiler built it, the program
# maps no library at start that only its modules use (Qt WebSockets,
# QtKeychain, rlottie), and the package depends on what the code calls.
add_link_options(LINKER:--as-needed)

# -Winvalid-pch: a precompiled header the compiler cannot use (made with
# other definitions or flags) is said, not silently parsed again in full.
# (The sanitizer build compiles with Clang, scripts/test-sanitizers: it
# refuses an unusable precompiled header, and has no subobject-linkage
# warning.)
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options(-Wno-subobject-linkage -Winvalid-pch)
endif()
# __FILE__ (in every test assertion) names files relative to the checkout, so
# that the compiler cache serves a clone in another folder (the cache does not
# hash the folder given here).
add_compile_options("-fmacro-prefix-map=${PROJECT_SOURCE_DIR}/=")
add_compile_definitions(QT_NO_CONTEXTLESS_CONNECT QT_NO_KEYWORDS QT_NO_FOREACH
                        QT_NO_CAST_FROM_BYTEARRAY QT_USE_QSTRINGBUILDER)

# Shared movara_* helper: every target gets a precompiled header (HEADER,
# by default app/src/pch.h) and the same settings. Each header is compiled
# once, by the first target set up with it without OWN_PCH, and every later
# target with the same header reuses that build, so a clean build does not
# compile the same header twenty times: one for the library, its modules,
# the program and the benchmarks, one for the tests. The compiler uses a
# precompiled header only where every macro defined when it was made is
# defined the same way (-Winvalid-pch says when it is not), so the library's
# build settings are a generated header (app/build_settings.h.in), not
# definitions; a target whose own definitions the header reads would pass
# OWN_PCH and compile its own.
function(movara_target_setup target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "OWN_PCH" "HEADER" "")
  movara_moc_setup(${target})
  if(NOT arg_HEADER)
    set(arg_HEADER "${PROJECT_SOURCE_DIR}/app/src/pch.h")
  endif()
  string(MAKE_C_IDENTIFIER "${arg_HEADER}" slot)
  get_property(owner GLOBAL PROPERTY MOVARA_PCH_OWNER_${slot})
  if(owner AND NOT arg_OWN_PCH)
    target_precompile_headers(${target} REUSE_FROM ${owner})
    # The moc file of a test or of the host is empty or small: loading the
    # header (200 MB, about 5 s) would cost more than it saves there.
    get_target_property(bin_dir ${target} BINARY_DIR)
    set_source_files_properties("${bin_dir}/${target}_autogen/mocs_compilation.cpp" TARGET_DIRECTORY ${target}
                                PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  else()
    target_precompile_headers(${target} PRIVATE "${arg_HEADER}")
    if(NOT arg_OWN_PCH)
      set_property(GLOBAL PROPERTY MOVARA_PCH_OWNER_${slot} ${target})
    endif()
  endif()
endfunction()

# moc with the program's own include folders only (see cmake/moc.sh.in): one
# wrapper per build tree, used by every target set up above.
function(movara_moc_setup target)
  set(wrapper "${CMAKE_BINARY_DIR}/movara-moc.sh")
  get_property(done GLOBAL PROPERTY MOVARA_MOC_WRAPPER)
  if(NOT done)
    get_target_property(MOVARA_MOC_REAL Qt6::moc IMPORTED_LOCATION)
    set(MOVARA_MOC_SOURCE_DIR "${PROJECT_SOURCE_DIR}")
    set(MOVARA_MOC_BINARY_DIR "${CMAKE_BINARY_DIR}")
    configure_file("${PROJECT_SOURCE_DIR}/cmake/moc.sh.in" "${wrapper}" @ONLY
                   FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
    set_property(GLOBAL PROPERTY MOVARA_MOC_WRAPPER ON)
  endif()
  set_target_properties(${target} PROPERTIES AUTOMOC_EXECUTABLE "${wrapper}")
endfunction()
