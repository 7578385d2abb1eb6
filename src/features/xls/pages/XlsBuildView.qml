import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Dialogs
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// Goods from a workbook into a warehouse: the template, the file, a preview
// of what each row will do, and the booking. Fills the pane it is put in; all
// its texts are Chinese in every language.
Item {
    id: root
    objectName: "xlsBuildView"
    property int warehouseId: WarehouseModel.activeId
    // A workbook to preview as soon as the view is shown (an opened file).
    property string initialPath: ""
    readonly property alias controller: controller
    readonly property alias openDialog: openDialog
    readonly property alias saveDialog: saveDialog

    XlsBuildController {
        id: controller
        objectName: "xlsBuildController"
        database: AppDatabase
        warehouseId: root.warehouseId
        onMessageRequested: (text) => AppToast.show(text, 3000)
        onSaveLocationRequested: saveDialog.open()
    }

    Component.onCompleted: {
        const path = root.initialPath.trim()
        if (path.length > 0)
            Qt.callLater(() => controller.previewFile(path))
    }

    component IconButton: Button {
        id: button
        property string iconName
        property bool filled: false
        implicitHeight: 42
        leftPadding: 16
        rightPadding: 18
        topInset: 0
        bottomInset: 0
        font.pixelSize: 15
        font.capitalization: Font.MixedCase
        contentItem: Row {
            spacing: 6
            opacity: button.enabled ? 1 : 0.5
            AppIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: button.iconName
                size: 20
                color: button.filled ? "#FFFFFF" : AppTheme.primary
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: button.text
                font: button.font
                color: button.filled ? "#FFFFFF" : AppTheme.primary
            }
        }
        background: Rectangle {
            radius: AppTheme.buttonRadius
            color: button.filled ? (button.down ? Qt.darker(AppTheme.primary, 1.15) : AppTheme.primary)
                                 : (button.hovered ? Qt.rgba(0, 0.75, 1, 0.08) : "transparent")
            border.width: button.filled ? 0 : 1
            border.color: AppTheme.primary
            opacity: button.enabled ? 1 : 0.5
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Text {
                text: "XLS 建库"
                color: AppTheme.text
                font.pixelSize: 20
                font.bold: true
            }
            Item { Layout.fillWidth: true }
            IconButton {
                objectName: "xlsTemplateButton"
                text: "下载模板"
                iconName: "file_download"
                enabled: !controller.busy
                onClicked: controller.downloadTemplate()
            }
            IconButton {
                objectName: "xlsChooseButton"
                text: "选择 Excel 导入"
                iconName: "file_upload"
                filled: true
                enabled: !controller.busy
                onClicked: openDialog.open()
            }
        }

        Text {
            Layout.fillWidth: true
            text: "模板列：商品种类 / 商品名 / 数量 / 进价 / 总价 / 售价 / 商品码 / 供应商 / 备注。导入到当前仓库；同名同种类累加入库，同名不同种类冲突跳过。"
            color: AppTheme.secondaryText
            font.pixelSize: 13
            wrapMode: Text.Wrap
        }

        ProgressBar {
            objectName: "xlsBusyBar"
            Layout.fillWidth: true
            indeterminate: true
            visible: controller.busy
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            Text {
                objectName: "xlsPlaceholder"
                anchors.centerIn: parent
                visible: !controller.hasPreview
                text: "选择 Excel 文件后在此预览并确认建库"
                color: AppTheme.secondaryText
                font.pixelSize: 15
            }

            ListView {
                id: list
                objectName: "xlsPreviewList"
                anchors.fill: parent
                visible: controller.hasPreview
                clip: true
                spacing: 6
                model: controller.rows
                ScrollBar.vertical: ScrollBar {}
                delegate: Rectangle {
                    required property string title
                    required property string subtitle
                    required property string status
                    required property string badge
                    width: ListView.view.width
                    height: 58
                    radius: AppTheme.cardRadius
                    color: AppTheme.isDark ? "#1A1C20" : "#F7F8FA"
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 14
                        anchors.rightMargin: 14
                        spacing: 12
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 2
                            Text {
                                Layout.fillWidth: true
                                text: title
                                color: AppTheme.text
                                font.pixelSize: 15
                                font.bold: true
                                elide: Text.ElideRight
                            }
                            Text {
                                Layout.fillWidth: true
                                text: subtitle
                                color: status === "conflict" ? AppTheme.error : AppTheme.secondaryText
                                font.pixelSize: 13
                                elide: Text.ElideRight
                            }
                        }
                        Rectangle {
                            readonly property color tone: status === "create" ? AppTheme.primary
                                                        : status === "update" ? "#009688" : AppTheme.error
                            implicitWidth: badgeText.implicitWidth + 20
                            implicitHeight: 26
                            radius: 13
                            color: Qt.rgba(tone.r, tone.g, tone.b, 0.14)
                            border.width: 1
                            border.color: tone
                            Text {
                                id: badgeText
                                anchors.centerIn: parent
                                text: badge
                                color: parent.tone
                                font.pixelSize: 13
                                font.bold: true
                            }
                        }
                    }
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            visible: controller.hasPreview
            spacing: 12
            Text {
                objectName: "xlsRowCount"
                Layout.fillWidth: true
                text: "共 " + controller.previewCount + " 行"
                color: AppTheme.text
                font.pixelSize: 15
            }
            Button {
                objectName: "xlsCancelButton"
                text: "取消"
                flat: true
                enabled: !controller.busy
                onClicked: controller.cancel()
            }
            AppButton {
                objectName: "xlsConfirmButton"
                text: "确认建库"
                enabled: !controller.busy
                onClicked: controller.confirm()
            }
        }
    }

    FileDialog {
        id: openDialog
        objectName: "xlsOpenDialog"
        title: "选择 Excel 导入"
        fileMode: FileDialog.OpenFile
        nameFilters: ["Excel (*.xlsx)"]
        onAccepted: controller.previewFile(selectedFile.toString())
    }

    FileDialog {
        id: saveDialog
        objectName: "xlsTemplateSaveDialog"
        title: "下载模板"
        fileMode: FileDialog.SaveFile
        nameFilters: ["Excel (*.xlsx)"]
        defaultSuffix: "xlsx"
        acceptLabel: "保存"
        rejectLabel: "取消"
        currentFolder: controller.templateFolderUrl
        selectedFile: controller.templateFileUrl
        onAccepted: controller.saveTemplateTo(saveDialog.selectedFile)
        onRejected: controller.cancelTemplateSave()
    }
}
