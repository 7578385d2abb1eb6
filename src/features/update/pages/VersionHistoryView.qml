import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// The change log of this application, newest first, under the check card.
// Its texts are Chinese in both languages.
ProfileFeaturePage {
    id: root
    objectName: "versionHistoryView"
    property UpdateService service: UpdateService
    readonly property VersionHistoryController history: history

    icon: "history"
    label: AppStrings.text("版本", "Version")

    VersionHistoryController {
        id: history
        service: root.service
    }

    UpdateDialog {
        id: updateDialog
        service: root.service
    }

    AppSpinner {
        anchors.centerIn: parent
        running: !history.loaded
    }

    ColumnLayout {
        objectName: "versionHistoryEmpty"
        anchors.centerIn: parent
        visible: history.loaded && history.entries.rowCount() === 0
        spacing: 10
        AppIcon {
            Layout.alignment: Qt.AlignHCenter
            name: "history"
            size: 48
            color: AppTheme.secondaryText
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "当前版本 1.0.0"
            color: AppTheme.text
            font.pixelSize: 16
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "暂未读取到更新日志"
            color: AppTheme.secondaryText
            font.pixelSize: 14
        }
    }

    ListView {
        id: list
        objectName: "versionHistoryList"
        anchors.fill: parent
        visible: history.loaded && count > 0
        clip: true
        spacing: 16
        model: history.entries
        header: Item {
            width: list.width
            height: card.height + 16
            CheckUpdateCard {
                id: card
                width: parent.width
                service: root.service
                onUpdateAvailable: (offer) => {
                    updateDialog.offer = offer
                    updateDialog.open()
                }
            }
        }
        delegate: AppCard {
            id: entry
            required property string version
            required property string date
            required property string summary
            required property var sections
            required property bool current
            width: list.width
            height: entryColumn.implicitHeight + 40

            // Positioners, not layouts: wrapped lines of a late section keep their height.
            Column {
                id: entryColumn
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 20
                spacing: 10

                Row {
                    spacing: 10
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: "v" + entry.version
                        color: AppTheme.text
                        font.pixelSize: 18
                        font.bold: true
                    }
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        visible: entry.current
                        radius: 4
                        color: AppTheme.primary
                        width: currentLabel.implicitWidth + 12
                        height: currentLabel.implicitHeight + 4
                        Text {
                            id: currentLabel
                            anchors.centerIn: parent
                            text: "当前版本"
                            color: "white"
                            font.pixelSize: 12
                        }
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.date
                        color: AppTheme.secondaryText
                        font.pixelSize: 13
                    }
                }
                Text {
                    width: entryColumn.width
                    visible: entry.summary.length > 0
                    text: entry.summary
                    color: AppTheme.secondaryText
                    font.pixelSize: 14
                    wrapMode: Text.Wrap
                }
                Text {
                    visible: entry.sections.length > 0
                    text: entry.current ? "本版本功能汇总" : entry.version + " 更新内容"
                    color: AppTheme.primary
                    font.pixelSize: 15
                    font.bold: true
                }
                Repeater {
                    model: entry.sections
                    Column {
                        id: section
                        required property var modelData
                        width: entryColumn.width
                        spacing: 4
                        Text {
                            visible: text.length > 0
                            text: section.modelData.title
                            color: AppTheme.text
                            font.pixelSize: 15
                            font.bold: true
                        }
                        Repeater {
                            model: section.modelData.items
                            Text {
                                required property string modelData
                                width: section.width
                                text: "•  " + modelData
                                color: AppTheme.text
                                font.pixelSize: 14
                                wrapMode: Text.Wrap
                                lineHeight: 1.2
                            }
                        }
                    }
                }
            }
        }
    }
}
