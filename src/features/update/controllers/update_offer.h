/*
 * Wraps the AppUpdateInfo of a found update in a QObject, so that QML can read it and signals can
 * carry it as a pointer. The info is set once in the constructor and never changes, which the
 * CONSTANT properties rely on.
 */
#pragma once

#include "update/app_update_info.h"

#include <QObject>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

// One update a check found, as the update dialog shows it.
class UpdateOffer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("offers come from an update check")
    Q_PROPERTY(QString versionName READ versionName CONSTANT)
    Q_PROPERTY(int versionCode READ versionCode CONSTANT)
    Q_PROPERTY(QString fileSizeText READ fileSizeText CONSTANT)
    Q_PROPERTY(QStringList modifyLines READ modifyLines CONSTANT)
    Q_PROPERTY(bool mandatory READ mandatory CONSTANT)
    Q_PROPERTY(bool fromStore READ fromStore CONSTANT)

public:
    // The info is taken by value and moved in, so the offer outlives the check result it came
    // from; a parent owns the offer.
    explicit UpdateOffer(AppUpdateInfo info, QObject* parent = nullptr) : QObject(parent), m_info(std::move(info)) {}

    // The reference lasts only as long as the offer, so a caller that awaits in between needs a
    // copy.
    const AppUpdateInfo& info() const { return m_info; }
    QString versionName() const { return m_info.versionName; }
    int versionCode() const { return m_info.versionCode; }
    QString fileSizeText() const { return m_info.fileSizeText(); }
    QStringList modifyLines() const { return m_info.modifyLines(); }
    bool mandatory() const { return m_info.isMandatory(); }
    bool fromStore() const { return m_info.source == UpdateSource::macAppStore; }

private:
    AppUpdateInfo m_info;
};
