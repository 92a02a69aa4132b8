# Run by `cmake --install`: the changelog compressed as Debian asks, with
# gzip -9n so that the file does not change with the time it is made.
#
# Set before: RETROVIEW_CHANGELOG, RETROVIEW_DOC_WORK (a folder in the build
# tree), RETROVIEW_DOCDIR (relative to the prefix).

file(MAKE_DIRECTORY "${RETROVIEW_DOC_WORK}")
execute_process(COMMAND gzip -9nc "${RETROVIEW_CHANGELOG}" OUTPUT_FILE "${RETROVIEW_DOC_WORK}/changelog.gz"
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "gzip could not compress ${RETROVIEW_CHANGELOG}")
endif()
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${RETROVIEW_DOCDIR}" TYPE FILE FILES "${RETROVIEW_DOC_WORK}/changelog.gz")
