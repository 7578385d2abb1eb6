/*
 * Holds one clerk's sign-in token, asks the profile model for a new one and exports the token as a
 * QR picture. Calling begin() sets the clerk that the later reset and save work on. At most one
 * picture path is remembered, and the file behind it is deleted on a change of clerk, before
 * another save, after a failed share and on destruction. Results reach the view through signals,
 * with separate flags for a running reset and a running save.
 */
#include "credential_controller.h"

#include "qr_code.h"

#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>

Q_LOGGING_CATEGORY(lcCredential, "stockmere.profile.credential")

namespace {

bool openOnDesktop(const QString& path, const QString&)
{
    // No share sheet on the desktop: the image opens in the system's viewer.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace

CredentialController::CredentialController(QObject* parent)
    : QObject(parent),
      // The support directory's own scratch folder: the picture is a sign-in credential.
      m_imageDirectory(QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("tmp"))),
      m_share(&openOnDesktop)
{
}

CredentialController::~CredentialController()
{
    removeImage();
}

// Safe to call repeatedly: with no remembered path nothing is deleted, and the path is cleared
// afterwards even if the deletion failed.
void CredentialController::removeImage()
{
    if (!m_imagePath.isEmpty())
        QFile::remove(m_imagePath);
    m_imagePath.clear();
}

void CredentialController::setProfileData(ProfileDataModel* model)
{
    if (m_profile == model)
        return;
    m_profile = model;
    emit dependenciesChanged();
}

QString CredentialController::sanitizedName(const QString& name)
{
    QString out;
    // Going by code points, not UTF-16 units, turns a character outside the basic plane into one
    // "_" instead of two. "Li 王" becomes "Li_王".
    for (const char32_t c : name.toUcs4()) {
        const bool keep = (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z') || (c >= U'0' && c <= U'9')
            || c == U'_' || (c >= 0x4E00 && c <= 0x9FA5);
        if (keep)
            out.append(QString::fromUcs4(&c, 1));
        else
            out.append(QLatin1Char('_'));
    }
    return out;
}

QString CredentialController::imageFileName(const QString& name)
{
    return QStringLiteral("登录凭证_") + sanitizedName(name) + QStringLiteral(".png");
}

QString CredentialController::writeImage(const QString& token, const QString& name, const QString& directory)
{
    // A null image means the token was empty or could not be encoded; nothing on disk has been
    // touched by then.
    const QImage image = QrCode::render(token, kImageSize);
    if (image.isNull())
        return {};
    if (!QDir().mkpath(directory))
        return {};
    const auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // The owner needs the execute bit to enter the directory. This also narrows a directory that
    // already existed, so it should be one used for nothing else.
    if (!QFile::setPermissions(directory, ownerOnly | QFileDevice::ExeOwner))
        return {};
    const QString path = QDir(directory).filePath(imageFileName(name));
    // QSaveFile writes to a temporary file and renames it on commit, so a failed write leaves no
    // half picture under the final name.
    QSaveFile file(path);
    // The order matters: permissions are narrowed before the first byte of the picture is written,
    // and the chain stops at the first step that fails.
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnly) || !image.save(&file, "PNG")
        || !file.commit()) {
        qCWarning(lcCredential) << "cannot write the credential image" << file.errorString();
        return {};
    }
    return path;
}

void CredentialController::begin(const QString& clerkId, const QString& name, const QString& memberId,
                                 const QString& token)
{
    // A new clerk: the previous one's picture has no reason to stay.
    removeImage();
    m_clerkId = clerkId;
    m_name = name;
    m_memberId = memberId;
    m_token = token;
    emit clerkChanged();
}

// A failed reset keeps the old token. The flag is set before the wait, so a second call meanwhile
// returns at once.
QCoro::Task<> CredentialController::resetTokenTask()
{
    if (!m_profile || m_resetting)
        co_return;
    // Both objects can be destroyed while the request runs. Once self is null no member may be
    // touched; a lost profile only costs the server's text.
    QPointer<CredentialController> self(this);
    QPointer<ProfileDataModel> profile = m_profile;
    m_resetting = true;
    emit busyChanged();
    const std::optional<QString> token = co_await profile->resetClerkToken(m_clerkId);
    if (!self)
        co_return;
    m_resetting = false;
    emit busyChanged();
    if (token) {
        m_token = *token;
        emit clerkChanged();
    }
    // The server's own text wins for success and failure alike; the fixed texts stand in when it
    // is empty or the model is gone.
    const QString serverText = profile ? profile->lastMessage() : QString();
    if (!serverText.isEmpty())
        emit message(serverText);
    else
        emit message(token ? QStringLiteral("凭证已重置") : QStringLiteral("重置失败，请稍后再试"));
}

void CredentialController::saveImage()
{
    if (m_token.isEmpty() || m_saving)
        return;
    m_saving = true;
    emit busyChanged();
    // The old picture must go before m_imagePath is overwritten, or its file would stay behind
    // with nothing left to delete it.
    removeImage();
    const QString path = writeImage(m_token, m_name, m_imageDirectory);
    m_imagePath = path;
    // An empty path or a missing handler counts as a failure, and the handler is not called for a
    // picture that was not written.
    const bool shared = !path.isEmpty() && m_share && m_share(path, m_name + QStringLiteral(" · 登录凭证"));
    // Sharing is over when the view closes (or another picture is made); a failed one ends now.
    if (!shared)
        removeImage();
    m_saving = false;
    emit busyChanged();
    if (!shared)
        emit message(QStringLiteral("保存失败，请稍后再试"));
}
