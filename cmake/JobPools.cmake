# Compile and link jobs in pools sized by the machine's memory (Ninja), so
# that `cmake --build` with the default job count (cores + 2) runs no more
# compiles at a time than the memory holds. The heaviest unity batch of the
# library (measured with /usr/bin/time -v, GCC 12) took:
#   -Og or -O1 (scripts/build-env)            2.3 GB   (screens tests 2.1 GB)
#   -O3 (Release)                             2.7 GB
#   -O2 -g (RelWithDebInfo, the default)      3.9 GB
#   -O1 -g1 with the sanitizers               4.7 GB
#   -O0 -g1 with the sanitizers, Clang 16     3.5 GB   (scripts/test-sanitizers)
# Each class is given a little more, as batches grow with the code. Links
# (lld and mold) took under 0.5 GB.
#   MOVARA_COMPILE_JOB_MB   memory one compile job is given (empty: by the flags)
#   MOVARA_LINK_JOB_MB      memory one link job is given
#   MOVARA_BUILD_MEMORY_MB  the memory the jobs share (empty: the machine's,
#                           or the container's limit when that is lower)
set(MOVARA_COMPILE_JOB_MB "" CACHE STRING "MB of memory one compile job is given (empty: by the build type's flags)")
set(MOVARA_LINK_JOB_MB "1536" CACHE STRING "MB of memory one link job is given")
set(MOVARA_BUILD_MEMORY_MB "" CACHE STRING "MB of memory the compile and link jobs share (empty: the machine's)")

# The memory one compile job of this configuration is given.
function(movara_compile_job_mb out)
  # The heaviest configuration decides (one for single-config generators).
  if(CMAKE_CONFIGURATION_TYPES)
    set(types ${CMAKE_CONFIGURATION_TYPES})
  else()
    set(types "${CMAKE_BUILD_TYPE}")
  endif()
  set(most 0)
  foreach(type IN LISTS types)
    string(TOUPPER "${type}" type)
    set(flags " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${type}} ")
    string(REPLACE " " ";" words "${flags}")
    # The last -O and the last -g of the line are the ones the compiler follows.
    set(level "-O0")
    set(debug "-g0")
    foreach(word IN LISTS words)
      if(word MATCHES "^-O")
        set(level "${word}")
      elseif(word MATCHES "^-g[0-3]?$")
        set(debug "${word}")
      endif()
    endforeach()
    if(flags MATCHES " -fsanitize=" AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
      set(mb 4096)
    elseif(flags MATCHES " -fsanitize=")
      set(mb 5120)
    elseif(level MATCHES "^-O(2|3|s|z|fast)$" AND NOT debug STREQUAL "-g0")
      set(mb 4352)
    elseif(level MATCHES "^-O(2|3|s|z|fast)$")
      set(mb 3072)
    else()
      set(mb 2560)
    endif()
    if(mb GREATER most)
      set(most ${mb})
    endif()
  endforeach()
  set(${out} ${most} PARENT_SCOPE)
endfunction()

# The memory the build may use: the machine's, or a container's limit when lower.
function(movara_build_memory_mb out)
  cmake_host_system_information(RESULT mb QUERY TOTAL_PHYSICAL_MEMORY)
  foreach(limit_file /sys/fs/cgroup/memory.max /sys/fs/cgroup/memory/memory.limit_in_bytes)
    if(EXISTS "${limit_file}")
      file(READ "${limit_file}" limit)
      string(STRIP "${limit}" limit)
      # "max" or a figure near 2^63: no limit. 18 digits or fewer fit CMake's arithmetic.
      if(limit MATCHES "^[0-9]+$" AND NOT limit MATCHES "^[0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9][0-9]")
        math(EXPR limit_mb "${limit} / 1048576")
        if(limit_mb LESS mb)
          set(mb ${limit_mb})
        endif()
      endif()
    endif()
  endforeach()
  set(${out} ${mb} PARENT_SCOPE)
endfunction()

if(CMAKE_GENERATOR MATCHES "Ninja")
  if(MOVARA_BUILD_MEMORY_MB)
    set(memory_mb ${MOVARA_BUILD_MEMORY_MB})
  else()
    movara_build_memory_mb(memory_mb)
  endif()
  if(MOVARA_COMPILE_JOB_MB)
    set(compile_mb ${MOVARA_COMPILE_JOB_MB})
  else()
    movara_compile_job_mb(compile_mb)
  endif()
  math(EXPR compile_jobs "${memory_mb} / ${compile_mb}")
  math(EXPR link_jobs "${memory_mb} / ${MOVARA_LINK_JOB_MB}")
  if(compile_jobs LESS 1)
    set(compile_jobs 1)
  endif()
  if(link_jobs LESS 1)
    set(link_jobs 1)
  endif()
  set_property(GLOBAL APPEND PROPERTY JOB_POOLS movara_compile=${compile_jobs} movara_link=${link_jobs})
  # Every target made after this point (a -j below the pool's size still wins).
  set(CMAKE_JOB_POOL_COMPILE movara_compile)
  set(CMAKE_JOB_POOL_LINK movara_link)
  message(STATUS "Job pools: ${compile_jobs} compile jobs of ${compile_mb} MB, ${link_jobs} link jobs, in ${memory_mb} MB")
endif()
