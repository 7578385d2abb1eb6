import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// "检查更新" at the top of the version history: a check by hand, which offers
// skipped versions again. No reaction to taps while a check runs.
AppCard {
    id: root
    objectName: "checkUpdateCard"
    property alias service: checker.service
    readonly property UpdateCheckController checker: checker
    signal updateAvailable(UpdateOffer offer)

    implicitHeight: 72

    UpdateCheckController {
        id: checker
        service: UpdateService
        onUpdateAvailable: (offer) => root.updateAvailable(offer)
        onMessage: (text) => AppToast.show(text)
    }

    MouseArea {
        objectName: "checkUpdateArea"
        anchors.fill: parent
        enabled: !checker.checking
        cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: checker.check()
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 20
        anchors.rightMargin: 16
        spacing: 14
        AppIcon {
            name: "system_update"
            color: AppTheme.primary
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            Text {
                text: "检查更新"
                color: AppTheme.text
                font.pixelSize: 16
                font.bold: true
            }
            Text {
                objectName: "checkUpdateSubtitle"
                Layout.fillWidth: true
                text: "当前版本 " + checker.versionName + " · " + checker.platformLabel
                color: AppTheme.secondaryText
                font.pixelSize: 13
                elide: Text.ElideRight
            }
        }
        AppSpinner {
            objectName: "checkUpdateSpinner"
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            running: checker.checking
        }
        AppIcon {
            visible: !checker.checking
            name: "chevron_right"
            color: AppTheme.secondaryText
        }
    }
}
