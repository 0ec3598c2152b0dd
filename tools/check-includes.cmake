# The include check of one folder of src, run by the build before the folder's library is made:
#   cmake -DSOURCE_DIR=... -DFOLDER=image -DALLOWED="image;dos" -DSTAMP=... -P check-includes.cmake
# Every quoted include of a file of src/FOLDER (sources, headers and a program's main alike) must
# name a header of FOLDER itself or of a folder in ALLOWED, the layers its library links with; an
# include of any other folder (one above, or beside and not named) fails the build, whether the
# header holds code that links or only inline functions and templates.
file(GLOB files ${SOURCE_DIR}/src/${FOLDER}/*.h ${SOURCE_DIR}/src/${FOLDER}/*.cpp)
set(wrong "")
foreach(file ${files})
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*$" "\\1" header "${line}")
    string(REGEX MATCH "^[^/]+/" top "${header}")
    string(REGEX REPLACE "/$" "" top "${top}")
    list(FIND ALLOWED "${top}" at)
    if(top STREQUAL "" OR at EQUAL -1)
      file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
      string(APPEND wrong "  ${shown}: #include \"${header}\"\n")
    endif()
  endforeach()
endforeach()
if(NOT wrong STREQUAL "")
  string(REPLACE ";" ", " layers "${ALLOWED}")
  message(FATAL_ERROR "src/${FOLDER} may include only the headers of ${layers}:\n${wrong}")
endif()
file(WRITE ${STAMP} "")
