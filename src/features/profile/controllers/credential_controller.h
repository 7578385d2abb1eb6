#pragma once

#include "features/profile/data/profile_data_model.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

// The credential page of one clerk: the token behind the QR code, its reset,
// and the QR code saved as an image to hand on.
class CredentialController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(ProfileDataModel* profileData READ profileData WRITE setProfileData NOTIFY dependenciesChanged)
    Q_PROPERTY(QString clerkId READ clerkId NOTIFY clerkChanged)
    Q_PROPERTY(QString name READ name NOTIFY clerkChanged)
    Q_PROPERTY(QString memberId READ memberId NOTIFY clerkChanged)
    Q_PROPERTY(QString token READ token NOTIFY clerkChanged)
    Q_PROPERTY(bool resetting READ resetting NOTIFY busyChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY busyChanged)

public:
    static constexpr int kImageSize = 720;

    explicit CredentialController(QObject* parent = nullptr);
    ~CredentialController() override;

    // Letters and digits of ASCII, "_" and the ideographs U+4E00 … U+9FA5
    // stay; every other character becomes "_".
    static QString sanitizedName(const QString& name);
    // "登录凭证_" + the sanitised name + ".png".
    static QString imageFileName(const QString& name);
    // Writes the 720 × 720 QR image of `token` into `directory`; the path, or "" on failure.
    static QString writeImage(const QString& token, const QString& name, const QString& directory);

    ProfileDataModel* profileData() const { return m_profile; }
    void setProfileData(ProfileDataModel* model);
    QString clerkId() const { return m_clerkId; }
    QString name() const { return m_name; }
    QString memberId() const { return m_memberId; }
    QString token() const { return m_token; }
    bool resetting() const { return m_resetting; }
    bool saving() const { return m_saving; }

    Q_INVOKABLE void begin(const QString& clerkId, const QString& name, const QString& memberId, const QString& token);
    Q_INVOKABLE void resetToken() { resetTokenTask(); }
    QCoro::Task<> resetTokenTask();
    // Writes the image to the temporary directory and hands it to the desktop.
    Q_INVOKABLE void saveImage();
    // Where saveImage() writes; the temporary directory unless a test says otherwise.
    void setImageDirectory(const QString& directory) { m_imageDirectory = directory; }
    // What happens with the written file; by default the desktop opens it.
    void setShareHandler(std::function<bool(const QString& path, const QString& title)> handler)
    {
        m_share = std::move(handler);
    }

signals:
    void dependenciesChanged();
    void clerkChanged();
    void busyChanged();
    void message(const QString& text);

private:
    QPointer<ProfileDataModel> m_profile;
    QString m_clerkId;
    QString m_name;
    QString m_memberId;
    QString m_token;
    bool m_resetting = false;
    bool m_saving = false;
    void removeImage();

    QString m_imageDirectory;
    QString m_imagePath;  // the picture made for sharing, deleted when sharing ends
    std::function<bool(const QString&, const QString&)> m_share;
};
