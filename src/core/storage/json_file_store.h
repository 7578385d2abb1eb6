#pragma once

#include <QString>
#include <nlohmann/json.hpp>

// One named JSON preference file in the support directory. Reading never
// fails and writing never throws: preferences must not stop the application.
class JsonFileStore {
public:
    JsonFileStore(QString directory, QString fileName);

    QString path() const;
    const QString& fileName() const { return m_fileName; }

    // The file's top-level object; any problem (missing, blank, invalid JSON,
    // not an object, unreadable) gives an empty object.
    nlohmann::ordered_json load() const;

    // Writes the object as compact JSON, atomically (temporary file, flush,
    // rename), so a crash mid-write leaves the previous file intact.
    // Returns false on failure; callers ignore it by design.
    bool save(const nlohmann::ordered_json& map) const;

private:
    QString m_directory;
    QString m_fileName;
};
