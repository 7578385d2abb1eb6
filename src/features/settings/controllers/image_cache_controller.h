#pragma once

#include "ui/goods_pictures.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

// The goods icon cache of the settings page: its size, measured off the UI
// thread, and clearing it (files, index and the pictures held in memory).
class ImageCacheController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(GoodsPictures* pictures READ pictures WRITE setPictures NOTIFY picturesChanged)
    // False while a size is being measured ("统计缓存大小中…").
    Q_PROPERTY(bool sizeKnown READ sizeKnown NOTIFY sizeChanged)
    Q_PROPERTY(QString sizeText READ sizeText NOTIFY sizeChanged)
    Q_PROPERTY(bool clearing READ clearing NOTIFY sizeChanged)

public:
    explicit ImageCacheController(QObject* parent = nullptr);

    GoodsPictures* pictures() const { return m_pictures; }
    void setPictures(GoodsPictures* pictures);
    bool sizeKnown() const { return m_sizeKnown; }
    QString sizeText() const { return formatSize(m_bytes); }
    bool clearing() const { return m_clearing; }

    // "512 B", "1.5 KB", "2.0 MB".
    static QString formatSize(qint64 bytes);
    // All files under the directory, recursively; 0 when it does not exist.
    static qint64 directoryBytes(const QString& directory);

    Q_INVOKABLE void measure() { measureTask(); }
    QCoro::Task<> measureTask();
    // Deletes the icon directory, rebuilds the index, forgets the pictures in
    // memory, measures again and says how much was freed.
    Q_INVOKABLE void clear() { clearTask(); }
    QCoro::Task<> clearTask();

signals:
    void picturesChanged();
    void sizeChanged();
    void message(const QString& zh, const QString& en);

private:
    QPointer<GoodsPictures> m_pictures;
    bool m_sizeKnown = false;
    bool m_clearing = false;
    qint64 m_bytes = 0;
    // Answers of an older measurement are dropped.
    quint64 m_ticket = 0;
};
