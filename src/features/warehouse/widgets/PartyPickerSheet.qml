import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// Suppliers ("供应商") or customers ("客户") to pick one from, with a search.
// "不选" returns the empty name, "新增…" a new name (the caller adds it to its
// own list); "取消" and Esc return nothing. The sheet stores nothing.
BottomSheet {
    id: root
    objectName: "partyPickerSheet"
    property string label
    property var parties: []
    property string current
    signal picked(string name)

    heightRatio: 0.74

    function choose(name) {
        root.close()
        root.picked(name)
    }

    onAboutToShow: searchField.text = ""

    contentItem: ColumnLayout {
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            Layout.leftMargin: 8
            Layout.rightMargin: 8
            Button {
                objectName: "partyCancel"
                flat: true
                font.capitalization: Font.MixedCase
                font.pixelSize: 15
                text: "取消"
                Material.foreground: AppTheme.secondaryText
                onClicked: root.close()
            }
            Text {
                Layout.fillWidth: true
                text: "选择" + root.label
                color: AppTheme.text
                font.pixelSize: 17
                font.bold: true
                horizontalAlignment: Text.AlignHCenter
            }
            Button {
                objectName: "partyNone"
                flat: true
                font.capitalization: Font.MixedCase
                font.pixelSize: 15
                text: "不选"
                Material.foreground: AppTheme.primary
                onClicked: root.choose("")
            }
        }
        TextField {
            id: searchField
            objectName: "partySearchField"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            placeholderText: "搜索" + root.label
            leftPadding: 40
            rightPadding: 40
            selectByMouse: true
            font.pixelSize: 15
            AppIcon {
                name: "search"
                size: 20
                color: AppTheme.secondaryText
                anchors.left: parent.left
                anchors.leftMargin: 10
                anchors.verticalCenter: parent.verticalCenter
            }
            ToolButton {
                objectName: "partySearchClear"
                visible: searchField.text.length > 0
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                contentItem: AppIcon { name: "cancel"; size: 20; color: AppTheme.secondaryText }
                onClicked: searchField.clear()
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.topMargin: 8
            ListView {
                id: list
                objectName: "partyList"
                anchors.fill: parent
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: BookingDialogs.matching(root.parties ? root.parties : [], searchField.text)
                ScrollBar.vertical: ScrollBar {}
                delegate: ItemDelegate {
                    id: party
                    required property string modelData
                    readonly property bool chosen: modelData === root.current
                    objectName: "partyRow_" + modelData
                    width: ListView.view.width
                    leftPadding: 20
                    rightPadding: 20
                    contentItem: RowLayout {
                        spacing: 12
                        Text {
                            Layout.fillWidth: true
                            text: party.modelData
                            color: party.chosen ? AppTheme.primary : AppTheme.text
                            font.pixelSize: 15
                            font.bold: party.chosen
                            elide: Text.ElideRight
                        }
                        AppIcon {
                            visible: party.chosen
                            name: "check"
                            size: 22
                            color: AppTheme.primary
                        }
                    }
                    onClicked: root.choose(modelData)
                }
            }
            Text {
                objectName: "partyEmpty"
                anchors.centerIn: parent
                width: parent.width - 48
                visible: list.count === 0
                text: "暂无" + root.label + "，请点击下方「新增" + root.label + "」"
                color: AppTheme.secondaryText
                font.pixelSize: 14
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
            }
        }
        AppButton {
            objectName: "partyAdd"
            Layout.fillWidth: true
            Layout.margins: 16
            text: "新增" + root.label
            onClicked: addDialog.open()
        }

        TextInputDialog {
            id: addDialog
            objectName: "addPartyDialog"
            parent: Overlay.overlay
            title: "新增" + root.label
            hint: "请输入" + root.label + "名称"
            onSubmitted: (text) => {
                if (text.length > 0)
                    root.choose(text)
            }
        }
    }
}
