# SPDX-License-Identifier: GPL-3.0-or-later
# Flags every build of the player gets, whoever makes it (scripts/, a plain
# cmake, CPack's package, debian/rules): Debian's usual hardening, and no
# trace of the folders it was built in, so that two builds of one commit give
# the same bytes.
#
# What is given from outside wins: CMAKE_CXX_FLAGS and the linker flags, which
# a distribution's build fills from dpkg-buildflags. A matter those flags
# settle, either way, gets nothing from here, so that no command line carries
# two answers to one question.

string(TOUPPER "${CMAKE_BUILD_TYPE}" build_type)
set(given_compile " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${build_type}} ")
set(given_link " ${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_MODULE_LINKER_FLAGS} ${CMAKE_SHARED_LINKER_FLAGS} ")

# The fortified calls of the C library check sizes that the optimiser works
# out, so they need optimisation: a build whose flags name none (Debug's are
# "-g" alone) is optimised for debugging, and one told -O0 goes without them,
# knowingly, rather than have glibc warn on every file. At -Og, GCC 12 finds
# values "maybe uninitialized" inside the standard library's std::stop_source,
# which it cannot see through at that level; that warning needs optimisation,
# so an unoptimised debug build never gave it, and the optimised builds keep it.
if(given_compile MATCHES ".* -O([^ ]*) ")
  set(optimisation "${CMAKE_MATCH_1}")
else()
  add_compile_options(-Og -Wno-maybe-uninitialized)
  set(optimisation g)
endif()
if(NOT given_compile MATCHES "_FORTIFY_SOURCE")
  if(optimisation STREQUAL "0")
    message(STATUS "Built with -O0: the C library's calls are not fortified")
  else()
    add_compile_definitions(_FORTIFY_SOURCE=2)
  endif()
endif()

if(NOT given_compile MATCHES " -f(no-)?stack-protector")
  add_compile_options(-fstack-protector-strong)
endif()

if(NOT given_compile MATCHES "format-security")
  add_compile_options(-Wformat -Werror=format-security)
endif()

# Qt's own interface asks for -fPIC, which a position-independent program
# takes as well as -fPIE.
if(NOT given_compile MATCHES " -f(no-)?(pie|PIE|pic|PIC) " AND NOT given_link MATCHES " -(no-|static-)?pie ")
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
endif()

# Full RELRO: the relocated tables are read-only once every symbol is bound,
# which happens at start.
if(NOT given_link MATCHES "-z,(no)?relro")
  add_link_options(LINKER:-z,relro)
endif()
if(NOT given_link MATCHES "-z,(now|lazy)")
  add_link_options(LINKER:-z,now)
endif()

# Source and build folders by fixed names in the debugging information,
# __FILE__ and assertions: "." and "build", wherever the two lie. A folder
# inside the other is named by the later map, which the compiler tries first.
if(NOT given_compile MATCHES "-f(file|debug|macro)-prefix-map")
  add_compile_options("-ffile-prefix-map=${CMAKE_SOURCE_DIR}=." "-ffile-prefix-map=${CMAKE_BINARY_DIR}=build")
endif()
