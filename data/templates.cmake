# The workbook templates: each folder of data/templates holds the XML parts of one template,
# packed at build time into the templates folder of the default data folder.
set(VELTARO_TEMPLATES_DIR "${VELTARO_DATA_DIR}/Шаблоны")
set(_vt_template_outputs)
foreach(name calc menucalc)
  set(_src ${CMAKE_CURRENT_LIST_DIR}/templates/${name})
  file(GLOB_RECURSE _parts CONFIGURE_DEPENDS ${_src}/*)
  set(_out ${VELTARO_TEMPLATES_DIR}/${name}.xltx)
  add_custom_command(
    OUTPUT ${_out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VELTARO_TEMPLATES_DIR}
    COMMAND veltaro_xlsxpack ${_src} ${_out}
    DEPENDS veltaro_xlsxpack ${_parts}
    COMMENT "Packing template ${name}.xltx"
    VERBATIM)
  list(APPEND _vt_template_outputs ${_out})
endforeach()
add_custom_target(veltaro_templates ALL DEPENDS ${_vt_template_outputs})
