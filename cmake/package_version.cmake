# SPDX-License-Identifier: GPL-3.0-or-later
# The version of the package and of `quarvelin --version`.  In a git clone
# it is the release with the number of commits and the commit,
# 0.5+git149.807898f: the count grows with every commit, so Debian orders
# each build after the one before and apt upgrades an installed one.  A
# source tree that is no clone of its own (a tarball, even unpacked inside
# another repository) has the release alone.  CMake configures again when
# HEAD moves, so the version follows every commit and checkout.
#
# Sets QUARVELIN_PACKAGE_VERSION, and in a clone QUARVELIN_COMMIT and
# QUARVELIN_COMMIT_DATE (RFC 2822, for the changelog's entry).

set(QUARVELIN_PACKAGE_VERSION ${PROJECT_VERSION})
set(QUARVELIN_COMMIT "")
set(QUARVELIN_COMMIT_DATE "")

function(quarvelin_git out)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${PROJECT_SOURCE_DIR} ${ARGN}
                  RESULT_VARIABLE failed OUTPUT_VARIABLE answer ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed)
    set(answer "")
  endif()
  set(${out} "${answer}" PARENT_SCOPE)
endfunction()

# The files git changes when HEAD moves: HEAD itself, the branch it names,
# the packed refs, where a branch may live instead, and HEAD's log, which
# every commit, checkout and reset appends to.
function(quarvelin_configure_when_head_moves)
  set(watched HEAD logs/HEAD packed-refs)
  quarvelin_git(branch symbolic-ref -q HEAD)
  if(branch)
    list(APPEND watched ${branch})
  endif()
  foreach(name ${watched})
    quarvelin_git(path rev-parse --path-format=absolute --git-path ${name})
    if(path AND EXISTS ${path})
      set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${path})
    endif()
  endforeach()
endfunction()

find_package(Git QUIET)
if(GIT_FOUND)
  quarvelin_git(top rev-parse --show-toplevel)
  if(top)
    file(REAL_PATH ${top} top)
    file(REAL_PATH ${PROJECT_SOURCE_DIR} source)
  endif()
  if(top AND top STREQUAL source)
    quarvelin_git(count rev-list --count HEAD)
    quarvelin_git(QUARVELIN_COMMIT rev-parse --short HEAD)
    quarvelin_git(QUARVELIN_COMMIT_DATE log -1 --format=%cD)
    if(count AND QUARVELIN_COMMIT AND QUARVELIN_COMMIT_DATE)
      set(QUARVELIN_PACKAGE_VERSION ${PROJECT_VERSION}+git${count}.${QUARVELIN_COMMIT})
    endif()
    quarvelin_configure_when_head_moves()
  endif()
endif()

# For the code: the one header that has the version, in a folder of its
# own that only the sources showing it look in, so that a new commit
# compiles again just those (configure_file leaves an unchanged header be).
set(QUARVELIN_VERSION_INCLUDE_DIR ${CMAKE_BINARY_DIR}/generated/version)
configure_file(${CMAKE_CURRENT_LIST_DIR}/package_version.h.in
               ${QUARVELIN_VERSION_INCLUDE_DIR}/package_version.h @ONLY)
