#pragma once

#include "features/scanner/data/barcode_reading.h"

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QVideoFrame>
#include <QVideoSink>
#include <QtQml/qqmlregistration.h>

// Reads barcodes from the frames of a camera view: one frame at a time is
// decoded off the UI thread (frames that arrive meanwhile are skipped), and the
// first report with a non-empty value closes the scan with that code.
class CameraBarcodeScanner : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVideoSink* videoSink READ videoSink WRITE setVideoSink NOTIFY videoSinkChanged)
    Q_PROPERTY(bool handled READ handled NOTIFY handledChanged)

public:
    explicit CameraBarcodeScanner(QObject* parent = nullptr);
    ~CameraBarcodeScanner() override;

    QVideoSink* videoSink() const { return m_sink; }
    void setVideoSink(QVideoSink* sink);
    bool handled() const { return m_detection.handled(); }

    // One detection report: the raw values of the barcodes found, in order.
    Q_INVOKABLE void report(const QStringList& rawValues);

signals:
    void videoSinkChanged();
    void handledChanged();
    void codeFound(const QString& code);

private:
    void onFrame(const QVideoFrame& frame);

    QPointer<QVideoSink> m_sink;
    QMetaObject::Connection m_frameConnection;
    QFutureWatcher<QStringList> m_decoding;
    BarcodeReading::Detection m_detection;
};
