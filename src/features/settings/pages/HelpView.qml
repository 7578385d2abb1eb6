import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere

// Guides on the main flows, common questions and how to reach support.
ProfileFeaturePage {
    id: root
    icon: "help"
    label: AppStrings.text("帮助", "Help")

    readonly property var guides: [
        { "zh": "入库", "en": "Stock in",
          "textZh": "首页选择「入库」，扫码或输入商品名称、种类、数量与进价后保存；新商品会自动建档。规格、批次（保质期）和串码商品在对话框中逐项填写。",
          "textEn": "Choose Stock In on the home screen, scan or type the goods' name, kind, quantity and cost, and save; new goods are created on the way. Specifications, batches with expiry dates and serial numbers are filled in the dialog." },
        { "zh": "出库与收银", "en": "Stock out and cashier",
          "textZh": "在仓库面板选中商品后点「出库」，核对数量与售价即可；收银台可一次结算多件商品，并选择客户与欠款。",
          "textEn": "Select goods in the warehouse panel and press Stock Out, then check quantity and price; the cashier settles several goods at once, with a customer and credit if needed." },
        { "zh": "盘点与调拨", "en": "Stock taking and transfers",
          "textZh": "在「个人中心 → 扩展模块」中使用库存盘点校正实际数量，或在仓库之间调拨商品。",
          "textEn": "Under Profile → Extensions, stock taking corrects counts to what is on the shelf, and transfers move goods between warehouses." },
        { "zh": "团队与同步", "en": "Team and sync",
          "textZh": "管理员在「团队管理」中新增店员并设置权限；每次修改后数据会自动上传，其他设备切换页面时取到新数据。",
          "textEn": "The manager adds staff and sets their rights under Team Management; every change is uploaded, and other devices pick it up when they change page." },
        { "zh": "备份", "en": "Backups",
          "textZh": "在「设置 → 数据与维护」中导出 .hzt 加密备份，或从备份恢复本机数据库（仅管理员）。",
          "textEn": "Under Settings → Data & Maintenance, export an encrypted .hzt backup or restore this device's database from one (managers only)." }
    ]
    readonly property var questions: [
        { "qZh": "为什么看不到刚才的修改？", "qEn": "Why don't I see a change made on another device?",
          "aZh": "确认设备已联网，回到首页刷新即可取回团队最新数据。",
          "aEn": "Check the device is online, then refresh the dashboard to fetch the team's latest data." },
        { "qZh": "忘记操作密码怎么办？", "qEn": "I forgot the operation password.",
          "aZh": "操作密码只保存在本机，修改或清除都需要输入当前密码；如已遗忘，请联系客服。",
          "aEn": "It is kept on this device only, and changing or clearing it needs the current one; if it is forgotten, contact support." },
        { "qZh": "小数数量无法输入？", "qEn": "I cannot type decimal quantities.",
          "aZh": "在「设置 → 数值与单位」中调整数量小数位。",
          "aEn": "Raise Decimal Places under Settings → Numbers & Units." }
    ]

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

            SettingsSection {
                title: AppStrings.text("使用教程", "Guides")
                Repeater {
                    model: root.guides
                    delegate: ColumnLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.leftMargin: 6
                        Layout.rightMargin: 6
                        Layout.bottomMargin: 8
                        spacing: 3
                        Text {
                            text: AppStrings.text(modelData.zh, modelData.en)
                            color: AppTheme.text
                            font.pixelSize: 14
                            font.bold: true
                        }
                        Text {
                            Layout.fillWidth: true
                            text: AppStrings.text(modelData.textZh, modelData.textEn)
                            color: AppTheme.secondaryText
                            font.pixelSize: 13
                            wrapMode: Text.Wrap
                            lineHeight: 1.25
                        }
                    }
                }
            }

            SettingsSection {
                title: AppStrings.text("常见问题", "Common Questions")
                Repeater {
                    model: root.questions
                    delegate: ColumnLayout {
                        required property var modelData
                        Layout.fillWidth: true
                        Layout.leftMargin: 6
                        Layout.rightMargin: 6
                        Layout.bottomMargin: 8
                        spacing: 3
                        Text {
                            Layout.fillWidth: true
                            text: AppStrings.text(modelData.qZh, modelData.qEn)
                            color: AppTheme.text
                            font.pixelSize: 14
                            font.bold: true
                            wrapMode: Text.Wrap
                        }
                        Text {
                            Layout.fillWidth: true
                            text: AppStrings.text(modelData.aZh, modelData.aEn)
                            color: AppTheme.secondaryText
                            font.pixelSize: 13
                            wrapMode: Text.Wrap
                        }
                    }
                }
            }

            SettingsSection {
                title: AppStrings.text("联系客服", "Support")
                Text {
                    objectName: "supportContact"
                    Layout.fillWidth: true
                    Layout.leftMargin: 6
                    Layout.bottomMargin: 6
                    text: AppStrings.text("客服邮箱：support@stockmere.app（工作日 9:00-18:00 回复）",
                                          "Support e-mail: support@stockmere.app (answered on working days, 9:00-18:00)")
                    color: AppTheme.text
                    font.pixelSize: 13
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                }
            }
        }
    }
}
