import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere

// The nine permission levels of one clerk; a tap sets the level at once.
Dialog {
    id: root
    required property TeamController team
    property string clerkId
    property string name
    property string currentLevel

    modal: true
    anchors.centerIn: Overlay.overlay
    width: 560
    height: Math.min(740, (parent ? parent.height : 740) - 48)
    closePolicy: root.team.busy ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: root.name + " · 设置店员权限"

    function show(member) {
        root.clerkId = member.clerkId
        root.name = member.name
        root.currentLevel = member.permissionLevel
        root.open()
    }

    Connections {
        target: root.team
        function onPermissionSaved() { root.close() }
    }

    contentItem: Item {
        ListView {
            id: levels
            anchors.fill: parent
            clip: true
            model: root.team.permissionLevels
            ScrollBar.vertical: ScrollBar {}
            delegate: RadioDelegate {
                id: row
                required property var modelData
                width: ListView.view.width
                checkable: false
                autoExclusive: false
                // A text puts the indicator at the row's end; the column below draws it.
                text: modelData.level
                checked: modelData.level === root.currentLevel
                enabled: !root.team.busy
                contentItem: ColumnLayout {
                    spacing: 2
                    Text {
                        text: row.modelData.level
                        color: AppTheme.text
                        font.pixelSize: 15
                        font.bold: true
                    }
                    Text {
                        text: row.modelData.description
                        color: AppTheme.secondaryText
                        font.pixelSize: 12
                        wrapMode: Text.Wrap
                        Layout.fillWidth: true
                        // The indicator sits inside the content's width at the row's end;
                        // long descriptions wrap before it.
                        Layout.rightMargin: row.indicator.width + 16
                    }
                }
                onClicked: {
                    root.currentLevel = modelData.level
                    root.team.setPermission(root.clerkId, root.name, modelData.level)
                }
            }
        }
        Rectangle {
            anchors.fill: parent
            visible: root.team.busy
            color: Qt.rgba(0, 0, 0, 0.12)
            BusyIndicator { anchors.centerIn: parent; running: parent.visible }
            MouseArea { anchors.fill: parent }
        }
    }

    footer: DialogButtonBox {
        Button {
            flat: true
            text: "取消"
            enabled: !root.team.busy
            onClicked: root.close()
        }
    }
}
