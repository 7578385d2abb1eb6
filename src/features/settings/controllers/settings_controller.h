#pragma once

#include "models/app_settings_model.h"
#include "models/app_theme_model.h"
#include "models/warehouse_model.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The settings page's own behaviour: the warehouse choice with its message,
// the three switches that stand for stored toggles, and the reset.
class SettingsController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(AppSettingsModel* settings READ settings WRITE setSettings NOTIFY inputsChanged)
    Q_PROPERTY(AppThemeModel* theme MEMBER m_theme NOTIFY inputsChanged)
    Q_PROPERTY(WarehouseModel* warehouses MEMBER m_warehouses NOTIFY inputsChanged)
    // "显示零库存商品": the inverse of the "hideNoStock" switch.
    Q_PROPERTY(bool showZeroStock READ showZeroStock WRITE setShowZeroStock NOTIFY togglesChanged)
    // "出入库提示音": the "voiceOn" switch.
    Q_PROPERTY(bool operationSound READ operationSound WRITE setOperationSound NOTIFY togglesChanged)
    // "低库存提醒": the dashboard's low-stock alerts, off when "lowStockAlertOff" is set.
    Q_PROPERTY(bool lowStockAlert READ lowStockAlert WRITE setLowStockAlert NOTIFY togglesChanged)

public:
    static inline const QString kHideNoStock = QStringLiteral("hideNoStock");
    static inline const QString kVoiceOn = QStringLiteral("voiceOn");
    static inline const QString kLowStockAlertOff = QStringLiteral("lowStockAlertOff");

    explicit SettingsController(QObject* parent = nullptr);

    AppSettingsModel* settings() const { return m_settings; }
    void setSettings(AppSettingsModel* settings);

    bool showZeroStock() const { return !toggle(kHideNoStock); }
    void setShowZeroStock(bool on) { setToggle(kHideNoStock, !on); }
    bool operationSound() const { return toggle(kVoiceOn); }
    void setOperationSound(bool on) { setToggle(kVoiceOn, on); }
    bool lowStockAlert() const { return !toggle(kLowStockAlertOff); }
    void setLowStockAlert(bool on) { setToggle(kLowStockAlertOff, !on); }

    // Switches the current warehouse and says so ("已切换到「…」" / "切换失败").
    Q_INVOKABLE bool switchWarehouse(int id);
    // Settings back to their defaults (switches included) and the theme to `auto`.
    Q_INVOKABLE void resetToDefaults();

signals:
    void inputsChanged();
    void togglesChanged();
    void message(const QString& zh, const QString& en);

private:
    bool toggle(const QString& key) const { return m_settings && m_settings->toggle(key); }
    void setToggle(const QString& key, bool value);

    QPointer<AppSettingsModel> m_settings;
    QPointer<AppThemeModel> m_theme;
    QPointer<WarehouseModel> m_warehouses;
    QMetaObject::Connection m_settingsConnection;
};
