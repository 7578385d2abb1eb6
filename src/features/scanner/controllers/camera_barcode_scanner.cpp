/*
 * Takes frames from a video sink, decodes them on a pool thread and passes the texts through the
 * detection state back on this object's thread. A frame goes from onFrame into the future, whose
 * finished signal hands the result to report, and report emits codeFound when a code is taken.
 */
#include "camera_barcode_scanner.h"

#include <QtConcurrent/QtConcurrentRun>

CameraBarcodeScanner::CameraBarcodeScanner(QObject* parent) : QObject(parent)
{
    connect(&m_decoding, &QFutureWatcher<QStringList>::finished, this, [this] {
        if (!m_decoding.isCanceled())
            report(m_decoding.result());
    });
}

CameraBarcodeScanner::~CameraBarcodeScanner()
{
    // A decode still running holds only its own copy of the frame.
    m_decoding.waitForFinished();
}

void CameraBarcodeScanner::setVideoSink(QVideoSink* sink)
{
    if (m_sink == sink)
        return;
    // Without this the previous sink, if still alive, would go on feeding frames beside the new
    // one.
    if (m_frameConnection)
        disconnect(m_frameConnection);
    m_sink = sink;
    if (sink)
        m_frameConnection = connect(sink, &QVideoSink::videoFrameChanged, this, &CameraBarcodeScanner::onFrame);
    emit videoSinkChanged();
}

void CameraBarcodeScanner::setContinuous(bool continuous)
{
    if (continuous == m_detection.continuous())
        return;
    m_detection.setContinuous(continuous);
    emit continuousChanged();
}

void CameraBarcodeScanner::onFrame(const QVideoFrame& frame)
{
    // A frame arriving during a decode is dropped, not queued, so a slow decode cannot build up a
    // backlog.
    if (m_detection.handled() || m_decoding.isRunning() || !frame.isValid())
        return;
    m_decoding.setFuture(QtConcurrent::run([frame] {
        QVideoFrame copy(frame);
        return BarcodeReading::decode(copy.toImage());
    }));
}

void CameraBarcodeScanner::report(const QStringList& rawValues)
{
    const bool wasHandled = m_detection.handled();
    const auto code = m_detection.take(rawValues);
    if (!code)
        return;
    if (!wasHandled)
        emit handledChanged();
    emit codeFound(*code);
}
