# Bramel on a desktop: the icon (drawn as SVG, turned into the PNG that the window and
# older menus use), the install rules and the Debian package. The rules install whatever
# programs the build made, so commands added to them travel without a change here.
include(GNUInstallDirs)

find_program(RSVG_CONVERT rsvg-convert REQUIRED)  # Debian's librsvg2-bin
set(BRAMEL_ICON_SVG ${CMAKE_SOURCE_DIR}/packaging/bramel.svg)
set(BRAMEL_ICON_PNG ${CMAKE_BINARY_DIR}/packaging/bramel.png)
set(BRAMEL_MANUAL ${CMAKE_BINARY_DIR}/packaging/bramel-cli.1.gz)
add_custom_command(OUTPUT ${BRAMEL_ICON_PNG}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND ${RSVG_CONVERT} --width 256 --height 256 --output ${BRAMEL_ICON_PNG} ${BRAMEL_ICON_SVG}
  DEPENDS ${BRAMEL_ICON_SVG} VERBATIM)
# Debian keeps manual pages compressed, without a time stamp so that rebuilds are identical.
add_custom_command(OUTPUT ${BRAMEL_MANUAL}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND sh -c "gzip -9 -n -c \"$0\" > \"$1\"" ${CMAKE_SOURCE_DIR}/packaging/bramel-cli.1 ${BRAMEL_MANUAL}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/bramel-cli.1 VERBATIM)
add_custom_target(bramel_desktop_files ALL DEPENDS ${BRAMEL_ICON_PNG} ${BRAMEL_MANUAL})

# The window icon, from the same PNG, compiled into the program.
qt_add_resources(bramel bramel_icon PREFIX "/" BASE ${CMAKE_BINARY_DIR}/packaging FILES ${BRAMEL_ICON_PNG})

# Building either program makes the icon and the manual too, so a tree built only for its
# programs still installs.
foreach(program IN ITEMS bramel bramel-cli)
  if(TARGET ${program})
    add_dependencies(${program} bramel_desktop_files)
    install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
install(FILES packaging/bramel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${BRAMEL_ICON_SVG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${BRAMEL_ICON_PNG} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)
install(FILES ${BRAMEL_MANUAL} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
file(GLOB BRAMEL_EXAMPLES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/examples/*.xlsx ${CMAKE_SOURCE_DIR}/examples/*.xls
     ${CMAKE_SOURCE_DIR}/examples/*.ods ${CMAKE_SOURCE_DIR}/examples/*.csv)
install(FILES ${BRAMEL_EXAMPLES} DESTINATION ${CMAKE_INSTALL_DATADIR}/bramel/examples)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME bramel)
set(CPACK_PACKAGE_VENDOR Bramel)
set(CPACK_PACKAGE_CONTACT "Bramel <bramel@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "题库刷题：导入题库，逐题练习和判题")
# CPack puts the summary above these lines.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "从工作簿（.xlsx、.xls、.ods、CSV）导入题库，按顺序或随机逐题练习单选、多选、判断和问答题，\n记录每次作答、收藏和标记，并可浏览、整理、统计和导出题库。附带命令行工具 bramel-cli。")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The libraries come from the programs themselves; what they load at run time does not show
# in them: the X11 platform plugin, the Chinese font and Qt's own texts in Chinese.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-wqy-microhei, qt6-translations-l10n")
# Exported documents open in LibreOffice Writer, else through the desktop's default handler.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libreoffice-writer, xdg-utils")
include(CPack)
