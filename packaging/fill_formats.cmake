# Run at build time: the package's files that name the picture formats,
# filled in from the formats' table by the program FORMATS into OUT.
execute_process(COMMAND ${FORMATS} mime-types OUTPUT_VARIABLE RETROVIEW_MIME_TYPES OUTPUT_STRIP_TRAILING_WHITESPACE
                COMMAND_ERROR_IS_FATAL ANY)
configure_file(${SOURCE}/retroview.desktop.in ${OUT}/retroview.desktop @ONLY)
execute_process(COMMAND ${FORMATS} description OUTPUT_FILE ${OUT}/description.txt COMMAND_ERROR_IS_FATAL ANY)
