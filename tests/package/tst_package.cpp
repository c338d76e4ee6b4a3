// The installed program: the Debian package unpacked into a temporary folder
// (dpkg-deb -x, no root needed), its program run offscreen with a fresh empty
// home folder and driven through its windows by a preloaded driver
// (driver.cpp). Run as root, the program runs as the user "nobody", so that a
// read-only folder is read-only for it and the engine works with an ordinary
// user's rights.

#include "TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kColle = QStringLiteral("AZIENDA AGRICOLA COLLE DEGLI ULIVI S.S.");
constexpr uid_t kNobody = 65534;

bool asRoot() {
    return ::geteuid() == 0;
}

// Gives a file or a folder to the user the program runs as.
void giveToUser(const QString& path) {
    if (asRoot())
        QVERIFY(::chown(QFile::encodeName(path).constData(), kNobody, kNobody) == 0);
}

// A folder of the program's user, left with the rights given (octal).
void makeFolder(const QString& path, int mode = 0755) {
    QVERIFY(QDir().mkpath(path));
    giveToUser(path);
    QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
}

QString dataFolderOf(const QString& home) {
    return home + QStringLiteral("/.local/share/Quarzola");
}

// The value of the first "key value" line of the driver's log.
QString logged(const QStringList& log, const QString& key) {
    for (const QString& line : log)
        if (line.startsWith(key + QLatin1Char(' ')))
            return line.mid(key.size() + 1);
    return QString();
}

QStringList messages(const QStringList& log) {
    QStringList m;
    for (const QString& line : log)
        if (line.startsWith(QLatin1String("message ")))
            m << line.mid(8);
    return m;
}

// An archive made by the first release (its frozen schema and demo, loaded
// by isql), as a user brings it from an old machine.
void makeFirstReleaseArchive(const QString& path) {
    const QString release = testdb::sourceDir() + QStringLiteral("/tests/upgrade/releases/1");
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail")});
    isql.write(QStringLiteral("SET SQL DIALECT 3;\n"
                              "CREATE DATABASE '%1' USER 'SYSDBA' PASSWORD 'masterkey' "
                              "PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8 COLLATION UNICODE_CI;\n"
                              "INPUT '%2/schema.sql';\nINPUT '%2/demo.sql';\nCOMMIT;\n")
                   .arg(path, release)
                   .toUtf8());
    isql.closeWriteChannel();
    QVERIFY(isql.waitForFinished(120000));
    QVERIFY2(isql.exitCode() == 0, isql.readAll().constData());
}

} // namespace

class TestPackage : public QObject {
    Q_OBJECT

    QTemporaryDir m_root; // the unpacked package, and the driver beside it
    QString m_programFolder;
    QString m_driver;

    struct Run {
        int exitCode = -1;
        QStringList log;
        QString output; // what the program printed
        QString describe() const {
            return log.join(QLatin1Char('\n')) + QStringLiteral("\n--- output:\n") + output;
        }
    };

    // Starts the installed program with `home` as its home folder and the
    // driver's answers, and waits until it ends.
    Run run(const QString& home, const QList<QPair<QString, QString>>& answers = {}) {
        Run result;
        const QString log = home + QStringLiteral("/driver.log");
        QFile::remove(log);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const QString& name : env.keys())
            if (name.startsWith(QLatin1String("XDG_")) ||
                name.startsWith(QLatin1String("FIREBIRD")) ||
                name.startsWith(QLatin1String("ISC_")) ||
                name.startsWith(QLatin1String("QUARZOLA_")))
                env.remove(name);
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("LD_PRELOAD"), m_driver);
        env.insert(QStringLiteral("QUARZOLA_DRIVER_LOG"), log);
        for (const auto& [name, value] : answers)
            env.insert(name, value);
        QProcess program;
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(home);
        program.setProcessChannelMode(QProcess::MergedChannels);
        const QString executable = m_programFolder + QStringLiteral("/quarzola");
        if (asRoot())
            program.start(QStringLiteral("setpriv"),
                          {QStringLiteral("--reuid=%1").arg(kNobody),
                           QStringLiteral("--regid=%1").arg(kNobody),
                           QStringLiteral("--clear-groups"), QStringLiteral("--"), executable});
        else
            program.start(executable, {});
        if (!program.waitForFinished(120000)) {
            program.kill();
            program.waitForFinished();
        }
        result.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
        result.output = QString::fromUtf8(program.readAll());
        QFile f(log);
        if (f.open(QIODevice::ReadOnly))
            result.log =
                QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        return result;
    }

    // A fresh home folder of the program's user.
    QString newHome(QTemporaryDir& dir) {
        makeFolder(dir.path());
        return dir.path();
    }

    void setProgramFolderWritable(bool writable) {
        // Owned by root, the folder is read-only for "nobody"; otherwise the
        // rights say it.
        if (asRoot())
            QVERIFY(::chown(QFile::encodeName(m_programFolder).constData(), writable ? kNobody : 0,
                            writable ? kNobody : 0) == 0);
        QVERIFY(::chmod(QFile::encodeName(m_programFolder).constData(), writable ? 0755 : 0555) ==
                0);
    }

private slots:
    void initTestCase() {
        testdb::initEngine();
        const QDir out(QStringLiteral(QUARZOLA_PACKAGE_DIR));
        const QStringList debs = out.entryList({QStringLiteral("quarzola_*_amd64.deb")});
        QVERIFY2(debs.size() == 1, qPrintable(out.path()));
        QVERIFY(::chmod(QFile::encodeName(m_root.path()).constData(), 0755) == 0);
        QProcess unpack;
        unpack.setProcessChannelMode(QProcess::MergedChannels);
        unpack.start(QStringLiteral("dpkg-deb"),
                     {QStringLiteral("-x"), out.filePath(debs.first()), m_root.path()});
        QVERIFY(unpack.waitForFinished(60000));
        QVERIFY2(unpack.exitCode() == 0, unpack.readAll().constData());
        m_programFolder = m_root.filePath(QStringLiteral("usr/lib/quarzola"));
        QVERIFY(QFileInfo(m_programFolder + QStringLiteral("/quarzola")).isExecutable());
        // Where the program's user can read it.
        m_driver = m_root.filePath(QStringLiteral("driver.so"));
        QVERIFY(QFile::copy(QStringLiteral(QUARZOLA_DRIVER), m_driver));
        QVERIFY(QFile::setPermissions(m_driver, QFile::ReadOwner | QFile::ReadGroup |
                                                    QFile::ReadOther | QFile::WriteOwner));
    }

    void cleanup() { setProgramFolderWritable(false); }
    void cleanupTestCase() { setProgramFolderWritable(true); }

    void theFirstStartMakesTheArchiveInTheDataFolder_data() {
        QTest::addColumn<bool>("programFolderWritable");
        QTest::newRow("read-only program folder") << false;
        QTest::newRow("writable program folder") << true;
    }
    void theFirstStartMakesTheArchiveInTheDataFolder() {
        QFETCH(bool, programFolderWritable);
        setProgramFolderWritable(programFolderWritable);
        QTemporaryDir dir;
        const QString home = newHome(dir);
        const QString data = dataFolderOf(home);

        const Run first = run(
            home,
            {{QStringLiteral("QUARZOLA_DRIVER_CHOICE"), QStringLiteral("crea")},
             {QStringLiteral("QUARZOLA_DRIVER_COMPANY"), QStringLiteral("Oleificio Rossi|2031")}});
        QVERIFY2(first.exitCode == 0, qPrintable(first.describe()));
        QVERIFY(first.log.contains(QStringLiteral("window frmPrimoAvvio")));
        QVERIFY(first.log.contains(QStringLiteral("window frmPrimaAzienda")));
        QCOMPARE(messages(first.log), QStringList());
        QCOMPARE(logged(first.log, QStringLiteral("azienda")), QStringLiteral("OLEIFICIO ROSSI"));
        QCOMPARE(logged(first.log, QStringLiteral("anno")), QStringLiteral("2031"));
        QVERIFY(logged(first.log, QStringLiteral("title"))
                    .endsWith(QStringLiteral(" v" QUARZOLA_VERSION)));

        // Everything in the user's data folder, nothing beside the program.
        QVERIFY(QFileInfo(data + QStringLiteral("/Archivio.GDB")).isFile());
        QCOMPARE(QDir(data).entryList({QStringLiteral("*.GDB")}),
                 QStringList{QStringLiteral("Archivio.GDB")});
        QVERIFY(!QFile::exists(m_programFolder + QStringLiteral("/Archivio.GDB")));
        QVERIFY(!QFile::exists(m_programFolder + QStringLiteral("/Opzioni.INI")));
        QFile ini(data + QStringLiteral("/Opzioni.INI"));
        QVERIFY(ini.open(QIODevice::ReadOnly));
        const QByteArray settings = ini.readAll();
        QVERIFY2(settings.contains("AZIENDA=1") && settings.contains("ANNO=2031"),
                 settings.constData());
        // The engine's settings and locks are the user's own.
        QVERIFY(QFile::exists(data + QStringLiteral("/firebird/firebird.conf")));
        QVERIFY(!QDir(data + QStringLiteral("/firebird/lock")).isEmpty());

        // The second start opens it without asking.
        const Run second = run(home);
        QVERIFY2(second.exitCode == 0, qPrintable(second.describe()));
        QVERIFY(!second.log.contains(QStringLiteral("window frmPrimoAvvio")));
        QCOMPARE(messages(second.log), QStringList());
        QCOMPARE(logged(second.log, QStringLiteral("azienda")), QStringLiteral("OLEIFICIO ROSSI"));
        QCOMPARE(logged(second.log, QStringLiteral("anno")), QStringLiteral("2031"));
    }

    void theOtherWaysToBegin_data() {
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QString>("existing"); // the file chosen, in a folder of its own
        QTest::addColumn<bool>("inPlace");     // used where it is
        QTest::addColumn<QString>("message");  // the start of the one message shown
        QTest::newRow("the demo") << "demo" << QString() << false << QString();
        QTest::newRow("an archive of the first release, copied and upgraded")
            << "esistente"
            << "Vecchio.GDB" << false << "L'archivio è stato aggiornato dalla versione 1";
        QTest::newRow("an Archivio.GDB in a writable folder, used there")
            << "esistente"
            << "Archivio.GDB" << true << QString();
    }
    void theOtherWaysToBegin() {
        QFETCH(QString, choice);
        QFETCH(QString, existing);
        QFETCH(bool, inPlace);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString home = newHome(dir);
        const QString data = dataFolderOf(home);
        const QString other = home + QStringLiteral("/Ditta");
        QList<QPair<QString, QString>> answers{{QStringLiteral("QUARZOLA_DRIVER_CHOICE"), choice}};
        if (!existing.isEmpty()) {
            makeFolder(other);
            const QString file = other + QLatin1Char('/') + existing;
            if (inPlace)
                testdb::copyTemplate(file, true, true);
            else
                makeFirstReleaseArchive(file);
            giveToUser(file);
            answers.append({QStringLiteral("QUARZOLA_DRIVER_FILE"), file});
        }

        const Run first = run(home, answers);
        QVERIFY2(first.exitCode == 0, qPrintable(first.describe()));
        QVERIFY(first.log.contains(QStringLiteral("window frmPrimoAvvio")));
        QVERIFY(!first.log.contains(QStringLiteral("window frmPrimaAzienda")));
        const QStringList shown = messages(first.log);
        if (message.isEmpty()) {
            QCOMPARE(shown, QStringList());
        } else {
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown.first().startsWith(message), qPrintable(shown.first()));
        }
        QCOMPARE(logged(first.log, QStringLiteral("azienda")), kColle);

        const QString archiveFolder = inPlace ? other : data;
        QVERIFY(QFileInfo(archiveFolder + QStringLiteral("/Archivio.GDB")).isFile());
        QCOMPARE(QFile::exists(data + QStringLiteral("/Archivio.GDB")), !inPlace);
        if (!existing.isEmpty() && !inPlace) {
            // The original stays as it was; the copy was saved in BAK before
            // its upgrade.
            QVERIFY(QFile::exists(other + QLatin1Char('/') + existing));
            QCOMPARE(
                QDir(data + QStringLiteral("/BAK")).entryList({QStringLiteral("*.GBK")}).size(), 1);
        }
        // Its settings beside it.
        QVERIFY(QFile::exists(archiveFolder + QStringLiteral("/Opzioni.INI")));

        const Run second = run(home);
        QVERIFY2(second.exitCode == 0, qPrintable(second.describe()));
        QVERIFY(!second.log.contains(QStringLiteral("window frmPrimoAvvio")));
        QCOMPARE(messages(second.log), QStringList());
        QCOMPARE(logged(second.log, QStringLiteral("azienda")), kColle);
    }

    void aFailedCreationLeavesNothingAndSaysWhy() {
        QTemporaryDir dir;
        const QString home = newHome(dir);
        const QString data = dataFolderOf(home);
        makeFolder(data, 0555);

        const Run run1 = run(
            home,
            {{QStringLiteral("QUARZOLA_DRIVER_CHOICE"), QStringLiteral("crea")},
             {QStringLiteral("QUARZOLA_DRIVER_COMPANY"), QStringLiteral("Oleificio Rossi|2031")}});
        QVERIFY2(run1.exitCode == 0, qPrintable(run1.describe()));
        const QStringList shown = messages(run1.log);
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.first(),
                 QStringLiteral("Impossibile creare l'archivio: non è permesso scrivere nella "
                                "cartella %1.")
                     .arg(data));
        // Asked again, the user gave up: the main window opens with no archive.
        QCOMPARE(run1.log.count(QStringLiteral("window frmPrimoAvvio")), 2);
        QCOMPARE(logged(run1.log, QStringLiteral("azienda")), QString());
        QVERIFY(
            QDir(data)
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)
                .isEmpty());
        QVERIFY(!QFile::exists(m_programFolder + QStringLiteral("/Archivio.GDB")));
    }
};

QTEST_GUILESS_MAIN(TestPackage)

#include "tst_package.moc"
