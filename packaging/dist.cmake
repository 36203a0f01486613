# cmake -DBIN_DIR=... -DSOURCE_DIR=... -DOUT_DIR=... -DNAME=... -DSTRIP=... -DFILES="a;b" -P dist.cmake
# Lays out the portable program folder NAME/ (stripped programs, the shipped
# files from the sources, data/ of the program folder, the README) and packs
# it as OUT_DIR/NAME.tar.gz.
set(stage ${OUT_DIR}/dist)
file(REMOVE_RECURSE ${stage})
file(MAKE_DIRECTORY ${stage}/${NAME})
foreach(program arvel arvel-tool arvel-tool-print)
  file(COPY ${BIN_DIR}/${program} DESTINATION ${stage}/${NAME})
  if(STRIP)
    execute_process(COMMAND ${STRIP} ${stage}/${NAME}/${program} COMMAND_ERROR_IS_FATAL ANY)
  endif()
endforeach()
foreach(f IN LISTS FILES)
  file(COPY ${SOURCE_DIR}/resources/${f} DESTINATION ${stage}/${NAME})
endforeach()
file(COPY ${BIN_DIR}/data DESTINATION ${stage}/${NAME})
file(COPY ${SOURCE_DIR}/README.md DESTINATION ${stage}/${NAME})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar czf ${OUT_DIR}/${NAME}.tar.gz ${NAME}
                WORKING_DIRECTORY ${stage} COMMAND_ERROR_IS_FATAL ANY)
message(STATUS "Made ${OUT_DIR}/${NAME}.tar.gz")
