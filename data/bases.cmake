# The three database files of the demo data folder, built from data/schema + data/demo.
# The pristine files are made in ${VELTARO_DEMO_BASES_DIR} (rebuilt when a script changes,
# written to a temporary file first and renamed, see mkbases.cpp); they are copied into
# ${VELTARO_DATA_DIR}/DB only where a file is missing, so a rebuild never replaces a base the
# program has already written costings, menus or prices into.
add_executable(veltaro_mkbases ${CMAKE_CURRENT_LIST_DIR}/mkbases.cpp)
target_link_libraries(veltaro_mkbases PRIVATE PkgConfig::SQLITE3)
target_compile_features(veltaro_mkbases PRIVATE cxx_std_20)

set(_vt_schema ${CMAKE_CURRENT_LIST_DIR}/schema)
set(_vt_demo ${CMAKE_CURRENT_LIST_DIR}/demo)
set(_vt_outputs)
foreach(spec "db101.mdb:costing" "db011.MDB:products" "bl_base.mdb:recipes")
  string(REPLACE ":" ";" spec "${spec}")
  list(GET spec 0 file)
  list(GET spec 1 part)
  set(scripts ${_vt_schema}/${part}.sql ${_vt_demo}/${part}.sql)
  add_custom_command(
    OUTPUT ${VELTARO_DEMO_BASES_DIR}/${file}
    COMMAND veltaro_mkbases ${VELTARO_DEMO_BASES_DIR}/${file} ${scripts}
    DEPENDS veltaro_mkbases ${scripts}
    COMMENT "Building demo base ${file}"
    VERBATIM)
  list(APPEND _vt_outputs ${VELTARO_DEMO_BASES_DIR}/${file})
endforeach()
add_custom_target(veltaro_bases ALL
  COMMAND ${CMAKE_COMMAND} -DSRC=${VELTARO_DEMO_BASES_DIR} -DDST=${VELTARO_DATA_DIR}/DB
          -P ${CMAKE_CURRENT_LIST_DIR}/copy_missing.cmake
  DEPENDS ${_vt_outputs}
  VERBATIM)
