// Where the program's files live, and the first start's ways that the
// installed program's tests (tests/package) do not take: an existing file
// that is no archive, an existing archive with no company, giving up half
// way. The user's data folder is a temporary one.

#include "TestDatabase.h"

#include "app/About.h"
#include "workspace/DataFolder.h"
#include "app/FirstStart.h"
#include "app/HelpPage.h"
#include "workspace/Settings.h"
#include "controls/MessageBox.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QtTest>

namespace {

// A failed open is recorded by QVERIFY, which returns only from this helper, so the calling test
// goes on. The default single byte gives a non-empty file whose mere presence is what most callers
// need.
void touch(const QString& path, const QByteArray& bytes = "x") {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Hidden entries are listed too, and "." and ".." are left out, so an empty list means the folder
// really holds nothing.
QStringList filesIn(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Answers the first start's questions from lists, and counts them.
struct Answers {
    // Taken from the front, one per question. Once the list is empty every further question is
    // answered Cancel, which is how a test ends a run of refusals.
    QList<app::FirstStartChoice> choices;
    // Taken from the front, one per file question. Once the list is empty the answer is an empty
    // path.
    QStringList files;
    // Returned to each company question. If left unset the question gets no company, which the
    // giving-up test relies on.
    std::optional<app::FirstCompany> company;
    // Counted so a test can check the company question came, or came only once.
    int companyAsked = 0;
    // The hooks in force before this object, put back by the destructor.
    app::FirstStartHooks previous;

    Answers() {
        // The hooks answer the choice question (its text argument is ignored), the file question
        // and the company question, in that order. They capture this, so an Answers must outlive
        // every question it answers.
        previous = app::setFirstStartHooks(
            {[this](const QString&) {
                 return choices.isEmpty() ? app::FirstStartChoice::Cancel : choices.takeFirst();
             },
             [this] { return files.isEmpty() ? QString() : files.takeFirst(); },
             [this] {
                 ++companyAsked;
                 return company;
             }});
    }
    // Restoring on scope exit keeps one test's answers from reaching the next test.
    ~Answers() { app::setFirstStartHooks(previous); }
};

} // namespace

class TestFirstStart : public QObject {
    Q_OBJECT

    QTemporaryDir m_userData;

    // The folder the program is expected to use for the user's data under the temporary
    // XDG_DATA_HOME. initTestCase checks that the program agrees.
    QString userFolder() const { return m_userData.filePath(QStringLiteral("Quarzola")); }

private slots:
    void initTestCase() {
        testdb::initEngine();
        // This is set once, before any test, so every test's user data lands in the temporary
        // folder. The comparison that follows proves the program derives its folder from this
        // variable.
        qputenv("XDG_DATA_HOME", QFile::encodeName(m_userData.path()));
        QCOMPARE(workspace::userDataFolder(), userFolder());
    }
    // The program folder is reset to empty and the user folder is removed after each test, so no
    // Opzioni.INI or archive carries over.
    void cleanup() {
        workspace::setProgramFolder(QString());
        QDir(userFolder()).removeRecursively();
    }

    // Five rows cover the order of preference. An archive in the program's folder wins. If there
    // is none, the folder recorded in the user's Opzioni.INI is used only while it still holds an
    // archive. Otherwise the user folder is used.
    void theDataFolder_data() {
        QTest::addColumn<bool>("programArchive");  // the program's folder holds one
        QTest::addColumn<bool>("recorded");        // the user's folder names another
        QTest::addColumn<bool>("recordedArchive"); // which holds one
        QTest::addColumn<QString>("expected");     // "program", "user" or "recorded"
        QTest::newRow("a checkout with its archive") << true << false << false << "program";
        QTest::newRow("an installed program") << false << false << false << "user";
        QTest::newRow("an archive used where it is") << false << true << true << "recorded";
        QTest::newRow("that archive gone") << false << true << false << "user";
        QTest::newRow("the program's own archive first") << true << true << true << "program";
    }
    void theDataFolder() {
        QFETCH(bool, programArchive);
        QFETCH(bool, recorded);
        QFETCH(bool, recordedArchive);
        QFETCH(QString, expected);
        QTemporaryDir program;
        QTemporaryDir other;
        if (programArchive)
            touch(program.filePath(QStringLiteral("Archivio.GDB")));
        if (recordedArchive)
            touch(other.filePath(QStringLiteral("Archivio.GDB")));
        if (recorded) {
            QVERIFY(QDir().mkpath(userFolder()));
            // The recorded folder is written under section ARCHIVIO, key CARTELLA, in the user
            // folder's Opzioni.INI.
            workspace::IniFile ini(userFolder() + QStringLiteral("/Opzioni.INI"));
            ini.writeString(QStringLiteral("ARCHIVIO"), QStringLiteral("CARTELLA"), other.path());
            QVERIFY(ini.save());
        }
        // This turns the row's label into the path it names. For example, "the program's own
        // archive first" has all three flags true and still expects program.path().
        const QString folder = expected == QLatin1String("program")    ? program.path()
                               : expected == QLatin1String("recorded") ? other.path()
                                                                       : userFolder();
        QCOMPARE(workspace::decideDataFolder(program.path(), userFolder()), folder);
    }

    void anExistingFileThatIsNoArchiveIsRefused() {
        QTemporaryDir data;
        QTemporaryDir elsewhere;
        workspace::setProgramFolder(data.path());
        const QString junk = elsewhere.filePath(QStringLiteral("Archivio.GDB"));
        // Both files get 8192 bytes of the same letter. The closing size checks then show that
        // neither was truncated or written over by the refused attempts.
        touch(junk, QByteArray(8192, 'q'));
        const QString copied = elsewhere.filePath(QStringLiteral("Copia.GDB"));
        touch(copied, QByteArray(8192, 'q'));

        // Used where it is, then copied: refused both times, the user gives up.
        Answers answers;
        // Two Existing answers are given, one per file. The third question finds the list empty
        // and gets Cancel, so offerFirstStart returns false after exactly two refusals.
        answers.choices = {app::FirstStartChoice::Existing, app::FirstStartChoice::Existing};
        answers.files = {junk, copied};
        controls::MessageSpy spy;
        QVERIFY(!app::offerFirstStart());
        QCOMPARE(spy.shown().size(), 2);
        for (const QString& text : spy.texts())
            QVERIFY2(text.startsWith(QStringLiteral("Impossibile usare ")), qPrintable(text));
        // The first refusal message uses the error icon.
        QCOMPARE(spy.shown().first().icon, controls::MessageIcon::Error);
        // Nothing left in the data folder, nothing recorded, the files as
        // they were.
        QCOMPARE(filesIn(data.path()), QStringList());
        QVERIFY(!QFile::exists(userFolder() + QStringLiteral("/Opzioni.INI")));
        QCOMPARE(workspace::programFolder(), data.path());
        QCOMPARE(QFileInfo(junk).size(), 8192);
        QCOMPARE(QFileInfo(copied).size(), 8192);
    }

    void anExistingArchiveWithNoCompanyGetsItsFirst() {
        QTemporaryDir data;
        QTemporaryDir elsewhere;
        // An empty string from createArchiveIn means success; on failure it returns the message
        // text, as the folder test below shows. The new archive is Archivio.GDB, renamed next so
        // the chosen file has a different name from the copy made in the data folder.
        QCOMPARE(app::createArchiveIn(elsewhere.path(), false), QString());
        const QString file = elsewhere.filePath(QStringLiteral("Vuoto.GDB"));
        QVERIFY(QFile::rename(elsewhere.filePath(QStringLiteral("Archivio.GDB")), file));
        workspace::setProgramFolder(data.path());

        Answers answers;
        answers.choices = {app::FirstStartChoice::Existing};
        answers.files = {file};
        // The company is typed in mixed case and read back in upper case below.
        answers.company = app::FirstCompany{QStringLiteral("Caseificio Bianchi"), 2030};
        controls::MessageSpy spy;
        // Success here shows no message and asks for the company exactly once, because the chosen
        // archive has none.
        QVERIFY(app::offerFirstStart());
        QCOMPARE(spy.texts(), QStringList());
        QCOMPARE(answers.companyAsked, 1);

        // A copy, in the data folder, with the company and its year, chosen
        // for the main window.
        QVERIFY(QFile::exists(file));
        db::Connection c;
        db::ConnectParams p;
        // This opens the copy in the data folder, not the file the user picked.
        p.database = data.filePath(QStringLiteral("Archivio.GDB"));
        c.open(p);
        db::Transaction tr(c);
        const QList<db::Row> rows = db::queryAll(
            tr, QStringLiteral("SELECT A.CODICE, A.RAGIONESOCIALE, N.ANNO FROM AZIENDE A "
                               "JOIN ANNI N ON N.C_AZIENDA = A.CODICE"));
        // The transaction is only read; committing ends it before the comparisons.
        tr.commit();
        // The join yields one row only if there is exactly one company with exactly one year.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value(1).toString(), QStringLiteral("CASEIFICIO BIANCHI"));
        QCOMPARE(rows[0].value(2).toInt(), 2030);
        const workspace::IniFile ini(data.filePath(QStringLiteral("Opzioni.INI")));
        // The choice is recorded in the data folder's Opzioni.INI under GENERALI: AZIENDA holds
        // the new company's CODICE and ANNO holds 2030.
        QCOMPARE(ini.readInt(QStringLiteral("GENERALI"), QStringLiteral("AZIENDA"), 0),
                 rows[0].value(0).toLongLong());
        QCOMPARE(ini.readInt(QStringLiteral("GENERALI"), QStringLiteral("ANNO"), 0), 2030);
    }

    void givingUpAtTheCompanyMakesNothing() {
        QTemporaryDir data;
        workspace::setProgramFolder(data.path());
        Answers answers;
        // Create is chosen with no company answer. The company question comes once, gets nothing
        // back, and the whole start is dropped without a message.
        answers.choices = {app::FirstStartChoice::Create};
        controls::MessageSpy spy;
        QVERIFY(!app::offerFirstStart());
        QCOMPARE(answers.companyAsked, 1);
        QCOMPARE(spy.texts(), QStringList());
        QCOMPARE(filesIn(data.path()), QStringList());
        // Since nothing was made, the program still needs its first start.
        QVERIFY(app::firstStartNeeded());
    }

    void aFolderThatCannotBeMadeIsSaid() {
        QTemporaryDir dir;
        touch(dir.filePath(QStringLiteral("file")));
        // A path under an ordinary file cannot be made into a folder, so creating the archive
        // there must fail.
        const QString folder = dir.filePath(QStringLiteral("file/Quarzola"));
        // The returned error names the folder that could not be created.
        QCOMPARE(app::createArchiveIn(folder, false),
                 QStringLiteral("Impossibile creare l'archivio: non è possibile creare la "
                                "cartella %1.")
                     .arg(folder));
        // The failed attempt leaves only the blocking file behind.
        QCOMPARE(filesIn(dir.path()), QStringList{QStringLiteral("file")});
    }

    void informazioniSaysWhereTheDataIs() {
        QTemporaryDir data;
        workspace::setProgramFolder(data.path());
        // QPointer is used so the check below catches a splash that has already been destroyed.
        QPointer<app::TfrmAbout> about = app::showSplash();
        QVERIFY(about);
        const auto* label = about->findChild<QLabel*>(QStringLiteral("lblDati"));
        QVERIFY(label);
        // The label named lblDati shows both the data folder and the version.
        QVERIFY2(label->text().contains(data.path()), qPrintable(label->text()));
        QVERIFY(label->text().contains(QStringLiteral(QUARZOLA_VERSION)));
        // The splash is deleted before the help page is checked, so that check does not depend on
        // the splash.
        delete about;
        QVERIFY(app::HelpPage::html().contains(data.path()));
    }
};

QTEST_MAIN(TestFirstStart)

#include "tst_first_start.moc"
