# Cross-compiles for 64-bit Windows with Debian's MinGW-w64 compilers; the preset windows uses
# it, with SAKUBUN_WINDOWS_DEPS from the environment:
#
#   SAKUBUN_WINDOWS_DEPS=<prefix printed by scripts/build-deps.sh windows> cmake --preset windows
#
# (or -C <prefix>/sakubun-windows-deps.cmake, which sets SAKUBUN_WINDOWS_DEPS).
#
# The posix thread model is the one whose libstdc++ has std::thread and
# std::mutex (ICU's common library needs them); -static links libstdc++,
# libgcc and winpthread into the executable, so it needs no DLL but the ones
# Windows itself ships.
#
# Libraries, headers, CMake packages and pkg-config modules are looked up only
# in the MinGW-w64 sysroot and in SAKUBUN_WINDOWS_DEPS, never on the build
# machine, whose Linux libraries would link into nothing that runs.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(_sakubun_target x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${_sakubun_target}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_sakubun_target}-g++-posix)
set(CMAKE_RC_COMPILER ${_sakubun_target}-windres)

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# The toolchain file is read again for every try_compile project; these
# variables have to reach it there too.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SAKUBUN_WINDOWS_DEPS)
if(NOT DEFINED SAKUBUN_WINDOWS_DEPS AND DEFINED ENV{SAKUBUN_WINDOWS_DEPS})
  set(SAKUBUN_WINDOWS_DEPS "$ENV{SAKUBUN_WINDOWS_DEPS}")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${_sakubun_target})
if(SAKUBUN_WINDOWS_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH "${SAKUBUN_WINDOWS_DEPS}")
  list(APPEND CMAKE_PREFIX_PATH "${SAKUBUN_WINDOWS_DEPS}")
  set(ENV{PKG_CONFIG_LIBDIR} "${SAKUBUN_WINDOWS_DEPS}/lib/pkgconfig")
  # Where FindICU is to find the static libraries, whose names it does not know.
  if(EXISTS "${SAKUBUN_WINDOWS_DEPS}/sakubun-windows-deps.cmake")
    include("${SAKUBUN_WINDOWS_DEPS}/sakubun-windows-deps.cmake")
  endif()
  # A build directory moved to another prefix (a new cache key) forgets what
  # pkg-config found in the old one; FindPkgConfig would otherwise keep it.
  if(DEFINED CACHE{_SAKUBUN_WINDOWS_DEPS_USED}
     AND NOT "$CACHE{_SAKUBUN_WINDOWS_DEPS_USED}" STREQUAL "${SAKUBUN_WINDOWS_DEPS}")
    get_cmake_property(_sakubun_cache_variables CACHE_VARIABLES)
    foreach(_sakubun_variable IN LISTS _sakubun_cache_variables)
      if(_sakubun_variable MATCHES "^(pkgcfg_lib_|__pkg_config_checked_)")
        unset(${_sakubun_variable} CACHE)
      endif()
    endforeach()
  endif()
  set(_SAKUBUN_WINDOWS_DEPS_USED "${SAKUBUN_WINDOWS_DEPS}" CACHE INTERNAL
      "The prefix this build directory was last configured with")
else()
  # No prefix given: no pkg-config module at all rather than the host's.
  set(ENV{PKG_CONFIG_LIBDIR} "/usr/${_sakubun_target}/lib/pkgconfig")
endif()
set(ENV{PKG_CONFIG_PATH} "")
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

# Programs (pkg-config, code generators) run on the build machine; everything
# that is linked or included comes from the roots above.
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
