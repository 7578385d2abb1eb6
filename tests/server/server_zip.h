#pragma once

// Zip archives for the server tests, built with libzip as the application does.
// Only the tst_server_* programs link libzip.

#include "support/test_support.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <zip.h>

#include <utility>

using Entries = QList<std::pair<QString, QByteArray>>;

// A zip archive holding the given entries; empty on any failure.
inline QByteArray makeZip(const Entries& entries)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("archive.zip"));
    int error = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return {};
    for (const auto& [name, bytes] : entries) {
        zip_source_t* source = zip_source_buffer(archive, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
        if (!source || zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(source);
            zip_discard(archive);
            return {};
        }
    }
    // Entries are read from the byte arrays here, which are still alive.
    if (zip_close(archive) != 0) {
        zip_discard(archive);
        return {};
    }
    return TestSupport::readAll(path);
}
