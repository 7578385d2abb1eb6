// Builds the two Debian packages from this build tree, unpacks them into a
// scratch root and checks what an installation would get: files, control
// fields, the desktop entry, the service unit, the maintainer scripts, and a
// server started from the unpacked package.

#include "server/server_test_client.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#ifndef STOCKMERE_BUILD_DIR
#error "STOCKMERE_BUILD_DIR must name the build tree to package"
#endif

namespace {

const QString kXlsxMime = QStringLiteral("application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
// Starts with a slash, so it can be appended directly to an unpacked root and also passed
// unchanged to systemd-analyze, where --root supplies the prefix.
const QString kUnitPath = QStringLiteral("/lib/systemd/system/stockmere-server.service");
const QString kDataDir = QStringLiteral("/var/lib/stockmere-server");

// Result of one finished command. The exit code stays -1 when the program could not be started or
// died from a signal, so ok() is true only for a normal exit with status 0.
struct Run {
    int exitCode = -1;
    QString output;  // stdout and stderr together
    bool ok() const { return exitCode == 0; }
};

// Runs a command to its end and blocks meanwhile. It never fails the test itself: callers check
// ok() and pass the output to QVERIFY2, so the failure message shows what the tool printed.
Run run(const QString& program, const QStringList& args, const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    Run result;
    if (!process.waitForStarted()) {
        result.output = QStringLiteral("cannot run ") + program;
        return result;
    }
    // Gives the child end-of-file on standard input, so a tool that asks a question fails or goes
    // on instead of waiting forever.
    process.closeWriteChannel();
    // -1 switches off QProcess's default limit of 30 seconds, which packaging a large build can
    // exceed.
    process.waitForFinished(-1);
    result.output = QString::fromUtf8(process.readAll());
    // exitCode() means nothing after a crash, so a crash is mapped to -1 and cannot pass for
    // success.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

// Failure text with the command line, the exit code and the output. The output is substituted
// last, so percent signs in it are not taken for placeholders.
QString describe(const QString& program, const QStringList& args, const Run& result)
{
    return QStringLiteral("%1 %2 -> %3\n%4").arg(program, args.join(QLatin1Char(' '))).arg(result.exitCode).arg(result.output);
}

// "Key=value" lines of one group of an ini-style file (desktop entry, unit,
// environment file).
QMultiMap<QString, QString> readGroup(const QString& path, const QString& group)
{
    // A multimap, because unit files may repeat a key; value() then gives the one inserted last. A
    // file that cannot be opened gives an empty map, so callers' comparisons with non-empty values
    // fail.
    QMultiMap<QString, QString> values;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return values;
    bool inGroup = group.isEmpty();  // no group: the lines before any header
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('['))) {
            // Each header switches collecting on or off by comparing the whole line. With
            // "Service" asked for, "[Service]" turns it on and the next "[Install]" turns it off
            // again.
            inGroup = line == QLatin1Char('[') + group + QLatin1Char(']');
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (inGroup && eq > 0)
            values.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
    }
    return values;
}

// Paths relative to root, sorted so that two lists can be compared directly. Directories are not
// listed, so an empty directory in a package goes unnoticed by this function; hidden and special
// files are included so that stray ones show up.
QStringList filesUnder(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(root).relativeFilePath(it.next());
    files.sort();
    return files;
}

// Writes an executable shell script, adding the interpreter line before body. QVERIFY in a helper
// returns from the helper only, so the caller has to look at QTest::currentTestFailed() before
// relying on the script.
void writeScript(const QString& path, const QByteArray& body)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("#!/bin/sh\n" + body);
    file.close();
    QVERIFY(file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
}

} // namespace

// initTestCase() builds and unpacks the packages once, and the tests read the result from the
// members below. The unpacked trees are shared, so a test that needs to change files works in a
// copy or a scratch directory of its own.
class PackagesTest : public QObject {
    Q_OBJECT

private:
    // Holds the built packages, both unpacked trees and the root for unit verification; all of it
    // is removed when the test object is destroyed.
    QTemporaryDir m_work;
    // Architecture as dpkg prints it, for example "amd64". It is part of the package file names
    // and must equal the Architecture field.
    QString m_arch;
    QMap<QString, QString> m_debs;  // package name -> .deb path

    // Where the package's installed files are unpacked, laid out as they would be under "/". Only
    // composes the path; initTestCase() creates the directory.
    QString root(const QString& package) const { return m_work.filePath(QStringLiteral("root/") + package); }
    // Where the package's control directory is unpacked: the maintainer scripts and the conffiles
    // list, which are not among the installed files.
    QString control(const QString& package) const { return m_work.filePath(QStringLiteral("control/") + package); }

    // Asks dpkg-deb for all control fields of the built package, by field name. It runs the tool
    // on each call, so keep the map when reading several fields. A field that is absent reads as
    // an empty string.
    QMap<QString, QString> controlFields(const QString& package)
    {
        QMap<QString, QString> fields;
        const Run info = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_debs.value(package)});
        QString last;
        for (const QString& line : info.output.split(QLatin1Char('\n'))) {
            // A leading space marks a continuation of the field above, as in a long Description.
            // It is joined with a newline; without this step a continuation line holding a colon
            // would be taken for a field of its own.
            if (line.startsWith(QLatin1Char(' ')) && !last.isEmpty()) {
                fields[last] += QLatin1Char('\n') + line.trimmed();
                continue;
            }
            // Only the first colon separates name and value, so "Version: 1:2.0" gives "Version"
            // and "1:2.0".
            const qsizetype colon = line.indexOf(QLatin1Char(':'));
            if (colon > 0) {
                last = line.left(colon);
                fields[last] = line.mid(colon + 1).trimmed();
            }
        }
        return fields;
    }

    // Every package name in Depends, alternatives included, without versions.
    QStringList dependsNames(const QString& package)
    {
        QStringList names;
        for (const QString& alternatives : controlFields(package).value(QStringLiteral("Depends")).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            // "python3:any (>= 3.9) | pypy3" gives "python3" and "pypy3": cutting at the first
            // space drops the version, cutting at the first colon drops the architecture
            // qualifier. Trimming comes first, since the space after a comma or bar would
            // otherwise make the name empty.
            for (const QString& choice : alternatives.split(QLatin1Char('|')))
                names << choice.trimmed().section(QLatin1Char(' '), 0, 0).section(QLatin1Char(':'), 0, 0);
        }
        return names;
    }

private slots:
    // Qt Test runs this before any other slot and runs none of them if it fails or skips, so the
    // tests may take m_arch, m_debs and the unpacked trees for granted.
    void initTestCase()
    {
        QVERIFY(m_work.isValid());
        // Checked up front so that a machine without the Debian tools reports a skip rather than a
        // packaging failure.
        for (const char* tool : {"dpkg-deb", "dpkg-shlibdeps"}) {
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                QSKIP(qPrintable(QStringLiteral("%1 is missing (scripts/install-deps installs it)").arg(QLatin1String(tool))));
        }
        const Run arch = run(QStringLiteral("dpkg"), {QStringLiteral("--print-architecture")});
        QVERIFY2(arch.ok(), qPrintable(arch.output));
        // The output ends in a newline, which would otherwise end up inside the .deb file names.
        m_arch = arch.output.trimmed();

        // Unstripped and compressed with zstd rather than xz: the packages of a
        // sanitizer build are large, and the test checks their contents, not their size.
        const QString out = m_work.filePath(QStringLiteral("out"));
        // The build tree's own CPack configuration is used. -B sends the packages to the temporary
        // directory, so old packages lying in the build tree cannot be picked up, and each -D
        // overrides one setting for this run only.
        const QStringList args {QStringLiteral("--config"), QStringLiteral(STOCKMERE_BUILD_DIR "/CPackConfig.cmake"),
                                QStringLiteral("-B"), out,
                                QStringLiteral("-D"), QStringLiteral("CPACK_STRIP_FILES=OFF"),
                                QStringLiteral("-D"), QStringLiteral("CPACK_DEBIAN_COMPRESSION_TYPE=zstd")};
        const Run cpack = run(QStringLiteral(STOCKMERE_CPACK_COMMAND), args);
        QVERIFY2(cpack.ok(), qPrintable(describe(QStringLiteral("cpack"), args, cpack)));

        for (const QString& package : {QStringLiteral("stockmere"), QStringLiteral("stockmere-server")}) {
            // Debian's name_version_architecture.deb pattern. Looking for the exact name also
            // checks the version and architecture CPack put into it; on failure the message lists
            // what was produced instead.
            const QString deb = QStringLiteral("%1/%2_%3_%4.deb").arg(out, package, QStringLiteral(STOCKMERE_VERSION), m_arch);
            QVERIFY2(QFileInfo::exists(deb), qPrintable(QStringLiteral("no %1 among %2").arg(deb,
                QDir(out).entryList(QDir::Files).join(QLatin1Char(' ')))));
            m_debs.insert(package, deb);
            // dpkg-deb -x unpacks the installed files and -e the control directory. Neither runs
            // maintainer scripts or touches the dpkg database, so nothing gets installed on the
            // host.
            for (const auto& [option, target] : {std::pair {QStringLiteral("-x"), root(package)},
                                                 std::pair {QStringLiteral("-e"), control(package)}}) {
                QVERIFY(QDir().mkpath(target));
                const Run unpack = run(QStringLiteral("dpkg-deb"), {option, deb, target});
                QVERIFY2(unpack.ok(), qPrintable(unpack.output));
            }
        }
        // The loop looks only for the two names it knows; the count catches an additional package,
        // for example from a component newly added to the build.
        QCOMPARE(QDir(out).entryList({QStringLiteral("*.deb")}, QDir::Files).size(), 2);
    }

    // Each package holds exactly its own files: nothing of the other one, no
    // test or benchmark programs, nothing under /usr/local.
    void contents_data()
    {
        // The files column is the complete list for a package, so a newly installed file has to be
        // added here. The executables column repeats those that must have the execute bit.
        QTest::addColumn<QString>("package");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("executables");
        QTest::newRow("application")
            << QStringLiteral("stockmere")
            << QStringList {QStringLiteral("usr/bin/stockmere"), QStringLiteral("usr/bin/stockmere-cli"),
                            QStringLiteral("usr/share/applications/stockmere.desktop"),
                            QStringLiteral("usr/share/icons/hicolor/512x512/apps/stockmere.png")}
            << QStringList {QStringLiteral("usr/bin/stockmere"), QStringLiteral("usr/bin/stockmere-cli")};
        QTest::newRow("server")
            << QStringLiteral("stockmere-server")
            << QStringList {QStringLiteral("etc/default/stockmere-server"), QStringLiteral("lib/systemd/system/stockmere-server.service"),
                            QStringLiteral("usr/bin/stockmere-server")}
            << QStringList {QStringLiteral("usr/bin/stockmere-server")};
    }

    void contents()
    {
        QFETCH(QString, package);
        QFETCH(QStringList, files);
        QFETCH(QStringList, executables);
        QStringList expected = files;
        expected.sort();
        // Compares the whole lists, so a surplus file fails just as a missing one does. Both sides
        // are sorted, which leaves the order in the data rows free.
        QCOMPARE(filesUnder(root(package)), expected);
        for (const QString& file : executables)
            QVERIFY2(QFileInfo(root(package) + QLatin1Char('/') + file).isExecutable(), qPrintable(file));
    }

    void fields_data()
    {
        QTest::addColumn<QString>("package");
        // A minimum, not the full list: dependencies beyond these are accepted, as long as they
        // are not "-dev" packages.
        QTest::addColumn<QStringList>("dependsOn");  // package names Depends must name
        QTest::newRow("application")
            << QStringLiteral("stockmere")
            << QStringList {// found by dpkg-shlibdeps
                            QStringLiteral("libc6"), QStringLiteral("libqt6core6"), QStringLiteral("libqt6quick6"),
                            // loaded at run time
                            QStringLiteral("qml6-module-qtquick"), QStringLiteral("qml6-module-qtquick-controls"),
                            QStringLiteral("qml6-module-qtquick-layouts"), QStringLiteral("qml6-module-qtquick-dialogs"),
                            QStringLiteral("qml6-module-qtquick-shapes"), QStringLiteral("qml6-module-qtmultimedia"),
                            QStringLiteral("fonts-noto-cjk")};
        QTest::newRow("server")
            << QStringLiteral("stockmere-server")
            << QStringList {QStringLiteral("libc6"), QStringLiteral("libssl3"), QStringLiteral("libsqlite3-0"),
                            QStringLiteral("adduser")};
    }

    void fields()
    {
        QFETCH(QString, package);
        QFETCH(QStringList, dependsOn);
        const QMap<QString, QString> fields = controlFields(package);
        QCOMPARE(fields.value(QStringLiteral("Package")), package);
        QCOMPARE(fields.value(QStringLiteral("Version")), QStringLiteral(STOCKMERE_VERSION));
        QCOMPARE(fields.value(QStringLiteral("Architecture")), m_arch);
        QVERIFY(!fields.value(QStringLiteral("Maintainer")).isEmpty());
        QVERIFY(!fields.value(QStringLiteral("Description")).isEmpty());

        // Names only, so a changed version bound does not fail the test. An alternative counts as
        // named even if it is not the first choice.
        const QStringList names = dependsNames(package);
        for (const QString& name : dependsOn)
            QVERIFY2(names.contains(name), qPrintable(name + QStringLiteral(" missing from Depends: ") + names.join(QLatin1String(", "))));
        // A build-time package in Depends would drag the whole tool chain onto a till.
        for (const QString& name : names)
            QVERIFY2(!name.endsWith(QLatin1String("-dev")), qPrintable(name));
    }

    // The QML modules the application imports are loaded at run time, where
    // dpkg-shlibdeps cannot see them: each package holding one must be in Depends.
    void qmlModulesInDepends()
    {
        // A file from the build that records the location of each imported module after the marker
        // "PATH;".
        QFile imports(QStringLiteral(STOCKMERE_QML_IMPORTS_FILE));
        QVERIFY2(imports.open(QIODevice::ReadOnly), qPrintable(imports.fileName()));
        QStringList qmldirs;
        // Captures an absolute path up to the next semicolon or quote: from
        // "PATH;/usr/lib/qml/QtQuick;" it takes "/usr/lib/qml/QtQuick", and the qmldir file in
        // that directory then stands for the module.
        const QRegularExpression pathEntry(QStringLiteral("PATH;(/[^;\"]+)"));
        for (auto match = pathEntry.globalMatch(QString::fromUtf8(imports.readAll())); match.hasNext();) {
            const QString qmldir = match.next().captured(1) + QStringLiteral("/qmldir");
            // Modules from the build tree belong to no Debian package, and dpkg -S exits with an
            // error for a path nobody owns, so they are left out. Paths that do not exist are
            // dropped for the same reason, and a module imported several times is looked up once.
            if (!qmldir.startsWith(QStringLiteral(STOCKMERE_BUILD_DIR "/")) && QFileInfo::exists(qmldir) && !qmldirs.contains(qmldir))
                qmldirs << qmldir;
        }
        // Guards against an empty check: if the format of the imports file changed and the pattern
        // matched nothing, the loop below would have nothing to reject. At least four modules must
        // be found.
        QVERIFY2(qmldirs.size() > 3, qPrintable(qmldirs.join(QLatin1Char(' '))));

        const Run owners = run(QStringLiteral("dpkg"), QStringList {QStringLiteral("-S")} + qmldirs);
        QVERIFY2(owners.ok(), qPrintable(owners.output));
        const QStringList depends = dependsNames(QStringLiteral("stockmere"));
        for (const QString& line : owners.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // dpkg -S prints lines like "qml6-module-qtquick:amd64: /usr/lib/qml/QtQuick/qmldir".
            // The part before the first colon-and-space is "qml6-module-qtquick:amd64", and
            // cutting at the colon leaves the bare name that dependsNames() returns.
            const QString owner = line.section(QStringLiteral(": "), 0, 0).section(QLatin1Char(':'), 0, 0);
            QVERIFY2(depends.contains(owner), qPrintable(owner + QStringLiteral(" (") + line.section(QStringLiteral(": "), 1)
                                                         + QStringLiteral(") is not in Depends")));
        }
    }

    void desktopEntry()
    {
        const QString app = root(QStringLiteral("stockmere"));
        const QString path = app + QStringLiteral("/usr/share/applications/stockmere.desktop");
        const QMultiMap<QString, QString> entry = readGroup(path, QStringLiteral("Desktop Entry"));
        QCOMPARE(entry.value(QStringLiteral("Type")), QStringLiteral("Application"));
        QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("Stockmere"));
        QCOMPARE(entry.value(QStringLiteral("Name[zh_CN]")), QStringLiteral("货栈通"));
        // Lists in desktop entries usually end with a semicolon, hence the skipping of empty
        // parts. Splitting compares whole names, so a longer category that merely contains
        // "Office" does not count.
        const QStringList categories = entry.value(QStringLiteral("Categories")).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QVERIFY(categories.contains(QStringLiteral("Office")));
        QVERIFY(categories.contains(QStringLiteral("Finance")));
        QVERIFY(entry.value(QStringLiteral("MimeType")).split(QLatin1Char(';')).contains(kXlsxMime));

        // The workbook reaches the application as its one file argument.
        const QStringList exec = entry.value(QStringLiteral("Exec")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        // The extra parentheses are needed because the preprocessor would split the macro argument
        // at the comma inside the braces.
        QCOMPARE(exec, (QStringList {QStringLiteral("stockmere"), QStringLiteral("%f")}));
        QVERIFY(QFileInfo(app + QStringLiteral("/usr/bin/") + exec.first()).isExecutable());

        // The Icon key has to be a bare icon name, without directory or extension: "stockmere"
        // leads to stockmere.png in the 512x512 theme directory.
        const QString icon = QStringLiteral("%1/usr/share/icons/hicolor/512x512/apps/%2.png").arg(app, entry.value(QStringLiteral("Icon")));
        QImageReader reader(icon);
        // Format and size come from the image data, so a file of another type renamed to .png, or
        // an icon of another size than its directory promises, fails here.
        QCOMPARE(reader.format(), QByteArray("png"));
        QCOMPARE(reader.size(), QSize(512, 512));

        // Comes last so that the checks above have already run when the tool is absent; the skip
        // loses only the validator's opinion.
        const QString validator = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
        if (validator.isEmpty())
            QSKIP("desktop-file-validate is missing (desktop-file-utils)");
        const Run check = run(validator, {path});
        QVERIFY2(check.ok() && !check.output.contains(QLatin1String("error:")), qPrintable(check.output));
    }

    void serviceUnit()
    {
        const QString server = root(QStringLiteral("stockmere-server"));
        const QString unitFile = server + kUnitPath;
        const QMultiMap<QString, QString> service = readGroup(unitFile, QStringLiteral("Service"));
        QCOMPARE(service.value(QStringLiteral("User")), QStringLiteral("stockmere"));
        // systemd resolves this name below /var/lib, which gives the same directory as kDataDir.
        // The two must change together, along with ReadWritePaths and the --data argument.
        QCOMPARE(service.value(QStringLiteral("StateDirectory")), QStringLiteral("stockmere-server"));
        QCOMPARE(service.value(QStringLiteral("StateDirectoryMode")), QStringLiteral("0750"));
        QCOMPARE(service.value(QStringLiteral("NoNewPrivileges")), QStringLiteral("yes"));
        // "strict" mounts the file system read-only for the service; the data directory stays
        // writable through the ReadWritePaths entry checked below.
        QCOMPARE(service.value(QStringLiteral("ProtectSystem")), QStringLiteral("strict"));
        QCOMPARE(service.value(QStringLiteral("ProtectHome")), QStringLiteral("yes"));
        QCOMPARE(service.value(QStringLiteral("PrivateTmp")), QStringLiteral("yes"));
        QCOMPARE(service.value(QStringLiteral("ReadWritePaths")), kDataDir);
        QCOMPARE(readGroup(unitFile, QStringLiteral("Install")).value(QStringLiteral("WantedBy")), QStringLiteral("multi-user.target"));

        const QStringList exec = service.value(QStringLiteral("ExecStart")).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        QVERIFY(!exec.isEmpty());
        // ExecStart begins with an absolute path, so appending it to the unpacked root finds the
        // packaged binary and not one installed on the host.
        QVERIFY2(QFileInfo(server + exec.first()).isExecutable(), qPrintable(exec.first()));
        // The value is the word after the option. If the option is missing, indexOf() gives -1 and
        // the index becomes 0, which is the program path, so the comparison still fails; an option
        // standing last gives an empty string.
        QCOMPARE(exec.value(exec.indexOf(QStringLiteral("--data")) + 1), kDataDir);
        QCOMPARE(exec.value(exec.indexOf(QStringLiteral("--listen")) + 1), QStringLiteral("${STOCKMERE_LISTEN}"));

        // The listening address comes from the environment file, a conffile so
        // an administrator's change survives upgrades.
        QCOMPARE(service.value(QStringLiteral("EnvironmentFile")), QStringLiteral("-/etc/default/stockmere-server"));
        // The environment file has no section headers, so no group is named and its lines are read
        // from the top.
        const QMultiMap<QString, QString> defaults = readGroup(server + QStringLiteral("/etc/default/stockmere-server"), QString());
        QCOMPARE(defaults.value(QStringLiteral("STOCKMERE_LISTEN")), QStringLiteral("127.0.0.1:8080"));
        QFile conffiles(control(QStringLiteral("stockmere-server")) + QStringLiteral("/conffiles"));
        QVERIFY(conffiles.open(QIODevice::ReadOnly));
        // dpkg lists one absolute path per line here. Comparing whole lines keeps a longer path
        // that contains this one from passing.
        QVERIFY(QString::fromUtf8(conffiles.readAll()).split(QLatin1Char('\n')).contains(QStringLiteral("/etc/default/stockmere-server")));

        const QString analyze = QStandardPaths::findExecutable(QStringLiteral("systemd-analyze"));
        if (analyze.isEmpty())
            QSKIP("systemd-analyze is missing");
        // The unit's dependencies (sysinit.target and the like) are the host's:
        // the verifying root is the package over a copy of the host's units.
        const QString verifyRoot = m_work.filePath(QStringLiteral("verify-root"));
        // On hosts without /lib/systemd/system the units are under /usr/lib. In the verifying root
        // they go to /lib either way, next to the packaged unit.
        const QString hostUnits = QFileInfo(QStringLiteral("/lib/systemd/system")).isDir() ? QStringLiteral("/lib/systemd/system")
                                                                                             : QStringLiteral("/usr/lib/systemd/system");
        QVERIFY(QDir().mkpath(verifyRoot + QStringLiteral("/lib/systemd/system")));
        // The order matters: the host's units go first, so that the packaged unit replaces one of
        // the same name from an installed server. The "/." copies a directory's contents rather
        // than the directory itself, and cp -a keeps the links among the units as links.
        for (const auto& [from, to] : {std::pair {hostUnits + QStringLiteral("/."), verifyRoot + QStringLiteral("/lib/systemd/system/")},
                                       std::pair {server + QStringLiteral("/."), verifyRoot + QLatin1Char('/')}}) {
            const Run copy = run(QStringLiteral("cp"), {QStringLiteral("-a"), from, to});
            QVERIFY2(copy.ok(), qPrintable(copy.output));
        }
        const QStringList args {QStringLiteral("verify"), QStringLiteral("--root=") + verifyRoot, kUnitPath};
        const Run verify = run(analyze, args);
        // Besides the exit status, any message that names this unit counts as a failure, so
        // warnings fail the test too. Messages about the host's own units do not match the text.
        QVERIFY2(verify.ok() && !verify.output.contains(QLatin1String("stockmere-server.service:")),
                 qPrintable(describe(analyze, args, verify)));
    }

    // The maintainer scripts run against a scratch root (DPKG_ROOT) with the
    // system commands they call replaced by stand-ins that log their calls.
    void maintainerScripts_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("userExists");
        QTest::addColumn<bool>("dataBefore");
        QTest::addColumn<QStringList>("calls");     // each must be logged
        QTest::addColumn<QStringList>("noCalls");   // none may be logged
        QTest::addColumn<bool>("dataAfter");

        // The commands that would act on running services. They are forbidden in all rows, because
        // a script working on a scratch root must not start or stop anything on the host.
        const QStringList noService {QStringLiteral("deb-systemd-invoke"), QStringLiteral("systemctl")};
        QTest::newRow("first install makes the user, the data and enables the unit")
            << QStringLiteral("postinst") << QStringList {QStringLiteral("configure")} << false << false
            << QStringList {QStringLiteral("adduser --system --group --quiet --home /var/lib/stockmere-server --no-create-home --shell /usr/sbin/nologin stockmere"),
                            QStringLiteral("chown stockmere:stockmere"),
                            QStringLiteral("deb-systemd-helper enable stockmere-server.service")}
            << noService << true;
        // dpkg passes the previously configured version as the second argument, which tells an
        // upgrade from a first install. User and data directory exist already, so neither adduser
        // nor chown may be called again.
        QTest::newRow("upgrade keeps the user and the data")
            << QStringLiteral("postinst") << QStringList {QStringLiteral("configure"), QStringLiteral("0.0.9")} << true << true
            << QStringList {QStringLiteral("deb-systemd-helper --quiet was-enabled stockmere-server.service")}
            << (noService + QStringList {QStringLiteral("adduser"), QStringLiteral("chown")}) << true;
        // No call is required here; the row passes on a successful exit, on no service command
        // being logged and on the data staying in place.
        QTest::newRow("removal outside a running system stops nothing")
            << QStringLiteral("prerm") << QStringList {QStringLiteral("remove")} << true << true
            << QStringList {} << noService << true;
        // Removal without purge masks the unit but must leave its recorded state, so the purge
        // subcommand alone is forbidden while deb-systemd-helper itself is allowed.
        QTest::newRow("removal keeps the data")
            << QStringLiteral("postrm") << QStringList {QStringLiteral("remove")} << true << true
            << QStringList {QStringLiteral("deb-systemd-helper mask stockmere-server.service")}
            << (noService + QStringList {QStringLiteral("deb-systemd-helper purge")}) << true;
        QTest::newRow("purge removes the data")
            << QStringLiteral("postrm") << QStringList {QStringLiteral("purge")} << true << true
            << QStringList {QStringLiteral("deb-systemd-helper purge stockmere-server.service")}
            << noService << false;
    }

    void maintainerScripts()
    {
        QFETCH(QString, script);
        QFETCH(QStringList, args);
        QFETCH(bool, userExists);
        QFETCH(bool, dataBefore);
        QFETCH(QStringList, calls);
        QFETCH(QStringList, noCalls);
        QFETCH(bool, dataAfter);

        const QString path = control(QStringLiteral("stockmere-server")) + QLatin1Char('/') + script;
        QVERIFY2(QFileInfo(path).isExecutable(), qPrintable(path));

        // New for each data row, so neither the call log nor the data directory of one row can
        // influence the next.
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QString stubs = scratch.filePath(QStringLiteral("stubs"));
        const QString log = scratch.filePath(QStringLiteral("calls.log"));
        const QString dpkgRoot = scratch.filePath(QStringLiteral("root"));
        QVERIFY(QDir().mkpath(stubs));
        QVERIFY(QDir().mkpath(dpkgRoot));
        // Each stub appends its own name and arguments as one line, for example "chown
        // stockmere:stockmere ...", and exits with 0. A question such as "was-enabled" is
        // therefore answered with yes.
        for (const char* name : {"adduser", "chown", "deb-systemd-helper", "deb-systemd-invoke", "systemctl"})
            writeScript(stubs + QLatin1Char('/') + QLatin1String(name), "echo \"$(basename \"$0\") $*\" >>\"$STUB_LOG\"\n");
        // Answers the user lookup from STUB_USER_EXISTS instead of the host's accounts. Exit
        // status 2 is what the real getent gives for a key it does not find. Lookups are not
        // logged.
        writeScript(stubs + QStringLiteral("/getent"),
                    "[ -n \"$STUB_USER_EXISTS\" ] || exit 2\necho 'stockmere:x:990:990::/var/lib/stockmere-server:/usr/sbin/nologin'\n");
        // A failed check inside writeScript() ends only that call. Stopping here matters: with a
        // stub missing, the script would reach the host's real command through PATH.
        if (QTest::currentTestFailed())
            return;

        const QString data = dpkgRoot + kDataDir;
        const QString kept = data + QStringLiteral("/accounts.db");
        if (dataBefore) {
            QVERIFY(QDir().mkpath(data));
            QFile file(kept);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("shop");
        }

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // The stubs come first and so hide the real commands, while the rest of the PATH still
        // supplies the ordinary tools that the scripts and the stubs use, such as basename.
        env.insert(QStringLiteral("PATH"), stubs + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        env.insert(QStringLiteral("DPKG_ROOT"), dpkgRoot);
        env.insert(QStringLiteral("STUB_LOG"), log);
        env.insert(QStringLiteral("STUB_USER_EXISTS"), userExists ? QStringLiteral("1") : QString());
        const Run result = run(path, args, env);
        QVERIFY2(result.ok(), qPrintable(describe(script, args, result)));

        QFile logFile(log);
        // The log exists only once a stub has been called. No file therefore reads as no calls,
        // which is a valid outcome for a row that requires none.
        const QString logged = logFile.open(QIODevice::ReadOnly) ? QString::fromUtf8(logFile.readAll()) : QString();
        // Required calls match anywhere in the log, so a row may give just the beginning of a
        // command and leave out later arguments.
        for (const QString& call : calls)
            QVERIFY2(logged.contains(call), qPrintable(QStringLiteral("no \"%1\" in:\n%2").arg(call, logged)));
        // Forbidden calls are compared with the start of each line, where the command name stands.
        // "adduser" thus forbids every call of that command, "deb-systemd-helper purge" only the
        // one subcommand.
        for (const QString& call : noCalls) {
            const QStringList lines = logged.split(QLatin1Char('\n'));
            for (const QString& line : lines)
                QVERIFY2(!line.startsWith(call), qPrintable(QStringLiteral("unexpected \"%1\"").arg(line)));
        }

        QCOMPARE(QFileInfo(data).isDir(), dataAfter);
        // The directory surviving is not enough: a script that deleted and recreated it would pass
        // the check above, but the file placed there beforehand would be gone.
        if (dataAfter && dataBefore)
            QVERIFY2(QFileInfo::exists(kept), "the shops' data went");
        // Only a directory the script made itself is checked. Masking leaves the three bits for
        // others, which must all be clear: mode 0750 passes, 0755 fails. The unit's
        // StateDirectoryMode asks for the same.
        if (dataAfter && !dataBefore) {
            // Account hashes live here: nobody but the service's user and group.
            QCOMPARE(QFileInfo(data).permissions() & (QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther),
                     QFileDevice::Permissions());
        }
    }

    // Fetching a page, rather than only starting the process, shows that the binary can serve its
    // HTML although the package installs no separate web files.
    void serverRunsFromPackage()
    {
        const QString program = root(QStringLiteral("stockmere-server")) + QStringLiteral("/usr/bin/stockmere-server");
        TestServer server;
        server.setProgram(program);
        QVERIFY(server.start());
        ServerTestClient client(server);
        const Reply page = client.fetch(QStringLiteral("/html/privacy_new.html"));
        QCOMPARE(page.status, 200);
        QVERIFY(page.contentType.startsWith("text/html"));
        QVERIFY(!page.body.isEmpty());
        // Stopping is checked as well, so a server that answers but fails to shut down does not
        // pass.
        QVERIFY(server.stop());
    }
};

// The guiless main creates a QCoreApplication, so the test needs no display; reading the icon with
// QImageReader works without a GUI application.
QTEST_GUILESS_MAIN(PackagesTest)
#include "tst_packages.moc"
