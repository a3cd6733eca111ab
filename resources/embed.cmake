# Compiles the resource texts into the programs.
# vt_res_<program> (object library): resources/common/*.txt followed by resources/<program>/*.txt,
# registered with the kit at start-up. vt_res_common holds the common texts alone (tests).
# vt_resources(<target> <program>) links a program's resources into a target.

set(VT_RES_DIR ${CMAKE_CURRENT_SOURCE_DIR})
set(VT_RES_GEN ${CMAKE_CURRENT_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${VT_RES_GEN})


function(vt_res_library program)
  file(GLOB common_txt CONFIGURE_DEPENDS ${VT_RES_DIR}/common/*.txt)
  list(SORT common_txt)
  set(files ${common_txt})
  if(NOT program STREQUAL "common")
    file(GLOB own_txt CONFIGURE_DEPENDS ${VT_RES_DIR}/${program}/*.txt)
    list(SORT own_txt)
    list(APPEND files ${own_txt})
  endif()
  set(out ${VT_RES_GEN}/res_${program}.cpp)
  string(REPLACE ";" "|" files_arg "${files}")
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=${program} "-DFILES=${files_arg}" -DOUT=${out}
            -P ${VT_RES_DIR}/embed_gen.cmake
    DEPENDS ${files} ${VT_RES_DIR}/embed_gen.cmake
    COMMENT "Compiling the resources of ${program}"
    VERBATIM)
  add_library(vt_res_${program} OBJECT ${out})
  target_link_libraries(vt_res_${program} PUBLIC kit_api)
endfunction()

foreach(p common tilk mirrane delvor)
  vt_res_library(${p})
endforeach()

function(vt_resources target program)
  target_link_libraries(${target} PRIVATE vt_res_${program})
endfunction()
