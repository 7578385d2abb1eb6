import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// Which warehouses one clerk may use: "全部" and one row per warehouse.
Dialog {
    id: root
    property string name

    modal: true
    anchors.centerIn: Overlay.overlay
    width: 480
    height: Math.min(680, (parent ? parent.height : 680) - 48)
    closePolicy: access.busy ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    title: root.name + " · 设置店员仓库"

    function show(member) {
        root.name = member.name
        access.begin(member.clerkId, member.name, member.warehouseLevel)
        root.open()
    }

    WarehouseAccessController {
        id: access
        profileData: ProfileDataModel
        onMessage: (text) => AppToast.show(text)
        onSaved: root.close()
    }

    contentItem: ListView {
        clip: true
        model: 11
        ScrollBar.vertical: ScrollBar {}
        delegate: CheckDelegate {
            id: row
            required property int index
            readonly property int warehouseId: index
            width: ListView.view.width
            enabled: !access.busy
            checkable: false
            // Keeps the text clear of the indicator at the row's end.
            rightPadding: indicator.width + 28
            // A text puts the check box at the row's end; the column below draws it.
            text: index === 0 ? "全部" : "仓库" + index
            // Bindings re-read the selection on every change.
            checked: index === 0 ? access.allSelected : access.selected.indexOf(index) >= 0
            contentItem: ColumnLayout {
                spacing: 2
                Text {
                    text: row.index === 0 ? "全部" : "仓库" + row.index
                    color: AppTheme.text
                    font.pixelSize: 15
                    font.weight: Font.Medium
                }
                Text {
                    text: row.index === 0 ? "管理所有仓库" : WarehouseModel.allNames[row.index - 1]
                    color: AppTheme.secondaryText
                    font.pixelSize: 12
                }
            }
            onClicked: {
                if (index === 0)
                    access.toggleAll()
                else
                    access.toggle(index)
            }
        }
    }

    footer: DialogButtonBox {
        Button {
            flat: true
            text: "取消"
            enabled: !access.busy
            onClicked: root.close()
        }
        Button {
            objectName: "warehouseAccessConfirm"
            flat: true
            text: "确定"
            enabled: !access.busy
            onClicked: access.confirm()
        }
    }
}
