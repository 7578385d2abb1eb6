import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Stockmere
import Stockmere.State

// The signed-in home: the top bar, the module panel with one card per home
// function, and the workspace with the chosen section or sales panel.
Rectangle {
    id: root
    objectName: "dashboardPage"
    property var routeExtra
    readonly property alias controller: dashboard
    readonly property alias moreSheet: moreSheet

    color: AppTheme.pageBackground

    DashboardController {
        id: dashboard
        objectName: "dashboardController"
        database: AppDatabase
        authModel: AuthModel
        profileData: ProfileDataModel
        dataSync: DataSyncService
        warehouseModel: WarehouseModel
        settings: AppSettingsModel
        partyMemory: PartyMemory
        router: AppRouter
        onBanDialogRequested: {
            banDialog.message = AuthModel.lastMessage
            banDialog.open()
        }
        onToastRequested: (zh, en) => AppToast.show(AppStrings.text(zh, en))
    }

    // The first frame shows before anything is read.
    Component.onCompleted: Qt.callLater(dashboard.start)

    ColumnLayout {
        anchors.fill: parent
        anchors.leftMargin: 28
        anchors.topMargin: 22
        anchors.rightMargin: 28
        anchors.bottomMargin: 26
        spacing: 22

        DashboardTopBar {
            Layout.fillWidth: true
            controller: dashboard
            onSwitchWarehouse: switcher.open()
        }

        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 24

            DashboardModulePanel {
                id: modulePanel
                objectName: "modulePanel"
                Layout.preferredWidth: Math.max(280, Math.min(360, root.width * 0.28))
                Layout.fillHeight: true
                controller: dashboard
                onChosen: (name) => dashboard.handleFunction(name, false)
                onMoreRequested: (anchorRect) => moreSheet.openAt(anchorRect)
            }

            WorkspacePanel {
                Layout.fillWidth: true
                Layout.fillHeight: true
                controller: dashboard
            }
        }
    }

    MoreFeaturesSheet {
        id: moreSheet
        fallbackWidth: Math.max(280, Math.min(360, root.width * 0.28))
        onChosen: (name) => dashboard.handleFunction(name, true)
    }

    WarehouseSwitcherDialog {
        id: switcher
    }

    BanDialog {
        id: banDialog
    }
}
