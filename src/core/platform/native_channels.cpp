/*
 * Passes events from the native host to the application and opens web pages outside it. Opened
 * files go through dispatch(), which calls the listener or keeps one pending path until
 * setListener() delivers it. Lifecycle calls become events sent to the registered listeners, and
 * the browser launcher tries two openers in turn.
 */
#include "platform/native_channels.h"

#include <QDebug>
#include <QDesktopServices>
#include <QLoggingCategory>

// The desktop file-open host declares this category and logs through it, so the definition must
// stay outside any anonymous namespace.
Q_LOGGING_CATEGORY(lcChannels, "stockmere.platform")

void FileOpenChannel::initialize(const PendingFileQuery& getPendingFile)
{
    if (m_initialized)
        return;
    // Set before the query runs, so a call made from within it returns at once. A call without a
    // query also uses up the single run.
    m_initialized = true;
    if (!getPendingFile)
        return;
    const std::optional<QString> pending = getPendingFile();
    if (pending && !pending->trimmed().isEmpty())
        dispatch(pending->trimmed());
}

void FileOpenChannel::handleOpenFile(const QVariant& argument)
{
    const QString path = argument.toString().trimmed();
    if (path.isEmpty())
        return;
    dispatch(path);
}

void FileOpenChannel::setListener(Listener listener)
{
    m_listener = std::move(listener);
    if (m_listener && m_pending) {
        const QString path = *m_pending;
        // Cleared before the call, so a listener that sets a new listener does not cause the same
        // path to be delivered twice.
        m_pending.reset();
        m_listener(path);
    }
}

void FileOpenChannel::dispatch(const QString& path)
{
    qCInfo(lcChannels).noquote() << "FileOpenChannel openFile: " + path;
    if (m_listener)
        m_listener(path);
    else
        m_pending = path; // a later path replaces an earlier pending one
}

NativeLifecycleEvent NativeLifecycleEvent::fromMap(const QVariantMap& map)
{
    NativeLifecycleEvent event;
    const QVariant state = map.value(QStringLiteral("state"));
    const QVariant platform = map.value(QStringLiteral("platform"));
    const QVariant tablet = map.value(QStringLiteral("isTablet"));
    event.state = state.isValid() && !state.isNull() ? state.toString() : QString();
    event.platform = platform.isValid() && !platform.isNull() ? platform.toString() : QString();
    // Only a real boolean counts: the text "true" or the number 1 gives false.
    event.isTablet = tablet.typeId() == QMetaType::Bool && tablet.toBool();
    return event;
}

QString NativeLifecycleEvent::toString() const
{
    return QStringLiteral("NativeLifecycleEvent(state: %1, platform: %2, isTablet: %3)")
        .arg(state, platform, isTablet ? QStringLiteral("true") : QStringLiteral("false"));
}

void NativeLifecycleChannel::handleCall(const QString& method, const QVariant& arguments)
{
    if (method != QLatin1String("nativeLifecycle") || arguments.typeId() != QMetaType::QVariantMap)
        return;
    const NativeLifecycleEvent event = NativeLifecycleEvent::fromMap(arguments.toMap());
    qCInfo(lcChannels).noquote() << "Native lifecycle: " + event.toString();
    // Iterating over the copy keeps the loop valid when the original vector grows; a listener
    // added meanwhile hears the next event first.
    const auto listeners = m_listeners; // a listener may register another
    for (const Listener& listener : listeners)
        listener(event);
}

SystemBrowserLauncher::SystemBrowserLauncher()
    : m_generic([](const QUrl& url) { return QDesktopServices::openUrl(url); })
{
}

bool SystemBrowserLauncher::open(const QUrl& url) const
{
    if (m_native) {
        // A native answer of false is treated like no answer, and the generic opener still gets
        // its turn.
        if (const std::optional<bool> answer = m_native(url); answer && *answer)
            return true;
    }
    return m_generic ? m_generic(url) : false;
}
