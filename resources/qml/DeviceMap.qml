// The device map: QtLocation's Map with the offline "itemsoverlay" plugin (no tiles, no network),
// drawn from the state of the C++ MapView ("mapView"): its region, its pins and the phone's own
// position.
import QtQuick 2.15
import QtLocation 5.15
import QtPositioning 5.15

Item {
    id: root

    Rectangle {
        anchors.fill: parent
        color: "#e9e5dc"
    }

    Map {
        id: map
        objectName: "deviceMap"
        anchors.fill: parent
        plugin: Plugin { name: "itemsoverlay" }
        color: "transparent"
        copyrightsVisible: false

        Behavior on center {
            enabled: mapView.animated
            CoordinateAnimation { duration: 300; easing.type: Easing.InOutQuad }
        }

        // Until the plugin has made the map, fitting does nothing: the region is applied again
        // once it is ready and whenever the size changes.
        function applyRegion() {
            if (!map.mapReady || map.width <= 0 || map.height <= 0)
                return
            var latitudeDelta = Math.max(mapView.latitudeDelta, 0.005)
            var longitudeDelta = Math.max(mapView.longitudeDelta, 0.005)
            map.fitViewportToGeoShape(QtPositioning.rectangle(mapView.center, longitudeDelta, latitudeDelta), 0)
            map.center = mapView.center
        }

        Connections {
            target: mapView
            function onRegionChanged() { map.applyRegion() }
            function onCenterChanged() { map.center = mapView.center }
            function onPinsChanged() { map.showPins() }
        }
        Component.onCompleted: {
            applyRegion()
            showPins()
        }
        onMapReadyChanged: applyRegion()
        onWidthChanged: applyRegion()
        onHeightChanged: applyRegion()

        // The pins, made again whenever the view's pins change (added, moved, selected).
        property var pinItems: []

        function showPins() {
            for (var i = 0; i < pinItems.length; ++i) {
                map.removeMapItem(pinItems[i])
                pinItems[i].destroy()
            }
            var made = []
            var pins = mapView.pins
            for (var j = 0; j < pins.length; ++j) {
                var item = pinComponent.createObject(map, {pinData: pins[j]})
                map.addMapItem(item)
                made.push(item)
            }
            pinItems = made
        }

        Component {
            id: pinComponent
            MapQuickItem {
                objectName: "pin"
                property var pinData
                property string title: pinData.title
                property bool selected: pinData.selected
                coordinate: QtPositioning.coordinate(pinData.latitude, pinData.longitude)
                anchorPoint.x: marker.width / 2
                anchorPoint.y: marker.height
                z: selected ? 2 : 1
                sourceItem: Item {
                    width: marker.width
                    height: marker.height
                    Item {
                        id: marker
                        width: 22
                        height: 34
                        Rectangle {
                            x: 10; y: 14; width: 2; height: 20
                            color: "#6b6b6b"
                        }
                        Rectangle {
                            width: 22; height: 22; radius: 11
                            color: "#d7261e"
                            border.color: "#8c1410"
                            border.width: 1
                            Rectangle {
                                x: 5; y: 4; width: 7; height: 7; radius: 3.5
                                color: "#f38b85"
                            }
                        }
                    }
                    Rectangle {
                        visible: pinData.selected
                        anchors.horizontalCenter: marker.horizontalCenter
                        anchors.bottom: marker.top
                        anchors.bottomMargin: 4
                        width: Math.max(titleText.implicitWidth, subtitleText.implicitWidth) + 20
                        height: titleText.implicitHeight + subtitleText.implicitHeight + 12
                        radius: 8
                        color: "#f0202020"
                        border.color: "#000000"
                        Column {
                            anchors.centerIn: parent
                            Text {
                                id: titleText
                                text: pinData.title
                                color: "white"
                                font.family: "Helvetica"
                                font.bold: true
                                font.pixelSize: 15
                                anchors.horizontalCenter: parent.horizontalCenter
                            }
                            Text {
                                id: subtitleText
                                text: pinData.subtitle
                                color: "#dddddd"
                                font.family: "Helvetica"
                                font.pixelSize: 12
                                anchors.horizontalCenter: parent.horizontalCenter
                            }
                        }
                    }
                }
            }
        }

        MapQuickItem {
            objectName: "userLocation"
            visible: mapView.showsUserLocation && mapView.userLocation.isValid
            coordinate: mapView.userLocation
            anchorPoint.x: 9
            anchorPoint.y: 9
            z: 3
            sourceItem: Rectangle {
                width: 18; height: 18; radius: 9
                color: "#2f7cf6"
                border.color: "white"
                border.width: 3
            }
        }
    }
}
