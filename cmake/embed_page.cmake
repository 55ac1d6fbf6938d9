# Turns the viewer's page template into a C++ source file holding it as one
# string, rewritten only when the template changed so that nothing recompiles
# needlessly.
function(bx_embed_page template output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${template})
  file(READ ${template} page)
  string(FIND "${page}" ")BXPAGE\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${template} holds the raw-string end marker )BXPAGE\"")
  endif()
  set(text "// Generated from src/driver/view_page.html at configure time; edit that file.\n")
  string(APPEND text "#include \"driver/view_page.h\"\n\n")
  string(APPEND text "const char driver::VIEW_PAGE_TEMPLATE[] = R\"BXPAGE(${page})BXPAGE\";\n")
  file(WRITE ${output}.new "${text}")
  configure_file(${output}.new ${output} COPYONLY)
endfunction()
