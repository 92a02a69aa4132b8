# The browser page in the viewer's own build, where it is asked for with
# -DRETROVIEW_WEB=ON (the test command and the package build ask; someone
# who wants the viewer need not wait for it): web/ is a project of its own,
# compiled to WebAssembly by Debian's emscripten, configured and built here
# as an external project so that `cmake --build build` makes it too. Its
# files land in build/web/page/ and are installed under share/retroview/web/.
option(RETROVIEW_WEB "Build the browser page (needs emscripten: scripts/install-deps.sh --web)" OFF)
# Debian's emscripten runs its JavaScript optimiser with node, which finds
# Debian's acorn only here.
set(RETROVIEW_EMSCRIPTEN_NODE_PATH /usr/share/nodejs CACHE PATH "Where emscripten's node finds its modules")

find_program(RETROVIEW_NODE NAMES node nodejs)
# The page's server against hostile requests: node alone, no page needed.
if(RETROVIEW_TESTS AND RETROVIEW_NODE AND NOT RETROVIEW_FUZZ)
  add_test(NAME web.serve COMMAND ${RETROVIEW_NODE} ${CMAKE_SOURCE_DIR}/web/test/serve_test.mjs)
  set_tests_properties(web.serve PROPERTIES LABELS web TIMEOUT 120)
endif()

if(RETROVIEW_WEB AND NOT RETROVIEW_SANITIZE AND NOT RETROVIEW_FUZZ)
  find_program(RETROVIEW_EMCMAKE emcmake)
  if(NOT RETROVIEW_EMCMAKE OR NOT RETROVIEW_NODE)
    message(FATAL_ERROR "RETROVIEW_WEB asks for the browser page, and emscripten or node is missing "
                        "(scripts/install-deps.sh --web installs them)")
  else()
    include(ExternalProject)
    set(web_env ${CMAKE_COMMAND} -E env NODE_PATH=${RETROVIEW_EMSCRIPTEN_NODE_PATH})
    # Under make the page's build takes its share of the build's own jobs
    # ($(MAKE) joins the jobserver); a job count of its own would make make
    # warn on every build and run more jobs than asked for.
    if(CMAKE_GENERATOR MATCHES "Makefiles")
      set(web_build $(MAKE))
    else()
      set(web_build ${CMAKE_COMMAND} --build <BINARY_DIR>)
    endif()
    ExternalProject_Add(retroview_web
      SOURCE_DIR ${CMAKE_SOURCE_DIR}/web
      BINARY_DIR ${CMAKE_BINARY_DIR}/web
      CONFIGURE_COMMAND ${web_env} ${RETROVIEW_EMCMAKE} ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR>
                        -DCMAKE_BUILD_TYPE=Release -DRETROVIEW_WERROR=${RETROVIEW_WERROR}
      BUILD_COMMAND ${web_env} ${web_build}
      INSTALL_COMMAND ""
      BUILD_ALWAYS ON
      USES_TERMINAL_BUILD OFF)
    include(GNUInstallDirs)
    install(DIRECTORY ${CMAKE_BINARY_DIR}/web/page/ DESTINATION ${CMAKE_INSTALL_DATADIR}/retroview/web)
    if(RETROVIEW_TESTS)
      # The page's core built natively, to draw the sheet the page must show.
      add_executable(web_native_sheet ${CMAKE_SOURCE_DIR}/web/test/native_sheet.cpp)
      target_link_libraries(web_native_sheet PRIVATE retroview_web_core_native)
      add_test(NAME web.page
               COMMAND ${RETROVIEW_NODE} ${CMAKE_SOURCE_DIR}/web/test/page_test.mjs --viewer $<TARGET_FILE:retroview>
                       --page ${CMAKE_BINARY_DIR}/web/page --out ${CMAKE_BINARY_DIR}/test-output/web
                       --native-sheet $<TARGET_FILE:web_native_sheet>)
      set_tests_properties(web.page PROPERTIES LABELS browser TIMEOUT 300)
    endif()
  endif()
endif()
