# Run by `cmake --install` (and so by cpack): the manual pages are filled in
# (and compressed) for the prefix they are installed under, which is known only now, since
# `--prefix` may differ from the one the build was configured with. Each
# prefix gets its own folder, so that two installs at once (a package and a
# staged tree) never take each other's pages.
#
# Set before: RETROVIEW_MAN_SOURCES (the .1.in files), RETROVIEW_MAN_WORK (a
# folder in the build tree), RETROVIEW_VERSION, RETROVIEW_DATADIR,
# RETROVIEW_MANDIR (both relative to the prefix).

set(RETROVIEW_SAMPLES "${CMAKE_INSTALL_PREFIX}/${RETROVIEW_DATADIR}/retroview/samples")
string(MD5 prefix_key "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(page_dir "${RETROVIEW_MAN_WORK}/${prefix_key}")
set(pages)
foreach(source IN LISTS RETROVIEW_MAN_SOURCES)
  get_filename_component(page "${source}" NAME_WLE)
  configure_file("${source}" "${page_dir}/${page}" @ONLY)
  # Compressed as Debian asks, without a name or time in the gzip header.
  execute_process(COMMAND gzip -9nc "${page_dir}/${page}" OUTPUT_FILE "${page_dir}/${page}.gz"
                  RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${page}")
  endif()
  list(APPEND pages "${page_dir}/${page}.gz")
endforeach()
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${RETROVIEW_MANDIR}/man1" TYPE FILE FILES ${pages})
