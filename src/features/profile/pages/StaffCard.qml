import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere

// One clerk on the team view with its three actions.
AppCard {
    id: root
    required property string name
    required property string memberId
    required property string permissionLevel
    signal permissionClicked()
    signal credentialClicked()
    signal warehousesClicked()

    implicitHeight: 84

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        spacing: 14
        ProfileAvatar { name: root.name; size: 48 }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                text: "店员:  " + root.name
                color: AppTheme.text
                font.pixelSize: 15
                font.weight: Font.Medium
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
            Text {
                text: "ID:  " + root.memberId
                color: AppTheme.secondaryText
                font.pixelSize: 13
                elide: Text.ElideRight
                Layout.fillWidth: true
            }
        }
        Button {
            objectName: "permissionButton"
            text: root.permissionLevel
            font.capitalization: Font.MixedCase
            highlighted: true
            Material.accent: AppTheme.secondary
            onClicked: root.permissionClicked()
        }
        Button {
            objectName: "credentialButton"
            text: "登录凭证"
            onClicked: root.credentialClicked()
        }
        Button {
            objectName: "warehouseAccessButton"
            text: "仓库权限"
            onClicked: root.warehousesClicked()
        }
    }
}
