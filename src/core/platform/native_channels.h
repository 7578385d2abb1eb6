#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>

#include <functional>
#include <optional>
#include <vector>

// Files the operating system asks the application to open. The native side
// delivers them through handleOpenFile(); a path that arrives before the
// listener is set waits as the pending file.
class FileOpenChannel {
public:
    using Listener = std::function<void(const QString& path)>;
    using PendingFileQuery = std::function<std::optional<QString>()>;

    // Runs once; asks the native side for the file the application was launched with.
    void initialize(const PendingFileQuery& getPendingFile);
    bool isInitialized() const { return m_initialized; }

    // The native side's "openFile"; any value, its text form is used.
    void handleOpenFile(const QVariant& argument);

    // Sets the listener; a pending path is cleared and handed over at once.
    void setListener(Listener listener);
    const std::optional<QString>& pendingOpenedFile() const { return m_pending; }

private:
    void dispatch(const QString& path);

    bool m_initialized = false;
    Listener m_listener;
    std::optional<QString> m_pending;
};

struct NativeLifecycleEvent {
    QString state;
    QString platform;
    bool isTablet = false;

    static NativeLifecycleEvent fromMap(const QVariantMap& map);
    QString toString() const;
};

// Lifecycle notices of the native host; desktops send none.
class NativeLifecycleChannel {
public:
    using Listener = std::function<void(const NativeLifecycleEvent&)>;

    void initialize() { m_initialized = true; }
    bool isInitialized() const { return m_initialized; }
    void addListener(Listener listener) { m_listeners.push_back(std::move(listener)); }
    // The native side's call; only "nativeLifecycle" with a map is understood.
    void handleCall(const QString& method, const QVariant& arguments);

private:
    bool m_initialized = false;
    std::vector<Listener> m_listeners;
};

// Opens a page in the system browser: the native side first, then the
// platform's generic URL launcher.
class SystemBrowserLauncher {
public:
    // nullopt: no native side or a platform error; otherwise its answer.
    using NativeOpen = std::function<std::optional<bool>(const QUrl&)>;
    using GenericOpen = std::function<bool(const QUrl&)>;

    SystemBrowserLauncher();
    void setNativeOpen(NativeOpen native) { m_native = std::move(native); }
    void setGenericOpen(GenericOpen generic) { m_generic = std::move(generic); }

    bool open(const QUrl& url) const;

private:
    NativeOpen m_native;
    GenericOpen m_generic;
};
