# The project's own libraries, one a folder, and what each builds on: the
# viewer's build and the page's (web/CMakeLists.txt) both include this, each
# then linking the system's libraries its folders need. `retroview_root` is
# the project's top folder; `retroview_left_out` lists sources (relative to
# it) the including build replaces with its own; with
# `retroview_libraries_on_demand` a library is built only where linked.

# One static library per folder, of the sources in that folder alone (a
# folder of headers alone is an interface library), so that what a folder
# depends on is written down here and nowhere else.
function(retroview_folder_library name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${retroview_root}/${folder}/*.cpp)
  foreach(left_out ${retroview_left_out})
    list(REMOVE_ITEM sources ${retroview_root}/${left_out})
  endforeach()
  set(on_demand)
  if(retroview_libraries_on_demand)
    set(on_demand EXCLUDE_FROM_ALL)
  endif()
  if(sources)
    add_library(${name} STATIC ${on_demand} ${sources})
    target_include_directories(${name} PUBLIC ${retroview_root})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${retroview_root})
  endif()
endfunction()

# Header-only facts everything shares.
retroview_folder_library(retroview_format format)

# The host's files, signals and message lines: linked by the viewer, by the
# picture library and so by rgbconv. Nothing of the emulated PC.
retroview_folder_library(retroview_io io)
target_link_libraries(retroview_io PUBLIC retroview_format)

# Reading pictures and fitting them to a screen: rgbconv, and the viewer's
# command line. Neither SDL nor the viewer's core.
retroview_folder_library(retroview_picture picture)
target_link_libraries(retroview_picture PUBLIC retroview_io retroview_render_text retroview_text)

# The emulated PC: its hardware, which reaches the operating system only
# through the host port it is given; the hosts (the process's own, one in
# memory) and the window's side of the program; the board that joins them.
retroview_folder_library(retroview_pc_hardware pc/hardware)
target_link_libraries(retroview_pc_hardware PUBLIC retroview_format retroview_render_text)

# The adapter's screen as bytes: the screen PNG, PCX, BSAVE memory, palettes.
retroview_folder_library(retroview_capture capture)
target_link_libraries(retroview_capture PUBLIC retroview_format retroview_io retroview_pc_hardware)

retroview_folder_library(retroview_pc_host pc/host)
target_link_libraries(retroview_pc_host PUBLIC retroview_pc_hardware retroview_io retroview_crt)
retroview_folder_library(retroview_pc pc)
target_link_libraries(retroview_pc PUBLIC retroview_pc_hardware retroview_pc_host)

# The system's own code, which draws through the emulated PC.
retroview_folder_library(retroview_render render)
retroview_folder_library(retroview_render_direct render/direct)
retroview_folder_library(retroview_render_palette render/palette)
target_link_libraries(retroview_render_direct INTERFACE retroview_render)
target_link_libraries(retroview_render_palette PUBLIC retroview_render)
# Text modes: cells drawn in a font, and pictures drawn in cells.
retroview_folder_library(retroview_render_text render/text)
target_link_libraries(retroview_render_text PUBLIC retroview_render_palette)
# A screen as its monitor showed it: pure code on plain data, shared by the
# window, the page's core and the files of -o --crt.
retroview_folder_library(retroview_crt crt)
target_link_libraries(retroview_crt PUBLIC retroview_format retroview_render_palette)
retroview_folder_library(retroview_image image)
target_link_libraries(retroview_image PUBLIC retroview_pc)
retroview_folder_library(retroview_display display)
target_link_libraries(retroview_display PUBLIC retroview_pc)

# The dialogue: what it and every road draw with (the viewer's state, the
# display set-up, the BIOS calls), the roads on that, and its run control
# (prompt, menu) on both.
retroview_folder_library(retroview_control_setup control/setup)
target_link_libraries(retroview_control_setup PUBLIC retroview_display retroview_image retroview_render_direct retroview_render_palette
                      retroview_pc)
retroview_folder_library(retroview_control_roads control/roads)
target_link_libraries(retroview_control_roads PUBLIC retroview_control_setup retroview_image retroview_render_direct
                      retroview_render_palette retroview_render_text retroview_pc)
retroview_folder_library(retroview_control control)
target_link_libraries(retroview_control PUBLIC retroview_control_roads retroview_control_setup retroview_display
                      retroview_image retroview_render_direct retroview_render_palette retroview_pc)

# The text modes' files: the console's fonts.
retroview_folder_library(retroview_text text)
target_link_libraries(retroview_text PUBLIC retroview_render_text retroview_io)

# What every front end shares: a picture opened once and fitted to each
# screen, drawn by the dialogue's roads on a PC of its own, the screens kept
# and drawn ahead, and written as files.
retroview_folder_library(retroview_show show)
target_link_libraries(retroview_show PUBLIC retroview_control retroview_picture retroview_capture retroview_pc retroview_frames
                      retroview_crt retroview_text)

# Frames made of pixels: canvases, bitmap fonts, the contact sheet, the key
# help and the messages laid over a screen.
retroview_folder_library(retroview_frames frames)
target_link_libraries(retroview_frames PUBLIC retroview_pc retroview_io retroview_render)

# The studio, its loop and its surfaces: in a window, and in a terminal that
# draws pictures.
retroview_folder_library(retroview_studio studio)
target_link_libraries(retroview_studio PUBLIC retroview_show retroview_frames retroview_pc)
retroview_folder_library(retroview_studio_terminal studio/terminal)
target_link_libraries(retroview_studio_terminal PUBLIC retroview_studio retroview_capture)

# The command line: its options, the pictures it names, the batch, and which
# front end runs.
retroview_folder_library(retroview_cli cli)
target_link_libraries(retroview_cli PUBLIC retroview_show retroview_studio retroview_studio_terminal)

# The whole system and its emulated PC, linked by the viewer and by the tests.
add_library(retroview_core INTERFACE)
target_link_libraries(retroview_core INTERFACE retroview_control retroview_cli)

