# cmake -DSOURCE_DIR=... -DTARGET_DIR=... -DFILES="a;b" [-DSHIPPED=list] -P copy_if_absent.cmake
# Copies each file of FILES from SOURCE_DIR to TARGET_DIR unless it is there
# already. A copy there that is byte for byte a version shipped earlier (its
# SHA-256 in the SHIPPED list, lines "HASH  NAME") was never edited: it is
# brought up to date. An edited copy is never touched.
cmake_minimum_required(VERSION 3.16)
set(shipped "")
if(SHIPPED AND EXISTS "${SHIPPED}")
  file(STRINGS "${SHIPPED}" shipped REGEX "^[0-9a-f]+  ")
endif()
foreach(f IN LISTS FILES)
  set(target "${TARGET_DIR}/${f}")
  if(NOT EXISTS "${target}")
    file(COPY "${SOURCE_DIR}/${f}" DESTINATION "${TARGET_DIR}")
    message(STATUS "Copied ${f} to ${TARGET_DIR}")
    continue()
  endif()
  file(SHA256 "${target}" have)
  file(SHA256 "${SOURCE_DIR}/${f}" now)
  if(NOT have STREQUAL now AND "${have}  ${f}" IN_LIST shipped)
    file(COPY "${SOURCE_DIR}/${f}" DESTINATION "${TARGET_DIR}")
    message(STATUS "Updated the unedited ${f} in ${TARGET_DIR}")
  endif()
endforeach()
