# cmake -DSOURCE_DIR=... -DTARGET_DIR=... -DFILES="a;b" -P copy_if_absent.cmake
# Copies each file of FILES from SOURCE_DIR to TARGET_DIR unless it is there already.
foreach(f IN LISTS FILES)
  if(NOT EXISTS "${TARGET_DIR}/${f}")
    file(COPY "${SOURCE_DIR}/${f}" DESTINATION "${TARGET_DIR}")
    message(STATUS "Copied ${f} to ${TARGET_DIR}")
  endif()
endforeach()
