# Installing like a desktop program: the program, its help pages and examples, the desktop entry,
# the file types, icons rendered from the SVG pictures, AppStream data, the manual page, and a
# Debian package built by CPack (scripts/package).
include(GNUInstallDirs)

option(VESPRAL_INSTALL "Install rules, desktop files and the Debian package" ${PROJECT_IS_TOP_LEVEL})

set(VESPRAL_APP_ID org.vespral_system.Vespral)
# The day of the release that the project's version names (AppStream data, manual page).
set(VESPRAL_RELEASE_DATE 2026-12-21)
set(VESPRAL_HELPDIR ${CMAKE_INSTALL_DATADIR}/vespral/help)
set(VESPRAL_EXAMPLESDIR ${CMAKE_INSTALL_DATADIR}/vespral/examples)
set(VESPRAL_FULL_HELPDIR ${CMAKE_INSTALL_FULL_DATADIR}/vespral/help)
set(VESPRAL_FULL_EXAMPLESDIR ${CMAKE_INSTALL_FULL_DATADIR}/vespral/examples)

# F1 finds the installed pages from the program's own folder, so the installation can be moved
# (or unpacked into another root) and still find them.
file(RELATIVE_PATH VESPRAL_HELP_FROM_PROGRAM ${CMAKE_INSTALL_FULL_BINDIR} ${VESPRAL_FULL_HELPDIR})
set_property(SOURCE ${PROJECT_SOURCE_DIR}/src/app/HelpPage.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS VESPRAL_HELP_FROM_PROGRAM="${VESPRAL_HELP_FROM_PROGRAM}")

if(NOT VESPRAL_INSTALL)
  return()
endif()

# Icons: each SVG picture rendered at the theme's sizes; a picture drawn for 16 px, where there
# is one, stands in at that size.
add_executable(vespral_render_icon ${PROJECT_SOURCE_DIR}/tools/render_icon.cpp)
target_link_libraries(vespral_render_icon PRIVATE Qt6::Gui Qt6::Svg)
target_compile_options(vespral_render_icon PRIVATE ${VESPRAL_WARNINGS})

set(VESPRAL_ICON_SIZES 16 24 32 48 64 128 256)
set(VESPRAL_ICON_TREE ${PROJECT_BINARY_DIR}/icons/hicolor)
set(VESPRAL_ICON_FILES)
function(vespral_icon picture small_picture context name)
  install(FILES ${PROJECT_SOURCE_DIR}/resources/${picture}
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/${context} RENAME ${name}.svg)
  foreach(size IN LISTS VESPRAL_ICON_SIZES)
    set(source ${PROJECT_SOURCE_DIR}/resources/${picture})
    if(size EQUAL 16 AND small_picture)
      set(source ${PROJECT_SOURCE_DIR}/resources/${small_picture})
    endif()
    set(folder ${VESPRAL_ICON_TREE}/${size}x${size}/${context})
    add_custom_command(OUTPUT ${folder}/${name}.png
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND vespral_render_icon ${source} ${size} ${folder}/${name}.png
      DEPENDS vespral_render_icon ${source}
      COMMENT "Icon ${name}, ${size} px" VERBATIM)
    list(APPEND VESPRAL_ICON_FILES ${folder}/${name}.png)
  endforeach()
  set(VESPRAL_ICON_FILES ${VESPRAL_ICON_FILES} PARENT_SCOPE)
endfunction()
vespral_icon(app-icon.svg app-icon-16.svg apps ${VESPRAL_APP_ID})
vespral_icon(database-icon.svg database-icon-16.svg mimetypes application-x-vespral-database)
vespral_icon(project-icon.svg project-icon-16.svg mimetypes application-x-vespral-project)

# The manual page and the AppStream data carry the version and the installed folders.
configure_file(${PROJECT_SOURCE_DIR}/desktop/vespral.1.in ${PROJECT_BINARY_DIR}/desktop/vespral.1 @ONLY)
configure_file(${PROJECT_SOURCE_DIR}/desktop/${VESPRAL_APP_ID}.metainfo.xml.in
  ${PROJECT_BINARY_DIR}/desktop/${VESPRAL_APP_ID}.metainfo.xml @ONLY)
find_program(VESPRAL_GZIP gzip)
if(VESPRAL_GZIP)
  # Compressed without name or time stamp, so the package builds the same each time.
  set(VESPRAL_MANPAGE ${PROJECT_BINARY_DIR}/desktop/vespral.1.gz)
  add_custom_command(OUTPUT ${VESPRAL_MANPAGE}
    COMMAND ${VESPRAL_GZIP} -9nkf ${PROJECT_BINARY_DIR}/desktop/vespral.1
    DEPENDS ${PROJECT_BINARY_DIR}/desktop/vespral.1 VERBATIM)
else()
  set(VESPRAL_MANPAGE ${PROJECT_BINARY_DIR}/desktop/vespral.1)
endif()
add_custom_target(vespral_desktop_files ALL DEPENDS ${VESPRAL_ICON_FILES} ${VESPRAL_MANPAGE})

install(TARGETS vespral RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/Help/Eng ${PROJECT_SOURCE_DIR}/Help/Rus DESTINATION ${VESPRAL_HELPDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${VESPRAL_EXAMPLESDIR})
install(FILES ${PROJECT_SOURCE_DIR}/desktop/${VESPRAL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/desktop/${VESPRAL_APP_ID}.mime.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages RENAME ${VESPRAL_APP_ID}.xml)
install(FILES ${PROJECT_BINARY_DIR}/desktop/${VESPRAL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${VESPRAL_MANPAGE} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(DIRECTORY ${VESPRAL_ICON_TREE} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)

# The Debian package. Its dependencies come from the libraries the program links (dpkg-shlibdeps),
# plus what Qt loads at run time: the window system's plugins.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vespral)
set(CPACK_PACKAGE_VENDOR "VESPRAL system developers")
set(CPACK_PACKAGE_CONTACT "VESPRAL system developers <support@vespral-system.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "look at measured time series by their shape")
# The summary is the description's first line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "VESPRAL system opens a table of measurements (its own text data base, an
Excel workbook, a text table, an OpenDocument spreadsheet or a recording: EDF,
MATLAB, HDF5 or sound files), shows it in a grid and draws chosen columns,
normalised to -1..1: the time graph and the phase, pseudo-phase and delay
portraits. It measures the shape: the largest Lyapunov exponent, the
correlation dimension, recurrence quantification with surrogate tests and the
power spectrum. Curves are smoothed by least-squares polynomials or cubic
splines, drawn at once or animated, kept in projects, saved as pictures and
printed.")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://vespral-system.org/)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-liberation, xdg-utils, hicolor-icon-theme, shared-mime-info")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
include(CPack)
