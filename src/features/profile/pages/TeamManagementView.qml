import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// The owner and the shop's clerks, with adding a clerk and each clerk's
// permission, credential and warehouses.
ProfileFeaturePage {
    id: root
    required property TeamController team
    signal editShopName()
    signal openCredential(var member)

    objectName: "teamManagementView"
    icon: "supervisor_account"
    label: AppStrings.text("团队管理", "Team Management")

    actions: AppButton {
        objectName: "addStaffButton"
        text: AppStrings.text("新增店员", "Add Staff")
        enabled: !root.team.busy
        onClicked: addStaffDialog.open()
    }

    TextInputDialog {
        id: addStaffDialog
        objectName: "addStaffDialog"
        title: "新增店员"
        label: "姓名"
        hint: "请输入员工姓名"
        onSubmitted: (text) => root.team.addStaff(text)
    }
    StaffPermissionDialog {
        id: permissionDialog
        objectName: "staffPermissionDialog"
        team: root.team
    }
    StaffWarehouseDialog {
        id: warehouseDialog
        objectName: "staffWarehouseDialog"
    }

    RowLayout {
        anchors.fill: parent
        spacing: 24

        AppCard {
            objectName: "ownerCard"
            Layout.preferredWidth: 390
            Layout.alignment: Qt.AlignTop
            implicitHeight: owner.implicitHeight + 48
            ColumnLayout {
                id: owner
                anchors.fill: parent
                anchors.margins: 24
                spacing: 8
                ProfileAvatar {
                    Layout.alignment: Qt.AlignHCenter
                    name: AuthModel.userName
                    size: 64
                }
                Item { implicitHeight: 6 }
                ProfileInfoRow {
                    label: "账号"
                    value: AuthModel.phone.length > 0 ? AuthModel.phone
                         : AuthModel.userName.length > 0 ? AuthModel.userName : "-"
                }
                ProfileInfoRow {
                    label: "ID"
                    value: AuthModel.managerId.length > 0 ? AuthModel.managerId : "-"
                }
                ProfileInfoRow {
                    objectName: "ownerShopRow"
                    label: "店铺"
                    value: AuthModel.shopName.length > 0 ? AuthModel.shopName : "未设置"
                    editable: AuthModel.isManager
                    onClicked: root.editShopName()
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            BusyIndicator {
                anchors.centerIn: parent
                running: visible
                visible: ProfileDataModel.loading && staffList.count === 0
            }
            Text {
                objectName: "noStaffText"
                anchors.centerIn: parent
                visible: !ProfileDataModel.loading && staffList.count === 0
                text: "暂无子账号"
                color: AppTheme.secondaryText
                font.pixelSize: 15
            }
            ListView {
                id: staffList
                objectName: "staffList"
                anchors.fill: parent
                clip: true
                spacing: 12
                model: ProfileDataModel.staff
                ScrollBar.vertical: ScrollBar {}
                delegate: StaffCard {
                    required property string clerkId
                    required property string token
                    required property string warehouseLevel
                    width: ListView.view.width
                    readonly property var member: ({
                        "clerkId": clerkId, "name": name, "memberId": memberId,
                        "permissionLevel": permissionLevel, "token": token, "warehouseLevel": warehouseLevel
                    })
                    onPermissionClicked: permissionDialog.show(member)
                    onCredentialClicked: root.openCredential(member)
                    onWarehousesClicked: warehouseDialog.show(member)
                }
            }
        }
    }
}
