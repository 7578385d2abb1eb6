import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere

// Application information and the terms of service.
ProfileFeaturePage {
    id: root
    icon: "info"
    label: AppStrings.text("关于", "About")

    Flickable {
        id: flick
        anchors.fill: parent
        contentWidth: width
        contentHeight: column.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(flick.width, 860)
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 16

            AppCard {
                Layout.fillWidth: true
                implicitHeight: info.implicitHeight + 48
                ColumnLayout {
                    id: info
                    anchors.fill: parent
                    anchors.margins: 24
                    spacing: 8
                    AppLogo {
                        Layout.alignment: Qt.AlignHCenter
                    }
                    Text {
                        objectName: "aboutAppName"
                        Layout.alignment: Qt.AlignHCenter
                        text: AppStrings.text("货栈通", "Stockmere")
                        color: AppTheme.text
                        font.pixelSize: 22
                        font.bold: true
                    }
                    Text {
                        objectName: "aboutVersion"
                        Layout.alignment: Qt.AlignHCenter
                        text: AppStrings.text("版本 ", "Version ") + Qt.application.version
                        color: AppTheme.secondaryText
                        font.pixelSize: 14
                    }
                    Text {
                        Layout.fillWidth: true
                        Layout.topMargin: 8
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: AppStrings.text("面向小型门店的进销存与收银工具：商品与多仓库存、出入库、收银与组合销售、盘点调拨、客户与赊账、统计报表，团队共享同一份数据。",
                                              "Inventory and point of sale for small shops: goods and stock in up to ten warehouses, stock in and out, cashier and bundles, stock taking and transfers, customers and credit, statistics, with one shared team catalogue.")
                        color: AppTheme.text
                        font.pixelSize: 14
                        lineHeight: 1.3
                    }
                }
            }

            AppCard {
                Layout.fillWidth: true
                implicitHeight: terms.implicitHeight + 48
                ColumnLayout {
                    id: terms
                    anchors.fill: parent
                    anchors.margins: 24
                    spacing: 10
                    Text {
                        text: AppStrings.text("服务协议", "Terms of Service")
                        color: AppTheme.primary
                        font.pixelSize: 16
                        font.bold: true
                    }
                    Repeater {
                        model: [
                            AppStrings.text("1. 业务数据保存在本机数据库中；登录团队账号后，数据会上传到服务器，供同一团队的设备同步使用。",
                                            "1. Business data is kept in the database on this device; with a team account it is uploaded to the server so the team's devices stay in step."),
                            AppStrings.text("2. 请妥善保管登录密码、店员登录凭证和操作密码，因泄露造成的损失由账号持有人承担。",
                                            "2. Keep the sign-in password, staff credentials and the operation password safe; the account holder bears losses caused by disclosing them."),
                            AppStrings.text("3. 导出的备份文件包含全部仓库数据，请只交给可信任的人员和设备。",
                                            "3. An exported backup holds all warehouse data; hand it only to trusted people and devices."),
                            AppStrings.text("4. 本应用按现状提供；请定期导出备份，重要经营决策请以实际盘点结果为准。",
                                            "4. The application is provided as is; export backups regularly and base important decisions on an actual stock count."),
                            AppStrings.text("5. 使用本应用即表示您同意以上条款。条款更新时会在新版本中说明。",
                                            "5. Using the application means you accept these terms. Changes are announced with new versions.")
                        ]
                        delegate: Text {
                            required property string modelData
                            Layout.fillWidth: true
                            text: modelData
                            color: AppTheme.text
                            font.pixelSize: 13
                            wrapMode: Text.Wrap
                            lineHeight: 1.3
                        }
                    }
                }
            }
        }
    }
}
