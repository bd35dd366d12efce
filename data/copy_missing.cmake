# Copies each file of SRC into DST unless DST already has a file of that name.
file(MAKE_DIRECTORY ${DST})
file(GLOB files RELATIVE ${SRC} ${SRC}/*)
foreach(f ${files})
  if(NOT EXISTS ${DST}/${f})
    file(COPY ${SRC}/${f} DESTINATION ${DST})
    message(STATUS "Demo base ${f} placed in ${DST}")
  endif()
endforeach()
