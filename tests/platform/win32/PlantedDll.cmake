# A gdiplus.dll planted beside the skin tool, with wine told to prefer a DLL of its own over its
# builtin one (as a DLL from Windows would be): the control, which imports GDI+ at start, must
# load it, and the tool must not, and still decode with the system's GDI+.
#   cmake -DEMULATOR=wine-run -DDLL=gdiplus.dll -DCONTROL=imports.exe -DTOOL=skinclock-skin.exe
#         -DSKIN=folder -DOUT=folder -P PlantedDll.cmake
file(REMOVE_RECURSE ${OUT})
file(MAKE_DIRECTORY ${OUT})
file(COPY ${DLL} ${CONTROL} ${TOOL} ${SKIN} DESTINATION ${OUT})
get_filename_component(control ${CONTROL} NAME)
get_filename_component(tool ${TOOL} NAME)
get_filename_component(skin ${SKIN} NAME)
set(ENV{WINEDLLOVERRIDES} "gdiplus=n,b;mscoree,mshtml=")
set(mark ${OUT}/planted-gdiplus-loaded)

execute_process(COMMAND ${EMULATOR} ${OUT}/${control} WORKING_DIRECTORY ${OUT}
  RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET TIMEOUT 60)
if(NOT status EQUAL 86 OR NOT EXISTS ${mark})
  message("wine did not load the planted DLL where it is imported at start (status ${status}): "
          "it cannot show this here")
  return()
endif()
file(REMOVE ${mark})

execute_process(COMMAND ${EMULATOR} ${OUT}/${tool} check ${skin} WORKING_DIRECTORY ${OUT}
  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
message("${out}${err}")
if(EXISTS ${mark} OR status EQUAL 86)
  message(FATAL_ERROR "${tool} loaded the gdiplus.dll beside it")
endif()
if(NOT status EQUAL 0 OR NOT out MATCHES "${skin}: ok: dial 240 x 240")
  message(FATAL_ERROR "${tool} did not read the skin with the system's GDI+ (status ${status})")
endif()
