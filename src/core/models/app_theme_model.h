#pragma once

#include "storage/json_file_store.h"

#include <QObject>
#include <functional>

class AppThemeModeHolder {
    Q_GADGET
public:
    // QML needs upper-case enum values; the stored names are "light", "dark", "auto".
    enum class Mode { Light, Dark, Auto };
    Q_ENUM(Mode)
};
using AppThemeMode = AppThemeModeHolder::Mode;

// The light/dark/auto choice, saved on every change.
class AppThemeModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(AppThemeModeHolder::Mode mode READ mode WRITE setMode NOTIFY changed)
    Q_PROPERTY(QString modeName READ modeName NOTIFY changed)
    Q_PROPERTY(bool isDark READ isDark NOTIFY changed)

public:
    static inline const QString kFileName = QStringLiteral("theme_pref.json");

    explicit AppThemeModel(const QString& supportDirectory, QObject* parent = nullptr);

    static QString nameOf(AppThemeMode mode);

    AppThemeMode mode() const { return m_mode; }
    QString modeName() const { return nameOf(m_mode); }

    // The theme actually drawn: `auto` follows the system's choice.
    bool isDark() const;
    void setSystemDarkProvider(std::function<bool()> provider);
    // Call when the system's light/dark choice changed.
    void systemAppearanceChanged() { emit changed(); }

    void restore();
    void setMode(AppThemeMode mode);
    Q_INVOKABLE void setModeByName(const QString& name);

signals:
    void changed();

private:
    JsonFileStore m_store;
    AppThemeMode m_mode = AppThemeMode::Auto;
    std::function<bool()> m_systemDark;
};
