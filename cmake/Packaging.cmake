# Where an install puts things, and the packages CPack makes from that.
#   Windows: one folder holding skinclock.exe, skinclock-skin.exe, Theme/, LICENSE.txt and
#            README.txt, shipped as a ZIP.
#   Linux:   lib/skinclock/ holds the programs and Theme/; bin/ has links to them (each program
#            finds Theme beside its real path); share/ the desktop entry, the AppStream
#            metainfo, the icons, the manual pages and doc/skinclock/ with the licence
#            (copyright) and the changelog. TGZ (one top folder, unpacked into a prefix with
#            --strip-components=1) and DEB.

# A packager building their own .deb sets these to their own.
set(SKINCLOCK_MAINTAINER "skinclock authors <maintainers@skinclock.org>" CACHE STRING
    "The Maintainer of the Debian package: name <address>")
set(SKINCLOCK_HOMEPAGE "https://skinclock.org" CACHE STRING
    "The project's home page, which also serves the repository's files (the metainfo's screenshot)")
set(SKINCLOCK_APPSTREAM_ID org.skinclock.skinclock)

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

set(packaging_dir ${CMAKE_CURRENT_BINARY_DIR}/packaging)
if(WIN32)
  configure_file(${PROJECT_SOURCE_DIR}/LICENSE ${packaging_dir}/LICENSE.txt NEWLINE_STYLE CRLF)
  configure_file(${PROJECT_SOURCE_DIR}/resources/windows/README.txt.in ${packaging_dir}/README.txt
                 @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${packaging_dir}/LICENSE.txt ${packaging_dir}/README.txt DESTINATION .)
else()
  # The release the packages describe is the changelog's newest entry: its version must be the
  # project's, and its date is the metainfo's release date.
  set(changelog ${PROJECT_SOURCE_DIR}/resources/debian/changelog)
  file(STRINGS ${changelog} changelog_head LIMIT_COUNT 1)
  file(STRINGS ${changelog} changelog_trailers REGEX "^ -- ")
  list(GET changelog_trailers 0 changelog_trailer)
  if(NOT changelog_head MATCHES "^skinclock \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "${changelog}: the newest entry is not version ${PROJECT_VERSION}")
  endif()
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(JOIN months "|" month_names)
  if(NOT changelog_trailer MATCHES ", ([0-9]+) (${month_names}) ([0-9][0-9][0-9][0-9]) ")
    message(FATAL_ERROR "${changelog}: no date in \"${changelog_trailer}\"")
  endif()
  # Two digits each: the last two of 101..112 and of 101..131.
  list(FIND months ${CMAKE_MATCH_2} month)
  math(EXPR month "${month} + 101")
  math(EXPR day "${CMAKE_MATCH_1} + 100")
  string(SUBSTRING ${month} 1 2 month)
  string(SUBSTRING ${day} 1 2 day)
  set(SKINCLOCK_RELEASE_DATE ${CMAKE_MATCH_3}-${month}-${day})

  # The licence's permission paragraphs, in the copyright file's continuation lines.
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
  string(REGEX REPLACE "^.*\n\n(Permission is hereby granted)" "\\1" license "${license}")
  string(STRIP "${license}" license)
  string(REPLACE "\n\n" "\n.\n" license "${license}")
  string(REPLACE "\n" "\n " license "${license}")
  set(SKINCLOCK_LICENSE_PARAGRAPHS " ${license}")
  configure_file(${PROJECT_SOURCE_DIR}/resources/debian/copyright.in ${packaging_dir}/copyright
                 @ONLY)
  configure_file(${PROJECT_SOURCE_DIR}/resources/skinclock.metainfo.xml.in
                 ${packaging_dir}/${SKINCLOCK_APPSTREAM_ID}.metainfo.xml @ONLY)
  foreach(page IN ITEMS skinclock.1 skinclock-skin.1)
    configure_file(${PROJECT_SOURCE_DIR}/docs/man/${page}.in ${packaging_dir}/${page} @ONLY)
  endforeach()

  # Debian wants the changelog and the manual pages compressed, and the same bytes from every
  # build (no name or time in the gzip header).
  find_program(SKINCLOCK_GZIP gzip REQUIRED)
  set(compressed)
  foreach(source IN ITEMS ${changelog} ${packaging_dir}/skinclock.1 ${packaging_dir}/skinclock-skin.1)
    get_filename_component(name ${source} NAME)
    add_custom_command(OUTPUT ${packaging_dir}/${name}.gz
      COMMAND ${SKINCLOCK_GZIP} -9nc ${source} > ${packaging_dir}/${name}.gz
      DEPENDS ${source} VERBATIM)
    list(APPEND compressed ${packaging_dir}/${name}.gz)
  endforeach()
  add_custom_target(skinclock_compressed_docs ALL DEPENDS ${compressed})
  install(FILES ${packaging_dir}/copyright ${packaging_dir}/changelog.gz
          DESTINATION share/doc/skinclock)
  install(FILES ${packaging_dir}/skinclock.1.gz ${packaging_dir}/skinclock-skin.1.gz
          DESTINATION share/man/man1)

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
    install(FILES ${PROJECT_SOURCE_DIR}/resources/icon/clock.svg
            DESTINATION share/icons/hicolor/scalable/apps RENAME skinclock.svg)
    install(FILES ${packaging_dir}/${SKINCLOCK_APPSTREAM_ID}.metainfo.xml
            DESTINATION share/metainfo)
  endif()
  # Stripped as Debian strips: the compiler's notes are of no use in a package.
  foreach(program IN LISTS skinclock_programs)
    install(CODE "
      if(CMAKE_INSTALL_DO_STRIP)
        execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment --remove-section=.note
          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${skinclock_app_dir}/${program}\"
          COMMAND_ERROR_IS_FATAL ANY)
      endif()")
  endforeach()
endif()

set(CPACK_PACKAGE_NAME skinclock)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Skinnable analog desktop clock, with a skin checker")
set(CPACK_PACKAGE_CONTACT "${SKINCLOCK_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageTimes.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/PackageOrder.cmake)
set(CPACK_SKINCLOCK_SOURCE_DIR ${PROJECT_SOURCE_DIR})
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_SYSTEM_NAME windows-x64)
else()
  set(CPACK_GENERATOR TGZ DEB)
  set(CPACK_SYSTEM_NAME linux-x86_64)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${SKINCLOCK_HOMEPAGE}")
  find_program(SKINCLOCK_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(SKINCLOCK_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    # What dpkg-shlibdeps finds on Debian 12, for machines without dpkg-dev.
    set(CPACK_DEBIAN_PACKAGE_DEPENDS
        "libc6 (>= 2.34), libgcc-s1 (>= 3.0), libpugixml1v5 (>= 1.6), libqt6core6 (>= 6.4.0), libqt6gui6 (>= 6.2.0), libqt6widgets6 (>= 6.3.0), libstdc++6 (>= 11), libxcb1")
  endif()
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [[
Shows an analog clock on the desktop, drawn from skins: a dial image and
three needle images per skin, in a window that stays on top and is
transparent wherever the dial is. skinclock-skin tells a skin author why
a skin is refused and renders its face at any time to PNG.]])
endif()
include(CPack)
