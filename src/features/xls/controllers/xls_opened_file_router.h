#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class AppRouter;

// Workbooks the operating system asks the application to open go to the
// import page. A page is pushed only on top of a signed-in page, so a file
// that comes with the launch waits until the splash and the sign-in are done.
class XlsOpenedFileRouter : public QObject {
    Q_OBJECT

public:
    explicit XlsOpenedFileRouter(AppRouter& router, QObject* parent = nullptr);

    void route(const QString& path);
    const QStringList& waiting() const { return m_waiting; }

private:
    bool ready() const;
    void pushWaiting();

    AppRouter& m_router;
    QStringList m_waiting;
};
