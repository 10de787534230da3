# What `cmake --install` puts where, and the Debian package CPack builds from it (scripts/package).
# The default component is the application; the simulated site installs only when asked for:
#   cmake --install BUILD --component site
include(GNUInstallDirs)

# Installing (and CPack) takes what is built and builds nothing: the package is made from a tree
# that built velmo-remote already, without building the tests and tools a second time.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(VELMO_APP_ID "online.velmo.Remote")
set(VELMO_HOMEPAGE "https://velmo.online/remote" CACHE STRING "Home page named in the package and AppStream data")
# The day this version was released; goes with the project version above.
set(VELMO_RELEASE_DATE "2026-12-15")

install(TARGETS velmo-remote RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT app)
foreach(module velmo-webengine velmo-map velmo-sound velmo-contacts)
    if(TARGET ${module})
        install(TARGETS ${module} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}/velmo-remote COMPONENT app)
    endif()
endforeach()
if(TARGET velmo-site)
    install(TARGETS velmo-site RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT site EXCLUDE_FROM_ALL)
endif()

set(icons ${CMAKE_SOURCE_DIR}/resources/icons)
install(FILES ${icons}/${VELMO_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT app)
foreach(size 48 128 256)
    install(FILES ${icons}/${VELMO_APP_ID}-${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
            RENAME ${VELMO_APP_ID}.png COMPONENT app)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/${VELMO_APP_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT app)
configure_file(${CMAKE_SOURCE_DIR}/packaging/${VELMO_APP_ID}.metainfo.xml.in
               ${CMAKE_BINARY_DIR}/generated/${VELMO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/generated/${VELMO_APP_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT app)

# One Debian package of the default component. Library dependencies come from the binary itself
# (dpkg-shlibdeps); what is only loaded at run time is named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmo-remote)
set(CPACK_PACKAGE_VENDOR Velmo)
set(CPACK_PACKAGE_CONTACT "Velmo <${VELMO_FEEDBACK_ADDRESS}>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Watch and control your home through Velmo Online")
set(CPACK_PACKAGE_HOMEPAGE_URL ${VELMO_HOMEPAGE})
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The beacon sound plays through Qt Multimedia's GStreamer back end; drawing needs the
# metric-compatible Helvetica; the device map's QML imports QtQuick, QtLocation and QtPositioning,
# which the QML engine loads by name; the password needs a Secret Service; links and feedback mail
# go out through xdg-open, and xdg-mime says whether a mail program is registered.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt5multimedia5-plugins, fonts-urw-base35, qml-module-qtquick2, qml-module-qtlocation, qml-module-qtpositioning")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gstreamer1.0-plugins-good, gnome-keyring, xdg-utils")
set(CPACK_COMPONENTS_ALL app)
include(CPack)
