# Without its 32-bit support, a compiler passes CMake's own checks and fails only in the build, at a
# header or a library that it lacks. So the configuration stops at once, naming what to install.
include(CheckSourceCompiles)

function(qvr_require_32_bit language package source)
  set(CMAKE_REQUIRED_FLAGS -m32)
  set(CMAKE_REQUIRED_LINK_OPTIONS -m32)
  set(CMAKE_REQUIRED_QUIET ON)
  check_source_compiles(${language} "${source}" QVR_${language}_BUILDS_32_BIT ${ARGN})
  if(NOT QVR_${language}_BUILDS_32_BIT)
    # So that the next configuration looks again.
    unset(QVR_${language}_BUILDS_32_BIT CACHE)
    string(REPLACE CXX C++ name ${language})
    message(FATAL_ERROR "The ${name} compiler cannot build 32-bit x86 programs. Install "
      "${package}; on Debian, scripts/demo and scripts/test install it.")
  endif()
endfunction()
