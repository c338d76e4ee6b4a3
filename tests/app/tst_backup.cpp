// Backup and restore from the menu "Strumenti", with the real gbak on a demo
// archive in a temporary folder: the names of the copies, the questions and
// refusals, a restore that swaps the archive only when the new one is whole,
// and the password kept off gbak's command line.

#include "TestDatabase.h"

#include "app/Backup.h"
#include "workspace/BackupTool.h"
#include "app/Master.h"
#include "workspace/Windows.h"
#include "workspace/Settings.h"
#include "controls/MessageBox.h"
#include "controls/OutlookBar.h"
#include "data/Dataset.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QtTest>

#include <csignal>
#include <functional>
#include <memory>
#include <sys/stat.h>

namespace {

const QString kBackupDone = QStringLiteral("Copia di sicurezza effettuata correttamente");
const QString kBackupFailed = QStringLiteral("IMPOSSIBILE effettuare la copia di sicurezza");
const QString kRestoreDone =
    QStringLiteral("Ripristino della copia di sicurezza effettuato correttamente");
const QString kRestoreFailed = QStringLiteral("IMPOSSIBILE ripristinare la copia di sicurezza");
const QString kCloseAll = QStringLiteral("Chiudere tutte le finestre attive");
const QString kNoTool = QStringLiteral("Impossibile trovare la cartella di Interbase");
const QString kWait = QStringLiteral("ATTENDERE... OPERAZIONE IN CORSO...");

const QString kValle = QStringLiteral("CANTINA VALLE DEL SOLE S.R.L.");

QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// What an archive holds, in a form two moments can be compared by.
const QString kCounts = QStringLiteral(
    "SELECT (SELECT COUNT(*) FROM CLIENTI) || '/' || (SELECT COUNT(*) FROM PARTITE) || "
    "'/' || (SELECT COUNT(*) FROM PARTITE_FIGLI) || '/' || (SELECT COUNT(*) FROM ANNI) || '/' || "
    "(SELECT LIST(NOMINATIVO) FROM CLIENTI) FROM RDB$DATABASE");

// Group or others may read, write or run it.
bool sharedWithOthers(QFileDevice::Permissions permissions) {
    return permissions & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup |
                          QFile::ReadOther | QFile::WriteOther | QFile::ExeOther);
}

// The processes whose parent is `parent`, from /proc.
QList<qint64> childrenOf(qint64 parent) {
    QList<qint64> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        if (!number)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, not ")".
        const QByteArray line = stat.readAll();
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == parent)
            children << pid;
    }
    return children;
}

// Whether the process runs (a zombie waiting to be reaped does not).
bool running(qint64 pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) != "Z";
}

QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// Ends the tool as soon as `file` has something in it: a job cut off half-way.
void killOnceWritten(QProcess& process, const QString& file, bool* killed) {
    auto* poll = new QTimer(&process);
    poll->setInterval(0);
    QObject::connect(poll, &QTimer::timeout, &process, [&process, file, killed, poll] {
        if (QFileInfo(file).size() > 0) {
            poll->stop();
            *killed = true;
            process.kill();
        }
    });
    poll->start();
}

// One run of the program on a throwaway demo archive: messages answered by a
// spy, the restore's file dialog answered by the test.
class Program {
public:
    explicit Program(const QByteArray& ini = {}, const QStringList& setup = {},
                     const std::function<void()>& beforeStart = {}) {
        if (!setup.isEmpty()) {
            db::Connection c;
            c.open(m_archive.params());
            db::Transaction t(c);
            for (const QString& sql : setup)
                db::exec(t, sql);
            t.commit();
        }
        workspace::setProgramFolder(m_archive.folder());
        if (!ini.isEmpty()) {
            QFile f(workspace::programFile(QStringLiteral("Opzioni.INI")));
            if (f.open(QIODevice::WriteOnly))
                f.write(ini);
        }
        if (beforeStart)
            beforeStart();
        app::setBackupFileChooser(
            [this](QWidget*, const QString& title, const QString& folder, const QString& filter) {
                m_dialogTitle = title;
                m_dialogFolder = folder;
                m_dialogFilter = filter;
                return m_chosen;
            });
        master.show();
        if (!QTest::qWaitForWindowActive(&master))
            qWarning("the main window did not become active");
    }
    ~Program() {
        app::setBackupFileChooser({});
        workspace::setBackupToolObserver({});
    }

    QString archive() const { return m_archive.path(); }
    QString folder() const { return m_archive.folder(); }
    QString bak() const { return QDir(folder()).filePath(QStringLiteral("BAK")); }
    db::ConnectParams params() const { return m_archive.params(); }

    // Clicks the menu item and returns the last message shown.
    QString click(QAction* item) {
        spy.clear();
        item->trigger();
        return spy.texts().isEmpty() ? QString() : spy.texts().last();
    }
    // The message's first line; the whole of it stays in lastBackupMessage.
    QString backup() {
        lastBackupMessage = click(master.mnuCopia);
        return lastBackupMessage.section(QLatin1Char('\n'), 0, 0);
    }
    QString lastBackupMessage;
    QString restore(const QString& file) {
        m_chosen = file;
        return click(master.mnuRipristina);
    }

    QVariant scalar(const QString& sql) {
        db::Connection c;
        c.open(params());
        db::Transaction t(c);
        const QList<db::Row> rows = db::queryAll(t, sql);
        t.commit();
        return rows.isEmpty() ? QVariant() : rows.first().value(0);
    }
    void exec(const QString& sql) {
        db::Connection c;
        c.open(params());
        db::Transaction t(c);
        db::exec(t, sql);
        t.commit();
    }

    QString m_dialogTitle, m_dialogFolder, m_dialogFilter;

private:
    testdb::TempDatabase m_archive{true, true};
    QString m_chosen;

public:
    controls::MessageSpy spy;
    app::TfrmMaster master;
};

} // namespace

class TestBackup : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        testdb::initEngine();
        QVERIFY2(!QStandardPaths::findExecutable(QStringLiteral("gbak")).isEmpty(),
                 "gbak is not installed");
        workspace::registerWindow({QStringLiteral("Archivi"), QStringLiteral("Clienti"), {}, {},
                                   [](workspace::Workspace&) { return new QWidget; }});
    }
    void cleanupTestCase() { workspace::setProgramFolder(QString()); }

    void fileNames_data() {
        QTest::addColumn<int>("counter");
        QTest::addColumn<QString>("name");
        QTest::newRow("first") << 1 << "Bk20260307_01.GBK";
        QTest::newRow("two digits") << 99 << "Bk20260307_99.GBK";
        QTest::newRow("three digits after 99") << 100 << "Bk20260307_100.GBK";
    }
    void fileNames() {
        QFETCH(int, counter);
        QFETCH(QString, name);
        QCOMPARE(workspace::backupFileName(QStringLiteral("/x/BAK"), QDate(2026, 3, 7), counter),
                 QStringLiteral("/x/BAK/") + name);
    }

    void backupsOfADayTakeTheFirstFreeCounter() {
        Program p;
        QVERIFY(!QFileInfo::exists(p.bak()));
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        const auto name = [&](int n) {
            return QStringLiteral("Bk%1_%2.GBK").arg(day).arg(n, 2, 10, QLatin1Char('0'));
        };

        // What the window looks like while gbak runs, and that nothing else
        // can start meanwhile.
        QString waitText;
        bool busyCursor = false;
        QStringList messagesDuringJob;
        bool closedDuringJob = true;
        workspace::setBackupToolObserver([&](QProcess&) {
            waitText = p.master.pnlAbout->text();
            busyCursor = QApplication::overrideCursor() != nullptr;
            p.master.mnuRipristina->trigger();
            p.master.mnuSelezioneAziendaAnno->trigger();
            if (QAbstractButton* item = p.master.Outlook->itemButton(0, QStringLiteral("Clienti")))
                item->click();
            messagesDuringJob = p.spy.texts();
            closedDuringJob = p.master.close();
        });
        QCOMPARE(p.backup(), kBackupDone);
        // The message says where the copy is.
        QCOMPARE(p.lastBackupMessage,
                 kBackupDone + QStringLiteral("\nnel file ") +
                     QDir::toNativeSeparators(QDir(p.bak()).filePath(name(1))));
        workspace::setBackupToolObserver({});
        QCOMPARE(waitText, kWait);
        QVERIFY(busyCursor);
        QCOMPARE(messagesDuringJob.size(), 1); // the question alone
        QVERIFY(!p.master.hasChildWindows());
        QVERIFY(!closedDuringJob);
        QVERIFY(p.master.pnlAbout->text().isEmpty());
        QVERIFY(!QApplication::overrideCursor());

        QCOMPARE(p.backup(), kBackupDone);
        QCOMPARE(p.backup(), kBackupDone);
        QCOMPARE(filesIn(p.bak()), (QStringList{name(1), name(2), name(3)}));
        QVERIFY(QFile::remove(QDir(p.bak()).filePath(name(2))));
        QCOMPARE(p.backup(), kBackupDone);
        QCOMPARE(filesIn(p.bak()), (QStringList{name(1), name(2), name(3)}));
        QVERIFY(QFileInfo(QDir(p.bak()).filePath(name(2))).size() > 0);
        // The archive of the fixture is readable by its owner alone; so are its copies.
        QCOMPARE(QFileInfo(QDir(p.bak()).filePath(name(2))).permissions(),
                 QFileInfo(p.archive()).permissions());
    }

    void declinedOrCancelled_data() {
        QTest::addColumn<bool>("backup");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<QString>("failure");
        QTest::newRow("backup: No") << true << false << kBackupFailed;
        QTest::newRow("restore: No") << false << false << kRestoreFailed;
        QTest::newRow("restore: dialog cancelled") << false << true << kRestoreFailed;
    }
    void declinedOrCancelled() {
        QFETCH(bool, backup);
        QFETCH(bool, answerYes);
        QFETCH(QString, failure);
        Program p;
        p.spy.queueAnswer(answerYes ? controls::MessageResult::Yes : controls::MessageResult::No);
        const QString last = backup ? p.backup() : p.restore(QString());
        QCOMPARE(last, failure);
        QCOMPARE(p.spy.shown().size(), 2);
        QVERIFY(p.master.Conn.isOpen());
        QVERIFY(!QFileInfo::exists(p.bak()) || filesIn(p.bak()).isEmpty());
        QVERIFY(p.master.pnlAbout->text().isEmpty());
    }

    void refusedWithAChildWindowOpen_data() {
        QTest::addColumn<bool>("backup");
        QTest::newRow("backup") << true;
        QTest::newRow("restore") << false;
    }
    void refusedWithAChildWindowOpen() {
        QFETCH(bool, backup);
        Program p;
        p.master.openChild(QStringLiteral("Clienti"));
        QVERIFY(p.master.hasChildWindows());
        QCOMPARE(backup ? p.backup() : p.restore(QStringLiteral("/nessuno.GBK")), kCloseAll);
        QCOMPARE(p.spy.shown().size(), 1);
        QVERIFY(p.master.Conn.isOpen());
        QVERIFY(p.master.Aziende->isOpen());
        QVERIFY(p.master.statusAzienda().size() > QStringLiteral("Azienda:").size());
        QVERIFY(!QFileInfo::exists(p.bak()));
    }

    // A copy taken while the program holds the archive, restored after a
    // change: the change is gone, the archive replaced is kept in BAK, and the
    // program is connected again on the company and year it was working on.
    void restoreBringsBackTheCopy() {
        Program p({}, {QStringLiteral("INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (2, 2030)")});
        QVERIFY(p.master.Aziende->locate(QStringLiteral("CODICE"), {2}));
        QCoreApplication::processEvents();
        QCOMPARE(p.master.statusAnno(), QStringLiteral("Anno:2030"));
        QVERIFY(p.master.Conn.isOpen());

        QCOMPARE(p.backup(), kBackupDone);
        const QStringList copies = filesIn(p.bak());
        QCOMPARE(copies.size(), 1);
        const QString counts = QStringLiteral(
            "SELECT (SELECT COUNT(*) FROM CLIENTI) || '/' || (SELECT COUNT(*) FROM PARTITE) || "
            "'/' || (SELECT COUNT(*) FROM PARTITE_FIGLI) || '/' || (SELECT COUNT(*) FROM ANNI) "
            "FROM RDB$DATABASE");
        const QString before = p.scalar(counts).toString();

        p.exec(QStringLiteral("UPDATE CLIENTI SET NOMINATIVO = 'CAMBIATO' WHERE CODICE = 1"));
        p.exec(QStringLiteral("DELETE FROM PARTITE_FIGLI"));
        // A name with blanks, quotes and accents, outside the BAK folder.
        QTemporaryDir elsewhere;
        const QString odd = QDir(elsewhere.path()).filePath(QStringLiteral("copia d'\"estate\" è"));
        QVERIFY(QDir().mkpath(odd));
        const QString chosen = QDir(odd).filePath(QStringLiteral("Bk prova à.GBK"));
        QVERIFY(QFile::copy(QDir(p.bak()).filePath(copies.first()), chosen));

        QCOMPARE(p.restore(chosen), kRestoreDone);
        QCOMPARE(p.m_dialogTitle,
                 QStringLiteral("Selezionare la copia di sicurezza da ripristinare..."));
        QCOMPARE(p.m_dialogFolder, p.bak());
        QVERIFY(p.m_dialogFilter.contains(QStringLiteral("*.GBK")));
        QVERIFY(!p.master.restoreBusy());

        QVERIFY(p.master.Conn.isOpen());
        QCOMPARE(p.master.statusAzienda(), QStringLiteral("Azienda:") + kValle);
        QCOMPARE(p.master.statusAnno(), QStringLiteral("Anno:2030"));
        QCOMPARE(p.scalar(QStringLiteral("SELECT COUNT(*) FROM CLIENTI WHERE NOMINATIVO = "
                                         "'CAMBIATO'"))
                     .toInt(),
                 0);
        QCOMPARE(p.scalar(counts).toString(), before);
        QVERIFY(!QFileInfo::exists(app::restoringFile()));
        QCOMPARE(QFileInfo(p.archive()).permissions() & (QFile::ReadOther | QFile::ReadGroup),
                 QFileDevice::Permissions());

        // The archive that was replaced, with the change in it.
        const QStringList replaced =
            QDir(p.bak()).entryList({QStringLiteral("Archivio-prima-del-ripristino-*.GDB")});
        QCOMPARE(replaced.size(), 1);
        db::ConnectParams old = p.params();
        old.database = QDir(p.bak()).filePath(replaced.first());
        db::Connection c;
        c.open(old);
        db::Transaction t(c);
        QCOMPARE(db::queryAll(t, QStringLiteral("SELECT NOMINATIVO FROM CLIENTI WHERE CODICE = 1"))
                     .first()
                     .value(0)
                     .toString(),
                 QStringLiteral("CAMBIATO"));
    }

    void failedRestoreLeavesTheArchiveAsItWas_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a text file named .GBK") << "garbage";
        QTest::newRow("a copy cut short") << "truncated";
        QTest::newRow("gbak killed half-way") << "killed";
        QTest::newRow("a copy of another database") << "foreign";
    }
    // Whatever makes a restore fail, the archive is left as it was and the
    // program goes on at once on the company and year the user had chosen.
    void failedRestoreLeavesTheArchiveAsItWas() {
        QFETCH(QString, kind);
        Program p({}, {QStringLiteral("INSERT INTO ANNI (C_AZIENDA, ANNO) VALUES (2, 2030)")});
        QVERIFY(p.master.Aziende->locate(QStringLiteral("CODICE"), {2}));
        QCoreApplication::processEvents();
        QCOMPARE(p.master.statusAnno(), QStringLiteral("Anno:2030"));
        QCOMPARE(p.backup(), kBackupDone);
        const QString good = QDir(p.bak()).filePath(filesIn(p.bak()).first());
        const QString bad = QDir(p.bak()).filePath(QStringLiteral("Bk20200101_01.GBK"));
        bool killed = false;
        if (kind == QLatin1String("garbage")) {
            QFile f(bad);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Questo non è una copia di sicurezza.\n");
        } else if (kind == QLatin1String("truncated")) {
            QFile in(good);
            QVERIFY(in.open(QIODevice::ReadOnly));
            const QByteArray all = in.readAll();
            QFile out(bad);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(all.left(all.size() / 2));
        } else if (kind == QLatin1String("killed")) {
            QVERIFY(QFile::copy(good, bad));
        } else {
            // A sound database that is not the program's.
            testdb::TempDatabase other(false);
            QProcess gbak;
            gbak.setProcessEnvironment(workspace::toolEnvironment(QStringLiteral("masterkey")));
            gbak.start(QStringLiteral("gbak"), {QStringLiteral("-b"), other.path(), bad});
            QVERIFY(gbak.waitForFinished(60000));
            QCOMPARE(gbak.exitCode(), 0);
        }
        p.exec(QStringLiteral("UPDATE CLIENTI SET NOMINATIVO = 'DOPO LA COPIA' WHERE CODICE = 1"));
        const QString held = p.scalar(kCounts).toString();

        // The archive, closed while the tool runs, as it is when the tool
        // starts and when it ends.
        QByteArray atStart, atEnd;
        workspace::setBackupToolObserver([&](QProcess& process) {
            atStart = digest(p.archive());
            QObject::connect(&process, &QProcess::finished, [&] { atEnd = digest(p.archive()); });
            if (kind == QLatin1String("killed"))
                killOnceWritten(process, app::restoringFile(), &killed);
        });
        QCOMPARE(p.restore(bad), kRestoreFailed);
        workspace::setBackupToolObserver({});
        if (kind == QLatin1String("killed"))
            QVERIFY(killed);
        QVERIFY(!atStart.isEmpty());
        QCOMPARE(atEnd, atStart);
        QVERIFY(!QFileInfo::exists(app::restoringFile()));
        QCOMPARE(QDir(p.bak()).entryList({QStringLiteral("Archivio*")}), QStringList());
        QVERIFY(!p.master.restoreBusy());

        // The question and the failure, no complaint about the connection.
        QCOMPARE(p.spy.texts().size(), 2);
        QVERIFY(p.master.Conn.isOpen());
        QCOMPARE(p.master.statusAzienda(), QStringLiteral("Azienda:") + kValle);
        QCOMPARE(p.master.statusAnno(), QStringLiteral("Anno:2030"));
        // The next window follows the working year: the one chosen before.
        QCOMPARE(p.master.Anni->value(QStringLiteral("C_AZIENDA")).toInt(), 2);
        QCOMPARE(p.master.Anni->value(QStringLiteral("ANNO")).toInt(), 2030);
        QCOMPARE(p.scalar(kCounts).toString(), held);
    }

    void restoreRefusedWhileAnotherConnectionIsAttached_data() {
        QTest::addColumn<bool>("duringTool");
        QTest::newRow("attached before") << false;
        QTest::newRow("attached while gbak runs") << true;
    }
    void restoreRefusedWhileAnotherConnectionIsAttached() {
        QFETCH(bool, duringTool);
        Program p;
        QCOMPARE(p.backup(), kBackupDone);
        const QString copy = QDir(p.bak()).filePath(filesIn(p.bak()).first());
        p.exec(QStringLiteral("UPDATE CLIENTI SET NOMINATIVO = 'DOPO LA COPIA' WHERE CODICE = 1"));

        db::Connection other;
        if (duringTool)
            workspace::setBackupToolObserver([&](QProcess&) { other.open(p.params()); });
        else
            other.open(p.params());
        QCOMPARE(p.restore(copy), kRestoreFailed);
        workspace::setBackupToolObserver({});
        QCOMPARE(p.spy.texts().size(), 3); // question, refusal, failure
        QVERIFY(p.spy.texts()[1].contains(QStringLiteral("aperto da un altro programma")));
        other.close();

        QCOMPARE(
            p.scalar(QStringLiteral("SELECT NOMINATIVO FROM CLIENTI WHERE CODICE = 1")).toString(),
            QStringLiteral("DOPO LA COPIA"));
        QVERIFY(!QFileInfo::exists(app::restoringFile()));
        QCOMPARE(QDir(p.bak()).entryList({QStringLiteral("Archivio*")}), QStringList());
    }

    void failedBackupLeavesNoFile_data() {
        QTest::addColumn<QByteArray>("ini");
        QTest::newRow("gbak killed half-way") << QByteArray();
        QTest::newRow("server that does not answer")
            << QByteArray("[CONNESSIONE]\nSERVER=127.0.0.1/1\n");
    }
    void failedBackupLeavesNoFile() {
        QFETCH(QByteArray, ini);
        Program p(ini);
        bool killed = false;
        if (ini.isEmpty())
            workspace::setBackupToolObserver([&](QProcess& process) {
                killOnceWritten(process, process.arguments().last(), &killed);
            });
        QCOMPARE(p.backup(), kBackupFailed);
        workspace::setBackupToolObserver({});
        if (ini.isEmpty())
            QVERIFY(killed);
        QCOMPARE(filesIn(p.bak()), QStringList());
    }

    void passwordNeverOnTheCommandLine() {
        const QByteArray secret = "zqsegreta";
        Program p("[CONNESSIONE]\nPASSWORD=" + secret + "\n");
        QByteArray commandLine, environment;
        QStringList arguments;
        workspace::setBackupToolObserver([&](QProcess& process) {
            arguments = process.arguments();
            const QString proc = QStringLiteral("/proc/%1/").arg(process.processId());
            QFile cmd(proc + QStringLiteral("cmdline"));
            if (cmd.open(QIODevice::ReadOnly))
                commandLine = cmd.readAll();
            QFile env(proc + QStringLiteral("environ"));
            if (env.open(QIODevice::ReadOnly))
                environment = env.readAll();
        });
        QCOMPARE(p.backup(), kBackupDone);
        workspace::setBackupToolObserver({});
        QVERIFY(commandLine.contains("gbak"));
        QVERIFY(!commandLine.contains(secret));
        QVERIFY(!arguments.join(' ').contains(QString::fromLatin1(secret)));
        QVERIFY(environment.split('\0').contains("ISC_PASSWORD=" + secret));
        QVERIFY(environment.split('\0').contains("FIREBIRD=" + qgetenv("FIREBIRD")));
    }

    void whichTool_data() {
        QTest::addColumn<QString>("setting"); // %1: a folder holding a gbak
        QTest::addColumn<bool>("withPath");   // gbak on PATH
        QTest::addColumn<bool>("found");
        QTest::newRow("the file of the setting") << "%1/gbak" << false << true;
        QTest::newRow("a folder in the setting") << "%1" << false << true;
        QTest::newRow("a missing file, gbak on PATH") << "/nessuna/cartella/gbak" << true << true;
        QTest::newRow("neither") << "/nessuna/cartella/gbak" << false << false;
    }
    void whichTool() {
        QFETCH(QString, setting);
        QFETCH(bool, withPath);
        QFETCH(bool, found);
        QTemporaryDir tools;
        const QString named = QDir(tools.path()).filePath(QStringLiteral("gbak"));
        QVERIFY(QFile::link(QStandardPaths::findExecutable(QStringLiteral("gbak")), named));
        struct PathGuard {
            QByteArray saved = qgetenv("PATH");
            ~PathGuard() { qputenv("PATH", saved); }
        } pathGuard;
        QTemporaryDir empty;
        if (!withPath)
            qputenv("PATH", QFile::encodeName(empty.path()));
        const QString gbakSetting =
            setting.contains(QLatin1String("%1")) ? setting.arg(tools.path()) : setting;
        for (const bool backup : {true, false}) {
            Program p("[CONNESSIONE]\nGBAK=" + gbakSetting.toUtf8() + "\n");
            // What the restore is given; with no tool it never gets to read it.
            QString copy = QStringLiteral("/nessuno.GBK");
            if (found) {
                QCOMPARE(p.backup(), kBackupDone);
                copy = QDir(p.bak()).filePath(filesIn(p.bak()).first());
            }
            QString program;
            workspace::setBackupToolObserver([&](QProcess& process) { program = process.program(); });
            const QString last = backup ? p.backup() : p.restore(copy);
            workspace::setBackupToolObserver({});
            if (found) {
                QCOMPARE(last, backup ? kBackupDone : kRestoreDone);
                QCOMPARE(program,
                         withPath ? QStandardPaths::findExecutable(QStringLiteral("gbak")) : named);
            } else {
                QCOMPARE(p.spy.texts().size(), 3);
                QCOMPARE(p.spy.texts()[1], kNoTool);
                QCOMPARE(last, backup ? kBackupFailed : kRestoreFailed);
                QVERIFY(program.isEmpty());
            }
        }
    }

    // A program killed while gbak runs takes gbak with it. The tool here
    // waits for ever on a pipe that nobody writes, as a long restore would.
    void toolEndsWithTheProgram() {
        QTemporaryDir dir;
        const QString pipe = QDir(dir.path()).filePath(QStringLiteral("copia.GBK"));
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QProcess program;
        program.setProcessEnvironment(workspace::toolEnvironment(QStringLiteral("masterkey")));
        program.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--run-tool"), QStandardPaths::findExecutable("gbak"),
                       QStringLiteral("-r"), pipe,
                       QDir(dir.path()).filePath(QStringLiteral("Archivio.GDB"))});
        QVERIFY(program.waitForStarted());
        QList<qint64> tool;
        QTRY_VERIFY_WITH_TIMEOUT(!(tool = childrenOf(program.processId())).isEmpty(), 10000);
        // A tool left behind by a failure is not left to run for ever.
        struct EndTool {
            qint64 pid;
            ~EndTool() {
                if (running(pid))
                    ::kill(pid_t(pid), SIGKILL);
            }
        } endTool{tool.first()};
        QVERIFY(running(tool.first()));

        program.kill(); // SIGKILL: nothing of the program runs after it
        QVERIFY(program.waitForFinished());
        QTRY_VERIFY_WITH_TIMEOUT(!running(tool.first()), 5000);
    }

    // A restore cut off by a killed program leaves its file; the next start
    // removes it.
    void leftoverRestoreRemovedAtStart() {
        QString leftover;
        Program p({}, {}, [&] {
            leftover = app::restoringFile();
            QFile f(leftover);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(4096, 'x'));
        });
        QVERIFY(!leftover.isEmpty());
        QVERIFY(!QFileInfo::exists(leftover));
        QVERIFY(p.master.Conn.isOpen());
    }

    // A copy is readable by its owner alone from its first byte to its
    // last, even of an archive that others may read.
    void backupPrivateFromTheStart() {
        Program p;
        QVERIFY(QFile::setPermissions(p.archive(), QFile::ReadOwner | QFile::WriteOwner |
                                                       QFile::ReadUser | QFile::WriteUser |
                                                       QFile::ReadGroup | QFile::ReadOther));
        QList<QFileDevice::Permissions> seen;
        workspace::setBackupToolObserver([&](QProcess& process) {
            const QString file = process.arguments().last();
            auto* poll = new QTimer(&process);
            poll->setInterval(0);
            QObject::connect(poll, &QTimer::timeout, &process, [file, &seen] {
                if (QFileInfo::exists(file))
                    seen << QFileInfo(file).permissions();
            });
            poll->start();
        });
        QCOMPARE(p.backup(), kBackupDone);
        workspace::setBackupToolObserver({});
        QVERIFY(!seen.isEmpty());
        for (const QFileDevice::Permissions permissions : seen)
            QVERIFY(!sharedWithOthers(permissions));
        const QString copy = QDir(p.bak()).filePath(filesIn(p.bak()).first());
        QVERIFY(QFileInfo(copy).size() > 0);
        QVERIFY(!sharedWithOthers(QFileInfo(copy).permissions()));
    }

    void restoreRefusedWithAServer() {
        Program p("[CONNESSIONE]\nSERVER=127.0.0.1/1\n");
        p.spy.clear();
        QCOMPARE(p.restore(QStringLiteral("/nessuno.GBK")), kRestoreFailed);
        QCOMPARE(p.spy.texts().size(), 2);
        QVERIFY(p.spy.texts().first().contains(QStringLiteral("sul server")));
        QVERIFY(p.m_dialogTitle.isEmpty());
    }
};

// Run with "--run-tool TOOL ARGUMENTS...", the program is only what runs
// the tool, for a test to kill.
int main(int argc, char* argv[]) {
    if (argc > 2 && qstrcmp(argv[1], "--run-tool") == 0) {
        QCoreApplication application(argc, argv);
        const QStringList arguments = QCoreApplication::arguments().mid(3);
        return workspace::runBackupTool(QString::fromLocal8Bit(argv[2]), arguments,
                                  QProcessEnvironment::systemEnvironment())
                   ? 0
                   : 1;
    }
    QApplication application(argc, argv);
    TestBackup test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}
#include "tst_backup.moc"
