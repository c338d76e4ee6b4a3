// Archives made by each released version, opened by today's program: brought
// up to the schema of a new archive, with a copy first, alone with the
// archive, never changing rows a new rule refuses, refusing an archive of a
// newer version. The released schemas and demos are frozen in releases/N.
//
// Run twice: on the embedded engine, and with QUARZOLA_TEST_SERVER set over a
// private server, as an office with a Firebird server would.

#include "PrivateServer.h"
#include "TestDatabase.h"

#include "controls/MessageBox.h"
#include "upgrade/NewArchive.h"
#include "upgrade/SchemaUpgrade.h"
#include "workspace/ArchiveSession.h"
#include "workspace/Settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>
#include <memory>

namespace {

using Params = QList<QPair<QString, QVariant>>;

QString releaseFolder(int release) {
    return testdb::sourceDir() + QStringLiteral("/tests/upgrade/releases/%1").arg(release);
}

void runIsql(const QString& script) {
    QProcess isql;
    isql.setProcessChannelMode(QProcess::MergedChannels);
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-bail")});
    isql.write(script.toUtf8());
    isql.closeWriteChannel();
    QVERIFY(isql.waitForFinished(120000));
    QVERIFY2(isql.exitCode() == 0, isql.readAll().constData());
}

// The archive a release's create-db.sh made with --demo, made once per run
// and copied; this process never attaches the template.
QString releaseTemplate(int release) {
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("release%1.GDB").arg(release));
    if (!QFile::exists(path)) {
        const QString folder = releaseFolder(release);
        runIsql(QStringLiteral("SET SQL DIALECT 3;\n"
                               "CREATE DATABASE '%1' USER 'SYSDBA' PASSWORD 'masterkey' "
                               "PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8 COLLATION UNICODE_CI;\n"
                               "INPUT '%2/schema.sql';\nINPUT '%2/demo.sql';\nCOMMIT;\n")
                    .arg(path, folder));
    }
    return path;
}

QStringList rowsOf(db::Transaction& tr, const QString& prefix, const QString& sql) {
    QStringList out;
    for (const db::Row& row : db::queryAll(tr, sql)) {
        QStringList cells{prefix};
        for (int i = 0; i < row.count(); ++i)
            cells << (row.isNull(i) ? QStringLiteral("<null>") : row.value(i).toString().trimmed());
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// What a reviewer would compare between two archives: every object of the
// program with its definition and source, by name; the names the engine
// makes up itself (RDB$nn, INTEG_nn, CHECK_nn) are left out and the objects
// described by what they are on.
QStringList metadata(db::Connection& conn) {
    db::Transaction tr(conn, db::TransactionOptions{false, true});
    const QString fieldType = QStringLiteral(
        "F.RDB$FIELD_TYPE, F.RDB$FIELD_SUB_TYPE, F.RDB$FIELD_LENGTH, F.RDB$FIELD_SCALE, "
        "F.RDB$FIELD_PRECISION, F.RDB$CHARACTER_LENGTH, F.RDB$NULL_FLAG, "
        "CAST(F.RDB$DEFAULT_SOURCE AS VARCHAR(2000)), "
        "CAST(F.RDB$VALIDATION_SOURCE AS VARCHAR(2000))");
    QStringList m;
    m << rowsOf(tr, "domain",
                "SELECT TRIM(F.RDB$FIELD_NAME), " + fieldType +
                    " FROM RDB$FIELDS F WHERE COALESCE(F.RDB$SYSTEM_FLAG, 0) = 0 "
                    "AND F.RDB$FIELD_NAME NOT STARTING WITH 'RDB$'");
    m << rowsOf(tr, "column",
                "SELECT TRIM(R.RDB$RELATION_NAME), R.RDB$FIELD_POSITION, TRIM(R.RDB$FIELD_NAME), "
                "IIF(R.RDB$FIELD_SOURCE STARTING WITH 'RDB$', '', TRIM(R.RDB$FIELD_SOURCE)), "
                "R.RDB$NULL_FLAG, CAST(R.RDB$DEFAULT_SOURCE AS VARCHAR(2000)), "
                "R.RDB$COLLATION_ID, " +
                    fieldType +
                    " FROM RDB$RELATION_FIELDS R JOIN RDB$FIELDS F "
                    "ON F.RDB$FIELD_NAME = R.RDB$FIELD_SOURCE "
                    "WHERE COALESCE(R.RDB$SYSTEM_FLAG, 0) = 0");
    m << rowsOf(tr, "index",
                "SELECT TRIM(I.RDB$INDEX_NAME), TRIM(I.RDB$RELATION_NAME), I.RDB$UNIQUE_FLAG, "
                "COALESCE(I.RDB$INDEX_TYPE, 0), COALESCE(I.RDB$INDEX_INACTIVE, 0), "
                "TRIM(I.RDB$FOREIGN_KEY), (SELECT LIST(TRIM(S.RDB$FIELD_NAME), ',') FROM "
                "(SELECT S.RDB$FIELD_NAME FROM RDB$INDEX_SEGMENTS S "
                "WHERE S.RDB$INDEX_NAME = I.RDB$INDEX_NAME ORDER BY S.RDB$FIELD_POSITION) S) "
                "FROM RDB$INDICES I WHERE COALESCE(I.RDB$SYSTEM_FLAG, 0) = 0");
    m << rowsOf(tr, "constraint",
                "SELECT IIF(C.RDB$CONSTRAINT_NAME STARTING WITH 'INTEG_', '', "
                "TRIM(C.RDB$CONSTRAINT_NAME)), TRIM(C.RDB$CONSTRAINT_TYPE), "
                "TRIM(C.RDB$RELATION_NAME), TRIM(C.RDB$INDEX_NAME), "
                "(SELECT LIST(TRIM(K.RDB$TRIGGER_NAME)) FROM RDB$CHECK_CONSTRAINTS K "
                "WHERE K.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
                "AND C.RDB$CONSTRAINT_TYPE = 'NOT NULL'), "
                "(SELECT LIST(CAST(T.RDB$TRIGGER_SOURCE AS VARCHAR(2000))) FROM "
                "RDB$CHECK_CONSTRAINTS K JOIN RDB$TRIGGERS T ON T.RDB$TRIGGER_NAME = "
                "K.RDB$TRIGGER_NAME WHERE K.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME "
                "AND C.RDB$CONSTRAINT_TYPE = 'CHECK' AND T.RDB$TRIGGER_TYPE = 1), "
                "(SELECT TRIM(F.RDB$CONST_NAME_UQ) || ' ' || TRIM(F.RDB$UPDATE_RULE) || ' ' || "
                "TRIM(F.RDB$DELETE_RULE) FROM RDB$REF_CONSTRAINTS F "
                "WHERE F.RDB$CONSTRAINT_NAME = C.RDB$CONSTRAINT_NAME) "
                "FROM RDB$RELATION_CONSTRAINTS C");
    m << rowsOf(tr, "procedure",
                "SELECT TRIM(RDB$PROCEDURE_NAME), RDB$PROCEDURE_TYPE, RDB$PROCEDURE_SOURCE "
                "FROM RDB$PROCEDURES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    m << rowsOf(tr, "parameter",
                "SELECT TRIM(P.RDB$PROCEDURE_NAME), P.RDB$PARAMETER_TYPE, P.RDB$PARAMETER_NUMBER, "
                "TRIM(P.RDB$PARAMETER_NAME), "
                "IIF(P.RDB$FIELD_SOURCE STARTING WITH 'RDB$', '', TRIM(P.RDB$FIELD_SOURCE)), "
                "TRIM(P.RDB$RELATION_NAME), TRIM(P.RDB$FIELD_NAME), "
                "CAST(P.RDB$DEFAULT_SOURCE AS VARCHAR(2000)), " +
                    fieldType +
                    " FROM RDB$PROCEDURE_PARAMETERS P JOIN RDB$FIELDS F "
                    "ON F.RDB$FIELD_NAME = P.RDB$FIELD_SOURCE "
                    "WHERE COALESCE(P.RDB$SYSTEM_FLAG, 0) = 0");
    m << rowsOf(tr, "function",
                "SELECT TRIM(RDB$FUNCTION_NAME), RDB$FUNCTION_SOURCE FROM RDB$FUNCTIONS "
                "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    m << rowsOf(tr, "argument",
                "SELECT TRIM(A.RDB$FUNCTION_NAME), A.RDB$ARGUMENT_POSITION, "
                "TRIM(A.RDB$ARGUMENT_NAME), TRIM(A.RDB$RELATION_NAME), TRIM(A.RDB$FIELD_NAME), " +
                    fieldType +
                    " FROM RDB$FUNCTION_ARGUMENTS A JOIN RDB$FIELDS F "
                    "ON F.RDB$FIELD_NAME = A.RDB$FIELD_SOURCE "
                    "WHERE COALESCE(A.RDB$SYSTEM_FLAG, 0) = 0");
    m << rowsOf(tr, "trigger",
                "SELECT TRIM(RDB$TRIGGER_NAME), TRIM(RDB$RELATION_NAME), RDB$TRIGGER_TYPE, "
                "RDB$TRIGGER_SEQUENCE, RDB$TRIGGER_INACTIVE, RDB$TRIGGER_SOURCE FROM RDB$TRIGGERS "
                "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    m << rowsOf(tr, "exception",
                "SELECT TRIM(RDB$EXCEPTION_NAME), RDB$MESSAGE FROM RDB$EXCEPTIONS "
                "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    m << rowsOf(tr, "generator",
                "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
                "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0");
    tr.commit();
    m.sort();
    return m;
}

// The rows of every table of the program, in a form two archives can be
// compared by.
QStringList contents(db::Connection& conn) {
    db::Transaction tr(conn, db::TransactionOptions{false, true});
    QStringList out;
    for (const char* t : {"AZIENDE", "ANNI", "CLIENTI", "FORNITORI", "DESCRIZIONI", "POSIZIONI",
                          "PARTITE", "PARTITE_FIGLI"})
        out << rowsOf(tr, QString::fromLatin1(t), QStringLiteral("SELECT COUNT(*) FROM %1").arg(t));
    out << rowsOf(tr, "partite",
                  "SELECT CODICE, LOTTO, QUANTITA, QUANTITAUSATA, C_PADRE, OPERAZIONE FROM PARTITE "
                  "ORDER BY C_AZIENDA, ANNO, CODICE");
    tr.commit();
    return out;
}

// Where each generator of the program stands.
QStringList generatorValues(db::Connection& conn) {
    db::Transaction tr(conn, db::TransactionOptions{false, true});
    QStringList out;
    for (const db::Row& g : db::queryAll(tr, "SELECT TRIM(RDB$GENERATOR_NAME) FROM RDB$GENERATORS "
                                             "WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 ORDER BY 1"))
        out << rowsOf(
            tr, g.value(0).toString(),
            QStringLiteral("SELECT GEN_ID(%1, 0) FROM RDB$DATABASE").arg(g.value(0).toString()));
    tr.commit();
    return out;
}

int recordedVersion(db::Connection& conn) {
    db::Transaction tr(conn, db::TransactionOptions{false, true});
    const auto rows = db::queryAll(tr, "SELECT VERSIONE FROM VERSIONE_SCHEMA");
    tr.commit();
    return rows.size() == 1 ? rows[0].value(0).toInt() : -1;
}

QString failureOf(db::Connection& conn, const QString& sql, const Params& params = {}) {
    db::Transaction tr(conn);
    try {
        db::exec(tr, sql, params);
        tr.commit();
    } catch (const db::Error& e) {
        return e.text();
    }
    return QString();
}

// Runs gbak on this machine's engine; the output when it fails.
QString gbak(const QStringList& arguments) {
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ISC_USER"), QStringLiteral("SYSDBA"));
    env.insert(QStringLiteral("ISC_PASSWORD"), QStringLiteral("masterkey"));
    tool.setProcessEnvironment(env);
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(QStringLiteral("gbak"), arguments);
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return QStringLiteral("gbak failed: ") + QString::fromUtf8(tool.readAll());
    return QString();
}

QStringList backups(const QString& folder) {
    return QDir(folder + QStringLiteral("/BAK"))
        .entryList({QStringLiteral("*.GBK")}, QDir::Files, QDir::Name);
}

} // namespace

class TestUpgrade : public QObject {
    Q_OBJECT

    std::unique_ptr<testdb::PrivateServer> m_server;
    QStringList m_newArchive; // the metadata of a new archive made from schema.sql
    std::unique_ptr<QTemporaryDir> m_folder;

    bool overServer() const { return m_server != nullptr; }

    // A program folder holding a copy of the release's archive (and, over a
    // server, the settings that name it); returns the archive's path.
    QString installRelease(int release) {
        m_folder = std::make_unique<QTemporaryDir>();
        const QString path = m_folder->filePath(QStringLiteral("Archivio.GDB"));
        if (!QFile::copy(releaseTemplate(release), path))
            qFatal("cannot copy the release's archive");
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        if (overServer()) {
            workspace::IniFile ini(m_folder->filePath(QStringLiteral("Opzioni.INI")));
            ini.writeString(QStringLiteral("CONNESSIONE"), QStringLiteral("SERVER"),
                            QStringLiteral("localhost/%1").arg(m_server->port()));
            ini.writeString(QStringLiteral("CONNESSIONE"), QStringLiteral("PASSWORD"),
                            m_server->password());
            ini.save();
        }
        workspace::setProgramFolder(m_folder->path());
        return path;
    }

    // A connection of the test's own, the way the program reaches the file.
    db::ConnectParams paramsOf(const QString& path) const {
        if (overServer())
            return m_server->params(path);
        db::ConnectParams p;
        p.database = path;
        p.password = QStringLiteral("masterkey");
        return p;
    }

    // Opens the archive as the program does, answering every box with its
    // first button; returns whether it opened, and closes it again.
    bool openAsProgram(controls::MessageSpy& spy) {
        Q_UNUSED(spy);
        workspace::ArchiveSession session;
        const bool opened = session.ApriArchivio();
        session.ChiudiArchivio();
        return opened;
    }

    QStringList metadataOf(const QString& path) {
        db::Connection c;
        c.open(paramsOf(path));
        return metadata(c);
    }

private slots:
    void initTestCase() {
        testdb::initEngine();
        if (qEnvironmentVariableIsSet("QUARZOLA_TEST_SERVER"))
            m_server = std::make_unique<testdb::PrivateServer>(QStringLiteral("Versioni 2026"));
        testdb::TempDatabase fresh;
        db::Connection c;
        c.open(fresh.params());
        m_newArchive = metadata(c);
        QCOMPARE(recordedVersion(c), upgrade::currentVersion());
    }
    void cleanup() { workspace::setProgramFolder(QString()); }
    void cleanupTestCase() { m_server.reset(); }

    // The version is kept once: schema.sql records the last step's.
    void theStepsEndAtTheSchemasVersion() {
        const QList<upgrade::Step> steps = upgrade::steps();
        QVERIFY(!steps.isEmpty());
        for (int i = 0; i < steps.size(); ++i)
            QCOMPARE(steps[i].version, i + 2); // the first release is version 1
        QCOMPARE(steps.last().version, upgrade::currentVersion());
    }

    // The program reads the two scripts as isql does.
    void scriptStatements_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("statements");
        QTest::newRow("SET TERM changes the terminator")
            << "SET TERM ^ ;\nCREATE PROCEDURE P AS BEGIN X = 1; END^\nSET TERM ; ^\n"
               "SELECT 1 FROM T;"
            << QStringList{"CREATE PROCEDURE P AS BEGIN X = 1; END", "SELECT 1 FROM T"};
        QTest::newRow("terminators in texts, names and comments")
            << "INSERT INTO T VALUES ('a;b', 'it''s;');\nCREATE TABLE \"X;Y\" (A INTEGER); "
               "/* c; */ -- d;\nSELECT 2 FROM T;"
            << QStringList{"INSERT INTO T VALUES ('a;b', 'it''s;')",
                           "CREATE TABLE \"X;Y\" (A INTEGER)", "SELECT 2 FROM T"};
        QTest::newRow("a body's text holding the terminator")
            << "SET TERM ^ ;\nCREATE TRIGGER X AS BEGIN Y = '^'; END^"
            << QStringList{"CREATE TRIGGER X AS BEGIN Y = '^'; END"};
        QTest::newRow("isql's own commands are not statements")
            << "SET SQL DIALECT 3;\nSET NAMES UTF8;\nINSERT INTO T VALUES (1);\nCOMMIT;\n"
               "SET GENERATOR G TO 5;\ncommit work;"
            << QStringList{"INSERT INTO T VALUES (1)", "SET GENERATOR G TO 5"};
        QTest::newRow("comments before the verb, a last statement without terminator")
            << "/* heading; */\n-- note;\nCREATE TABLE T (A INTEGER);\n/* a */ SELECT 3 FROM T"
            << QStringList{"CREATE TABLE T (A INTEGER)", "SELECT 3 FROM T"};
    }
    void scriptStatements() {
        QFETCH(QString, script);
        QFETCH(QStringList, statements);
        QCOMPARE(upgrade::scriptStatements(script), statements);
    }

    // A new archive made by the program through the engine, from what it
    // carries, is the one isql makes from the files: same objects, rows and
    // generators, at today's version.
    void theProgramMakesTheArchiveIsqlMakes_data() {
        QTest::addColumn<bool>("withDemo");
        QTest::newRow("empty") << false;
        QTest::newRow("demo") << true;
    }
    void theProgramMakesTheArchiveIsqlMakes() {
        QFETCH(bool, withDemo);
        QTemporaryDir dir;
        db::ConnectParams p;
        p.database = dir.filePath(QStringLiteral("Archivio.GDB"));
        p.password = QStringLiteral("masterkey");
        db::Connection made;
        upgrade::createArchive(made, p, withDemo);
        testdb::TempDatabase byIsql(true, withDemo);
        db::Connection reference;
        reference.open(byIsql.params());
        QCOMPARE(metadata(made), metadata(reference));
        QCOMPARE(contents(made), contents(reference));
        QCOMPARE(generatorValues(made), generatorValues(reference));
        QCOMPARE(recordedVersion(made), upgrade::currentVersion());
    }

    void eachReleaseBecomesANewArchive_data() {
        QTest::addColumn<int>("release");
        QTest::newRow("first release") << 1;
        QTest::newRow("second release") << 2;
        QTest::newRow("third release") << 3;
        QTest::newRow("fourth release") << 4;
    }
    void eachReleaseBecomesANewArchive() {
        QFETCH(int, release);
        const QString path = installRelease(release);
        QVERIFY(metadataOf(path) != m_newArchive || release == upgrade::currentVersion());

        controls::MessageSpy spy;
        QVERIFY(openAsProgram(spy));
        QCOMPARE(spy.shown().size(), 1); // the upgrade, naming its copy
        QVERIFY2(spy.texts().first().contains(QStringLiteral("copia di sicurezza")),
                 qPrintable(spy.texts().join('\n')));
        QCOMPARE(backups(m_folder->path()).size(), 1);
        QVERIFY(spy.texts().first().contains(backups(m_folder->path()).first()));

        QCOMPARE(metadataOf(path), m_newArchive);
        db::Connection c;
        c.open(paramsOf(path));
        QCOMPARE(recordedVersion(c), upgrade::currentVersion());
        c.close();

        // Opened again, there is nothing left to do, and nothing to say.
        spy.clear();
        QVERIFY(openAsProgram(spy));
        QVERIFY2(spy.shown().isEmpty(), qPrintable(spy.texts().join('\n')));
        QCOMPARE(backups(m_folder->path()).size(), 1);
    }

    // After the upgrade the archive refuses what a new one refuses, and
    // serves what the windows ask of it.
    void aSeasonsRulesHoldAfterTheUpgrade_data() { eachReleaseBecomesANewArchive_data(); }
    void aSeasonsRulesHoldAfterTheUpgrade() {
        QFETCH(int, release);
        const QString path = installRelease(release);
        controls::MessageSpy spy;
        QVERIFY(openAsProgram(spy));
        db::Connection c;
        c.open(paramsOf(path));

        const QString sale = QStringLiteral(
            "INSERT INTO PARTITE (C_AZIENDA, ANNO, OPERAZIONE, DESCRIZIONE, QUANTITA, C_PADRE) "
            "VALUES (1, 2025, :OP, 'OLIO EXTRAVERGINE DI OLIVA', :Q, :P)");
        QVERIFY(failureOf(c, sale, {{"OP", "04"}, {"Q", 50}, {"P", QVariant()}})
                    .contains(QStringLiteral("deve indicare la partita da cui preleva")));
        QVERIFY(failureOf(c, sale, {{"OP", "04"}, {"Q", 0}, {"P", 5}})
                    .contains(QStringLiteral("deve essere maggiore di zero")));
        QVERIFY(failureOf(c, sale, {{"OP", "01"}, {"Q", 10}, {"P", 5}})
                    .contains(QStringLiteral("Solo una vendita o uno scarto")));
        QVERIFY(failureOf(c, sale, {{"OP", "01"}, {"Q", -1}, {"P", QVariant()}})
                    .contains(QStringLiteral("La \"Quantità iniziale\" non può essere negativa")));
        QVERIFY(failureOf(c, "INSERT INTO PARTITE_FIGLI (C_AZIENDA, ANNO, C_PARTITA, C_FIGLIO, "
                             "QUANTITA) VALUES (1, 2025, 4, 5, 0)")
                    .contains(QStringLiteral("deve essere maggiore di zero")));
        QVERIFY(!failureOf(c, "INSERT INTO DESCRIZIONI (DESCRIZIONE) "
                              "VALUES ('Olio extravergine di oliva')")
                     .isEmpty());

        db::Transaction tr(c, db::TransactionOptions{false, true});
        // The ingredient picker's "PC" list leaves out what a lot was made
        // into: the olives of lot 1 went into the oil of lot 3, and on.
        const auto made =
            db::queryAll(tr, "SELECT CODICE_OUT FROM DISCENDENTI_PARTITA(1, 2025, 1) ORDER BY 1");
        QCOMPARE(made.size(), 2);
        QCOMPARE(made[0].value(0).toInt(), 3);
        QCOMPARE(made[1].value(0).toInt(), 5);
        // "Scarichi": the 1200 of olives pressed are in the olives' unit.
        const auto used = db::queryAll(
            tr, "SELECT CAST(V.QUANTITA_OUT AS VARCHAR(20)), V.UNITAMISURA_OUT, P.UNITAMISURA FROM "
                "VIS_TRASFORMAZIONI(1, 2025, 1) V JOIN PARTITE P ON P.C_AZIENDA = 1 AND "
                "P.ANNO = 2025 AND P.CODICE = 1 WHERE V.CODICE_OUT = 3");
        QCOMPARE(used.size(), 1);
        QCOMPARE(used[0].value(0).toString(), QStringLiteral("1200.00"));
        QCOMPARE(used[0].value(1).toString(), used[0].value(2).toString());
        // The recall walks the chain, and every lot starts unblocked.
        QVERIFY(db::queryAll(tr, "SELECT * FROM RICHIAMO_VALLE(1, 2025, 1)").size() > 3);
        QCOMPARE(db::queryAll(tr, "SELECT 1 FROM PARTITE WHERE BLOCCATA <> 'N'").size(), 0);
        tr.commit();
    }

    // A step that fails half-way leaves the archive at the last version it
    // reached; the next open ends where an upgrade never stopped would.
    void anUpgradeCutShortIsFinishedAtTheNextOpen() {
        const QString path = installRelease(1);
        {
            db::Connection c;
            c.open(paramsOf(path));
            QList<upgrade::Step> broken = upgrade::steps();
            broken.first().text += QStringLiteral("\nSELECT * FROM TABELLA_CHE_NON_ESISTE\n^\n");
            upgrade::ArchiveUpgrade up(c, broken);
            QVERIFY_THROWS_EXCEPTION(db::Error, up.run());
            QVERIFY(up.recorded());
            QCOMPARE(up.version(), 1);
            const auto procedures = [&] {
                db::Transaction tr(c, db::TransactionOptions{false, true});
                return db::queryAll(tr, "SELECT 1 FROM RDB$PROCEDURES WHERE "
                                        "RDB$PROCEDURE_NAME = 'DISCENDENTI_PARTITA'")
                    .size();
            }();
            QCOMPARE(procedures, 0);
        }
        controls::MessageSpy spy;
        QVERIFY(openAsProgram(spy));
        QCOMPARE(metadataOf(path), m_newArchive);
    }

    // The copy is made before anything changes, and gives back the archive
    // as it was.
    void theCopyRestoresTheArchiveAsItWas() {
        const QString path = installRelease(1);
        QStringList rowsBefore;
        {
            db::Connection c;
            c.open(paramsOf(path));
            rowsBefore = contents(c);
        }
        controls::MessageSpy spy;
        QVERIFY(openAsProgram(spy));
        const QStringList copies = backups(m_folder->path());
        QCOMPARE(copies.size(), 1);

        // gbak writes some system columns its own way: the archive as it
        // was is compared after the same round trip.
        QTemporaryDir work;
        const QString restored = work.filePath(QStringLiteral("restored.GDB"));
        const QString pristineCopy = work.filePath(QStringLiteral("pristine.GBK"));
        const QString pristine = work.filePath(QStringLiteral("pristine.GDB"));
        QCOMPARE(gbak({QStringLiteral("-r"), m_folder->filePath(QStringLiteral("BAK/") + copies[0]),
                       restored}),
                 QString());
        QCOMPARE(gbak({QStringLiteral("-b"), releaseTemplate(1), pristineCopy}), QString());
        QCOMPARE(gbak({QStringLiteral("-r"), pristineCopy, pristine}), QString());
        db::ConnectParams p;
        p.password = QStringLiteral("masterkey");
        p.database = pristine;
        db::Connection original;
        original.open(p);
        QCOMPARE(contents(original), rowsBefore);
        p.database = restored;
        db::Connection c;
        c.open(p);
        QCOMPARE(metadata(c), metadata(original));
        QCOMPARE(contents(c), rowsBefore);
        QCOMPARE(contents(c), rowsBefore);
    }

    // Another program on the archive: nothing changes while it stays, the user
    // is told to close it; once it has gone, the upgrade runs.
    void waitsUntilTheArchiveIsFree() {
        const QString path = installRelease(1);
        const QStringList before = metadataOf(path);
        auto other = std::make_unique<db::Connection>();
        other->open(paramsOf(path));

        controls::MessageSpy spy;
        spy.queueAnswer(controls::MessageResult::Cancel);
        QVERIFY(!openAsProgram(spy));
        QCOMPARE(spy.shown().size(), 1);
        QVERIFY(
            spy.texts()[0].contains(QStringLiteral("Chiudere Quarzola sulle altre postazioni")));
        QCOMPARE(metadata(*other), before);
        QVERIFY(backups(m_folder->path()).isEmpty());

        // Asked again while the other stays, then once it has left.
        spy.clear();
        int asked = 0;
        const controls::MessageHook previous =
            controls::setMessageHook([&](const controls::MessageShown& shown) {
                if (shown.text.contains(QStringLiteral("altre postazioni")) && ++asked == 2)
                    other.reset();
                return controls::MessageResult::Ok;
            });
        const bool opened = openAsProgram(spy);
        controls::setMessageHook(previous);
        QVERIFY(opened);
        QCOMPARE(asked, 2);
        QCOMPARE(metadataOf(path), m_newArchive);
    }

    // Two descriptions equal but for case: the rule is left out, the rows
    // listed by their texts at each open and kept as they are; once one is
    // corrected the rule is applied.
    void oldRowsBreakingAUniqueRuleAreListedNotChanged() {
        const QString path = installRelease(1);
        {
            db::Connection c;
            c.open(paramsOf(path));
            db::Transaction tr(c);
            db::exec(tr, "INSERT INTO DESCRIZIONI (CODICE, DESCRIZIONE) "
                         "VALUES (100, 'Olio extravergine di oliva')");
            tr.commit();
        }
        for (int open = 0; open < 2; ++open) {
            controls::MessageSpy spy;
            QVERIFY(openAsProgram(spy));
            const QString listed = spy.texts().last();
            QVERIFY2(listed.contains(QStringLiteral(
                         "\"OLIO EXTRAVERGINE DI OLIVA\", \"Olio extravergine di oliva\"")),
                     qPrintable(listed));
            QVERIFY(listed.contains(QStringLiteral("Descrizioni")));
            QVERIFY(!listed.contains(QStringLiteral("Posizioni")));
        }
        db::Connection c;
        c.open(paramsOf(path));
        QCOMPARE(contents(c).filter("DESCRIZIONI|8").size(), 1); // both rows still there
        QVERIFY(failureOf(c, "INSERT INTO DESCRIZIONI (DESCRIZIONE) VALUES ('bottiglie in vetro "
                             "scuro 0,75 l')")
                    .isEmpty()); // not yet a rule: the engine takes it
        QVERIFY(failureOf(c, "DELETE FROM DESCRIZIONI WHERE DESCRIZIONE = 'bottiglie in vetro "
                             "scuro 0,75 l' AND CODICE > 7")
                    .isEmpty());
        QVERIFY(failureOf(c, "UPDATE DESCRIZIONI SET DESCRIZIONE = 'OLIO EXTRAVERGINE DI OLIVA "
                             "BIOLOGICO' WHERE CODICE = 100")
                    .isEmpty());
        c.close();

        controls::MessageSpy spy;
        QVERIFY(openAsProgram(spy));
        QVERIFY2(spy.shown().isEmpty(), qPrintable(spy.texts().join('\n')));
        QCOMPARE(metadataOf(path), m_newArchive);
        c.open(paramsOf(path));
        QVERIFY(!failureOf(c, "INSERT INTO DESCRIZIONI (DESCRIZIONE) VALUES ('tappi antirabbocco')")
                     .isEmpty());
    }

    // An archive a newer program has upgraded is refused and left alone.
    void aNewerArchiveIsRefusedAndLeftAlone() {
        const QString path = installRelease(2);
        {
            controls::MessageSpy spy;
            QVERIFY(openAsProgram(spy));
            db::Connection c;
            c.open(paramsOf(path));
            db::Transaction tr(c);
            db::exec(tr, "UPDATE VERSIONE_SCHEMA SET VERSIONE = VERSIONE + 1");
            tr.commit();
            // The engine clears the row's old version at its next read: not
            // a change the program would make.
            QCOMPARE(recordedVersion(c), upgrade::currentVersion() + 1);
        }
        const QStringList copiesBefore = backups(m_folder->path());
        const QStringList before = metadataOf(path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        file.close();

        controls::MessageSpy spy;
        QVERIFY(!openAsProgram(spy));
        QCOMPARE(spy.shown().size(), 1);
        const QString newer = QString::number(upgrade::currentVersion() + 1);
        const QString mine = QString::number(upgrade::currentVersion());
        QVERIFY2(spy.texts()[0].contains(QStringLiteral("alla versione %1").arg(newer)) &&
                     spy.texts()[0].contains(QStringLiteral("fino alla versione %1").arg(mine)),
                 qPrintable(spy.texts()[0]));
        QCOMPARE(backups(m_folder->path()), copiesBefore);

        if (!overServer()) {
            // The engine itself writes its counters at every attach (the
            // header page and the transaction inventory): every other page is
            // as it was.
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QByteArray after = file.readAll();
            QCOMPARE(after.size(), bytes.size());
            const int page = 8192;
            for (int offset = page; offset < after.size(); offset += page) {
                const char type = after[offset];
                if (type == 3) // transaction inventory page
                    continue;
                QVERIFY2(after.mid(offset, page) == bytes.mid(offset, page),
                         qPrintable(QStringLiteral("page %1 (type %2) changed")
                                        .arg(offset / page)
                                        .arg(int(type))));
            }
        }
        QCOMPARE(metadataOf(path), before);
    }
};

QTEST_MAIN(TestUpgrade)
#include "tst_upgrade.moc"
