# Installing the game (`cmake --install`) and its Debian package (CPack,
# through scripts/package.sh).
#
# An installed game finds its data as <prefix>/share/vantrel/data from its
# own <prefix>/bin/vantrel, so the two places below must keep their usual
# names for the game to find anything; the prefix itself is free, which is
# what makes the package relocatable.

include(GNUInstallDirs)

set(vantrel_app_id com.morlyte.vantrel)
# Debian wants the documentation under the package's name, which is
# lower case where the project's is not.
set(vantrel_docdir ${CMAKE_INSTALL_DATAROOTDIR}/doc/vantrel)

if(NOT CMAKE_INSTALL_BINDIR STREQUAL "bin" OR NOT CMAKE_INSTALL_DATADIR STREQUAL "share")
  message(WARNING "The game looks for its data in share/vantrel/data beside bin/; with "
                  "bin as '${CMAKE_INSTALL_BINDIR}' and share as '${CMAKE_INSTALL_DATADIR}' "
                  "an installed copy will not find it.")
endif()

# Folders the install makes (share/vantrel, share/icons/...) get the usual
# mode whatever the umask of whoever builds the package.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# The manual page and the Debian changelog go out compressed, as man and
# Debian expect; -n leaves the file's name and time out, so that the same
# sources always give the same bytes.
set(vantrel_compressed)
foreach(source dist/vantrel.6 dist/debian/changelog)
  get_filename_component(name ${source} NAME)
  if(name STREQUAL "changelog")
    set(name changelog.Debian)
  endif()
  set(plain ${CMAKE_CURRENT_BINARY_DIR}/dist/${name})
  add_custom_command(OUTPUT ${plain}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/${source} ${plain}
    COMMAND gzip -9nf ${plain}
    DEPENDS ${PROJECT_SOURCE_DIR}/${source}
    VERBATIM)
  list(APPEND vantrel_compressed ${plain}.gz)
endforeach()
add_custom_target(vantrel_compressed_docs ALL DEPENDS ${vantrel_compressed})

# The game alone: the replay tool and the test programs stay in the build.
install(TARGETS vantrel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Every asset with the font's licence beside the font; a score file left in
# the source tree by playing there (or a rewrite cut short) is the
# developer's, not the package's.
install(DIRECTORY data/ DESTINATION ${CMAKE_INSTALL_DATADIR}/vantrel/data
  PATTERN "score.save*" EXCLUDE)

install(FILES dist/${vantrel_app_id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES dist/${vantrel_app_id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  install(FILES dist/icons/hicolor/${size}x${size}/apps/${vantrel_app_id}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/dist/vantrel.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

install(FILES README.md LICENSE LICENSE-ASSETS DESTINATION ${vantrel_docdir})

# What only the Debian package carries, in a component of its own that a
# plain `cmake --install` leaves out.
install(FILES dist/debian/copyright ${CMAKE_CURRENT_BINARY_DIR}/dist/changelog.Debian.gz
  DESTINATION ${vantrel_docdir} COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES dist/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides
  RENAME vantrel COMPONENT debian EXCLUDE_FROM_ALL)

# The Debian package. Its version is the project's; the release date and
# notes of each version are kept by hand in dist/debian/changelog and in the
# metainfo's <releases>, and the manual page names it (the package check
# holds all three to it).
set(VANTREL_PACKAGE_MAINTAINER "morlyte <vantrel@morlyte.com>"
    CACHE STRING "The Debian package's Maintainer field")
set(CPACK_GENERATOR DEB)
# One package of everything: the game and the Debian files above.
set(CPACK_COMPONENTS_ALL ${CMAKE_INSTALL_DEFAULT_COMPONENT_NAME} debian)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
set(CPACK_PACKAGE_NAME vantrel)
set(CPACK_PACKAGE_VENDOR morlyte)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Your craft hangs near the bottom of a vertical shaft and drifts sideways;\n"
  "every press of the one button (Space, the left mouse button or any\n"
  "button of a game controller) reverses the drift, while speed and tilt\n"
  "build up. Rows of bars, each with a gap, scroll down at you; on medium\n"
  "and hard, hammers hang beside the gaps and swing. Every row you pass\n"
  "scores a point; touch a bar, a hammer or a wall and the run is over.\n"
  "The best score of each difficulty is kept for each player.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VANTREL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# No maintainer scripts: the desktop's menu and icon caches are refreshed by
# the triggers of the packages that own them.
include(CPack)
