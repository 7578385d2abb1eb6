import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// Colours or sizes to pick one from; "新增" returns a new option (the caller
// adds it to its own list). Esc returns nothing. The sheet stores nothing.
BottomSheet {
    id: root
    objectName: "optionPickerSheet"
    // E.g. "选择颜色"; the add dialog is titled "新增颜色".
    property string title
    property var options: []
    property string current
    signal picked(string option)

    heightRatio: 0.6

    function choose(option) {
        root.close()
        root.picked(option)
    }

    contentItem: ColumnLayout {
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            Layout.leftMargin: 20
            Layout.rightMargin: 8
            Text {
                Layout.fillWidth: true
                text: root.title
                color: AppTheme.text
                font.pixelSize: 17
                font.bold: true
                elide: Text.ElideRight
            }
            Button {
                objectName: "optionAdd"
                flat: true
                font.capitalization: Font.MixedCase
                font.pixelSize: 15
                text: "新增"
                Material.foreground: AppTheme.primary
                onClicked: addDialog.open()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: AppTheme.cardBorder
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            ListView {
                id: list
                objectName: "optionList"
                anchors.fill: parent
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: root.options ? root.options : []
                ScrollBar.vertical: ScrollBar {}
                delegate: ItemDelegate {
                    id: option
                    required property string modelData
                    readonly property bool chosen: modelData === root.current
                    objectName: "optionRow_" + modelData
                    width: ListView.view.width
                    leftPadding: 20
                    rightPadding: 20
                    contentItem: RowLayout {
                        spacing: 12
                        AppIcon {
                            name: option.chosen ? "radio_button_checked" : "radio_button_unchecked"
                            size: 22
                            color: option.chosen ? AppTheme.primary : AppTheme.secondaryText
                        }
                        Text {
                            Layout.fillWidth: true
                            text: option.modelData
                            color: AppTheme.text
                            font.pixelSize: 15
                            elide: Text.ElideRight
                        }
                    }
                    onClicked: root.choose(modelData)
                }
            }
            Text {
                objectName: "optionEmpty"
                anchors.centerIn: parent
                width: parent.width - 48
                visible: list.count === 0
                text: "暂无选项，请点击右上角「新增」"
                color: AppTheme.secondaryText
                font.pixelSize: 14
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }

        TextInputDialog {
            id: addDialog
            objectName: "addOptionDialog"
            parent: Overlay.overlay
            title: BookingDialogs.optionAddTitle(root.title)
            onSubmitted: (text) => {
                if (text.length > 0)
                    root.choose(text)
            }
        }
    }
}
