# The three database files of the default data folder, built from data/schema + data/demo:
# ${VELTARO_DATA_DIR}/DB/{db101.mdb,db011.MDB,bl_base.mdb}. Each is rebuilt when one of its
# scripts changes, written to a temporary file first and renamed (see mkbases.cpp).
# Only the build tree's data folder is written.
add_executable(veltaro_mkbases ${CMAKE_CURRENT_LIST_DIR}/mkbases.cpp)
target_link_libraries(veltaro_mkbases PRIVATE PkgConfig::SQLITE3)
target_compile_features(veltaro_mkbases PRIVATE cxx_std_20)

set(_vt_schema ${CMAKE_CURRENT_LIST_DIR}/schema)
set(_vt_demo ${CMAKE_CURRENT_LIST_DIR}/demo)
set(_vt_db ${VELTARO_DATA_DIR}/DB)
set(_vt_outputs)
foreach(spec "db101.mdb:costing" "db011.MDB:products" "bl_base.mdb:recipes")
  string(REPLACE ":" ";" spec "${spec}")
  list(GET spec 0 file)
  list(GET spec 1 part)
  set(scripts ${_vt_schema}/${part}.sql ${_vt_demo}/${part}.sql)
  add_custom_command(
    OUTPUT ${_vt_db}/${file}
    COMMAND veltaro_mkbases ${_vt_db}/${file} ${scripts}
    DEPENDS veltaro_mkbases ${scripts}
    COMMENT "Building demo base ${file}"
    VERBATIM)
  list(APPEND _vt_outputs ${_vt_db}/${file})
endforeach()
add_custom_target(veltaro_bases ALL DEPENDS ${_vt_outputs})
