import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// "首页功能": which functions stand on the dashboard's home column and which
// in the more-features list, and in what order.
ProfileFeaturePage {
    id: root
    objectName: "homeFunctionsView"
    icon: "dashboard"
    label: AppStrings.text("首页功能", "Home Functions")

    ColumnLayout {
        anchors.fill: parent
        spacing: 16

        Text {
            Layout.fillWidth: true
            text: AppStrings.text("拖动排序，使用按钮在「首页」与「更多功能」之间移动",
                                  "Drag to reorder; use the button to move between Home and More")
            color: AppTheme.secondaryText
            font.pixelSize: 14
            wrapMode: Text.Wrap
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 20

            FunctionCard {
                title: AppStrings.text("首页", "Home")
                Column {
                    width: parent.width
                    HomeFunctionRow {
                        objectName: "home_preview"
                        width: parent.width
                        functionId: "preview"
                        note: AppStrings.text("置顶", "Pinned")
                        draggable: false
                    }
                    HomeFunctionRow {
                        objectName: "home_stockIn"
                        width: parent.width
                        functionId: "stockIn"
                        note: AppStrings.text("固定", "Fixed")
                        draggable: false
                    }
                    HomeFunctionList {
                        objectName: "homeMovableList"
                        width: parent.width
                        ids: HomeFunctionsModel.homeMovable
                        rowPrefix: "home_"
                        moveIcon: "arrow_forward"
                        noteFor: (id) => HomeFunctionsModel.definition(id).constraint === "flexible"
                                        ? "" : AppStrings.text("锁定首页", "Home only")
                        moveTextFor: (id) => HomeFunctionsModel.definition(id).constraint === "flexible"
                                            ? AppStrings.text("移到更多功能", "Move to More") : ""
                        onReordered: (oldIndex, newIndex) => HomeFunctionsModel.reorderHomeMovable(oldIndex, newIndex)
                        onMoveRequested: (id) => HomeFunctionsModel.moveToMore(id)
                    }
                }
            }

            FunctionCard {
                title: AppStrings.text("更多功能", "More Features")
                HomeFunctionList {
                    objectName: "moreList"
                    width: parent.width
                    ids: HomeFunctionsModel.more
                    rowPrefix: "more_"
                    moveIcon: "arrow_back"
                    noteFor: (id) => HomeFunctionsModel.definition(id).constraint === "flexible"
                                    ? "" : AppStrings.text("锁定", "Locked")
                    moveTextFor: (id) => HomeFunctionsModel.definition(id).constraint === "flexible"
                                        ? AppStrings.text("移到首页", "Move to Home") : ""
                    onReordered: (oldIndex, newIndex) => HomeFunctionsModel.reorderMore(oldIndex, newIndex)
                    onMoveRequested: (id) => HomeFunctionsModel.moveToHome(id)
                }
            }
        }
    }

    component FunctionCard: AppCard {
        id: card
        property string title
        default property alias content: body.data
        Layout.fillWidth: true
        Layout.fillHeight: true
        Layout.preferredWidth: 1

        Text {
            id: heading
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: 16
            text: card.title
            color: AppTheme.text
            font.pixelSize: 17
            font.bold: true
        }
        Flickable {
            anchors.top: heading.bottom
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 12
            clip: true
            contentHeight: body.childrenRect.height
            interactive: contentHeight > height
            Item {
                id: body
                width: parent.width
            }
        }
    }
}
