# Debian's files of the orbisdisk package. CPack runs this script (CPACK_PRE_BUILD_SCRIPTS) on the
# staged tree of `make package`, after the install rules and before the .deb is built; `make
# install` never sees it. It
#   - compresses the manual pages with gzip -9n (no name, no time stamp: the same bytes each time),
#   - drops the .comment and .note sections from the stripped programs, as Debian's strip does,
#   - adds /usr/share/doc/orbisdisk/copyright and changelog.Debian.gz from packaging/,
# and stops the package where the changelog's newest entry is not of the package's version.
# It reads CPACK_ORBIS_PACKAGING_DIR (this folder) and CPACK_ORBIS_STRIP from CPackConfig.cmake.

set(usr "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${usr}/share/doc/${CPACK_PACKAGE_NAME}")
set(version "${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE}")

file(STRINGS "${CPACK_ORBIS_PACKAGING_DIR}/changelog" newest LIMIT_COUNT 1)
if(NOT newest MATCHES "^${CPACK_PACKAGE_NAME} \\(([^)]+)\\) ")
  message(FATAL_ERROR "packaging/changelog: its first line names no version: ${newest}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL version)
  message(FATAL_ERROR "packaging/changelog: its newest entry is version ${CMAKE_MATCH_1}, "
    "the package is ${version}: add an entry for ${version}")
endif()

file(GLOB manual_pages "${usr}/share/man/man*/*.[1-9]")
foreach(page IN LISTS manual_pages)
  execute_process(COMMAND gzip -9nf "${page}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

file(GLOB programs "${usr}/bin/*")
foreach(program IN LISTS programs)
  execute_process(COMMAND "${CPACK_ORBIS_STRIP}" --remove-section=.comment --remove-section=.note
    "${program}" COMMAND_ERROR_IS_FATAL ANY)
endforeach()

file(MAKE_DIRECTORY "${doc}")
file(CHMOD "${doc}" DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
file(COPY_FILE "${CPACK_ORBIS_PACKAGING_DIR}/copyright" "${doc}/copyright")
execute_process(COMMAND gzip -9nc "${CPACK_ORBIS_PACKAGING_DIR}/changelog"
  OUTPUT_FILE "${doc}/changelog.Debian.gz" COMMAND_ERROR_IS_FATAL ANY)
file(CHMOD "${doc}/copyright" "${doc}/changelog.Debian.gz" PERMISSIONS
  OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
