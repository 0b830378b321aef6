# A DLL that is not one of the system's known DLLs, imported the ordinary way, is looked for
# beside the program before the system folder, so that one planted in a downloads folder would
# run. skinclock_delay_load(TARGET DLL) links TARGET to DLL through a delay-load import library
# instead: nothing of it loads before the program first calls into it, by when the program has
# said that DLLs come from the system folder alone (platform::ImagingSession).
function(skinclock_delay_load target dll)
  get_filename_component(stem ${dll} NAME_WE)
  if(MSVC)
    target_link_libraries(${target} PUBLIC ${stem} delayimp)
    target_link_options(${target} INTERFACE /DELAYLOAD:${dll})
    return()
  endif()
  # mingw's import library names every export; dlltool makes the delay-load one from that list.
  find_library(import_${stem} ${stem} REQUIRED)
  execute_process(COMMAND ${CMAKE_NM} ${import_${stem}} OUTPUT_VARIABLE symbols
                  COMMAND_ERROR_IS_FATAL ANY)
  string(REGEX MATCHALL " I __imp_[A-Za-z0-9_]+" imports "${symbols}")
  list(TRANSFORM imports REPLACE " I __imp_" "")
  list(REMOVE_DUPLICATES imports)
  list(JOIN imports "\n" exports)
  set(def ${CMAKE_CURRENT_BINARY_DIR}/${stem}-delay.def)
  set(library ${CMAKE_CURRENT_BINARY_DIR}/lib${stem}-delay.a)
  file(WRITE ${def} "LIBRARY ${dll}\nEXPORTS\n${exports}\n")
  execute_process(COMMAND ${CMAKE_DLLTOOL} --input-def ${def} --dllname ${dll}
                          --output-delaylib ${library}
                  COMMAND_ERROR_IS_FATAL ANY)
  target_link_libraries(${target} PUBLIC ${library})
endfunction()
