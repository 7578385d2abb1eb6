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
    // Every code read is reported, each once per time it comes into view; the scan never ends by itself.
    Q_PROPERTY(bool continuous READ continuous WRITE setContinuous NOTIFY continuousChanged)

public:
    explicit CameraBarcodeScanner(QObject* parent = nullptr);
    ~CameraBarcodeScanner() override;

    QVideoSink* videoSink() const { return m_sink; }
    void setVideoSink(QVideoSink* sink);
    bool handled() const { return m_detection.handled(); }
    bool continuous() const { return m_detection.continuous(); }
    void setContinuous(bool continuous);

    // One detection report: the raw values of the barcodes found, in order.
    Q_INVOKABLE void report(const QStringList& rawValues);

signals:
    void videoSinkChanged();
    void handledChanged();
    void continuousChanged();
    void codeFound(const QString& code);

private:
    void onFrame(const QVideoFrame& frame);

    QPointer<QVideoSink> m_sink;
    QMetaObject::Connection m_frameConnection;
    QFutureWatcher<QStringList> m_decoding;
    BarcodeReading::Detection m_detection;
};
