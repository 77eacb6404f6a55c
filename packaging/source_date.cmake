# SPDX-License-Identifier: GPL-3.0-or-later
# Read by CPack before it packs (CPACK_PROJECT_CONFIG_FILE). Every time in the
# package, its files' and its archives', is SOURCE_DATE_EPOCH, which CPack and
# dpkg-deb both follow. Unless the packager set it, it is the time of the last
# commit, or in a tree that is no checkout of its own (an unpacked source
# package) that of the changelog's latest entry, as Debian's builds take it:
# two packages of one commit are the same bytes, whenever they are made.
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  return()
endif()
set(epoch "")
execute_process(COMMAND git rev-parse --show-prefix
                WORKING_DIRECTORY "${CPACK_RUVOMP3_SOURCE_DIR}"
                RESULT_VARIABLE not_a_checkout OUTPUT_VARIABLE inside OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
# A tree inside someone else's checkout is not ours to date by it.
if(NOT not_a_checkout AND inside STREQUAL "")
  execute_process(COMMAND git log -1 --format=%ct
                  WORKING_DIRECTORY "${CPACK_RUVOMP3_SOURCE_DIR}"
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(NOT epoch MATCHES "^[0-9]+$")
  execute_process(COMMAND dpkg-parsechangelog -l "${CPACK_RUVOMP3_SOURCE_DIR}/debian/changelog" -S Timestamp
                  OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
endif()
if(epoch MATCHES "^[0-9]+$")
  set(ENV{SOURCE_DATE_EPOCH} "${epoch}")
else()
  message(WARNING "Neither a commit nor the changelog dates the package: its times are the clock's")
endif()
