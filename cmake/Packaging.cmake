# Where an install puts things, and the packages CPack makes from that.
#   Windows: one folder holding skinclock.exe, skinclock-skin.exe and Theme/, shipped as a ZIP.
#   Linux:   lib/skinclock/ holds the programs and Theme/; bin/ has links to them (each program
#            finds Theme beside its real path), plus the desktop entry and the icon. TGZ and DEB.
if(WIN32)
  set(skinclock_app_dir .)
else()
  set(skinclock_app_dir lib/skinclock)
endif()

set(skinclock_programs)
foreach(program IN ITEMS skinclock skinclock-skin)
  if(TARGET ${program})
    list(APPEND skinclock_programs ${program})
  endif()
endforeach()
install(TARGETS ${skinclock_programs} RUNTIME DESTINATION ${skinclock_app_dir})

# themes/src holds the skins' sources, not a skin.
file(GLOB skinclock_themes LIST_DIRECTORIES true CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/themes/*)
foreach(theme IN LISTS skinclock_themes)
  get_filename_component(theme_name ${theme} NAME)
  if(IS_DIRECTORY ${theme} AND NOT theme_name STREQUAL "src")
    install(DIRECTORY ${theme} DESTINATION ${skinclock_app_dir}/Theme)
  endif()
endforeach()

if(NOT WIN32)
  # Relative links, made once in the build tree and installed as links, so the package works
  # under any prefix.
  foreach(program IN LISTS skinclock_programs)
    set(link ${CMAKE_CURRENT_BINARY_DIR}/packaging/bin/${program})
    file(MAKE_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/packaging/bin)
    file(CREATE_LINK ../${skinclock_app_dir}/${program} ${link} SYMBOLIC)
    install(FILES ${link} DESTINATION bin)
  endforeach()
  if(TARGET skinclock)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/skinclock.desktop
            DESTINATION share/applications)
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icon/skinclock.png
            DESTINATION share/icons/hicolor/256x256/apps)
  endif()
endif()

set(CPACK_PACKAGE_NAME skinclock)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Skinnable analog desktop clock, with a skin checker")
set(CPACK_PACKAGE_CONTACT "skinclock developers <skinclock@localhost>")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x64)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_SYSTEM_NAME linux-x86_64)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  find_program(SKINCLOCK_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(SKINCLOCK_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    # What dpkg-shlibdeps finds on Debian 12, for machines without dpkg-dev.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libpugixml1v5 (>= 1.6), libqt6core6 (>= 6.4.0), libqt6gui6 (>= 6.2.0), libqt6widgets6 (>= 6.3.0), libstdc++6 (>= 11), libxcb1")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
      "Shows an analog clock on the desktop, drawn from skins: a dial image and three needle\nimages per skin. skinclock-skin tells a skin author why a skin is refused and renders\nits face at any time to PNG.")
endif()
include(CPack)
