// The EAN-13 services and the settings file.

#include "db/Conversion.h"
#include "workspace/ArchiveErrors.h"
#include "report/Barcode.h"
#include "workspace/Settings.h"
#include "app/Startup.h"
#include "controls/DbCheckBox.h"
#include "controls/DbEdit.h"
#include "controls/MessageBox.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

class TestServices : public QObject {
    Q_OBJECT
private slots:
    // Expected results follow the check digit rule, with weights 3 and 1 alternating from the
    // rightmost given digit. Because the weighting starts from the right, the same function serves
    // 12-digit and 7-digit input, and the result is the input with one digit appended.
    void calcolaCheckDigit_data() {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("expected");
        // From the right, 400638133393 weighs to 9+9+9+3+9+1+24+3+18+0+0+4 = 89, and 10 minus the
        // last digit 9 gives 1.
        QTest::newRow("EAN-13") << "400638133393"
                                << "4006381333931";
        QTest::newRow("ISBN") << "978020137962"
                              << "9780201379624";
        // 3×3 plus 1×1 makes 10, a multiple of 10, so the check digit is 0 rather than 10.
        QTest::newRow("sum a multiple of 10") << "100000000003"
                                              << "1000000000030";
        // From the right, 7351353 weighs to 9+5+9+1+15+3+21 = 63, so the check digit is 7.
        QTest::newRow("EAN-8: weights from the right") << "7351353"
                                                       << "73513537";
        // A lone 1 gets weight 3, so the sum is 3 and the check digit is 7. With no digits the sum
        // is 0, and the result is the check digit 0 alone, not a 13-character code.
        QTest::newRow("one digit") << "1"
                                   << "17";
        QTest::newRow("empty") << ""
                               << "0";
    }
    void calcolaCheckDigit() {
        QFETCH(QString, digits);
        QFETCH(QString, expected);
        QCOMPARE(report::CalcolaCheckDigit(digits), expected);
    }

    // Each row must raise db::ConversionError instead of yielding a digit. The last row holds a
    // character that Unicode counts as a digit, so only the ASCII digits 0 to 9 are accepted.
    void calcolaCheckDigitRejectsNonDigits_data() {
        QTest::addColumn<QString>("digits");
        QTest::newRow("letter") << "40063813339A";
        QTest::newRow("blank") << "4006381 3393";
        QTest::newRow("sign") << "+00638133393";
        QTest::newRow("arabic-indic digit") << QString::fromUtf8("40063813339\u0663");
    }
    void calcolaCheckDigitRejectsNonDigits() {
        QFETCH(QString, digits);
        // QVERIFY_THROWS_EXCEPTION fails the row if the call returns normally or throws another
        // type.
        QVERIFY_THROWS_EXCEPTION(db::ConversionError, report::CalcolaCheckDigit(digits));
    }

    // By these rows, a code is valid only with exactly 13 characters, all ASCII digits, the last
    // equal to the check digit of the first twelve. A leading sign or blank is not skipped, and
    // the empty string is simply false rather than an error.
    void controllaEAN13_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        QTest::newRow("valid") << "4006381333931" << true;
        QTest::newRow("valid, check digit 0") << "1000000000030" << true;
        QTest::newRow("last digit changed") << "4006381333932" << false;
        QTest::newRow("only the first twelve") << "400638133393" << false;
        QTest::newRow("a letter for a digit") << "40063813339A1" << false;
        QTest::newRow("a letter in the middle") << "4006381B33931" << false;
        QTest::newRow("fourteen digits") << "40063813339310" << false;
        QTest::newRow("sign in front") << "+006381333931" << false;
        QTest::newRow("blank in front") << " 006381333931" << false;
        QTest::newRow("empty") << "" << false;
    }
    void controllaEAN13() {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        QCOMPARE(report::ControllaEAN13(code), valid);
    }

    // CercaEditCampo searches the window's whole tree of children, nested pages included, and
    // compares the column name without regard to case. It returns null when no edit is bound to
    // that column.
    void cercaEditCampo() {
        // Edits nested in pages, as in the lot window; a check box bound to
        // the same column is not an edit.
        QWidget window;
        auto* page1 = new QWidget(&window);
        auto* codice = new controls::DbEdit(nullptr, QStringLiteral("C_FORNITORE"), page1);
        auto* inner = new QWidget(page1);
        auto* nome = new controls::DbEdit(nullptr, QStringLiteral("DES_FORNITORE"), inner);
        auto* page2 = new QWidget(&window);
        new controls::DbCheckBox(QStringLiteral("Fornitore?"), nullptr,
                                 QStringLiteral("C_FORNITORE"), page2);
        auto* second = new controls::DbEdit(nullptr, QStringLiteral("C_FORNITORE"), page2);
        auto* date = new controls::DbDateEdit(nullptr, QStringLiteral("SCADENZA"), page2);

        QCOMPARE(controls::CercaEditCampo(&window, QStringLiteral("des_fornitore")), nome);
        // Two edits are bound to C_FORNITORE: the one on page1 is returned, and the check box on
        // page2 is passed over.
        QCOMPARE(controls::CercaEditCampo(&window, QStringLiteral("C_FORNITORE")), codice);
        // The date edit counts as an edit for this search.
        QCOMPARE(controls::CercaEditCampo(&window, QStringLiteral("Scadenza")), date);
        QVERIFY(!controls::CercaEditCampo(&window, QStringLiteral("NOTE")));
        // Deleting a child removes it from its parent, so the next search has to fall through to
        // the edit on page2.
        delete codice;
        QCOMPARE(controls::CercaEditCampo(&window, QStringLiteral("C_FORNITORE")), second);
    }

    // Reading a missing file gives each default back. save() then creates the file, and a fresh
    // IniFile on the same path reads the written values.
    void iniMissingFileGivesDefaultsAndIsCreated() {
        QTemporaryDir dir;
        // The QTemporaryDir and everything in it is removed when dir goes out of scope, so each
        // test starts with no file.
        const QString path = dir.filePath(QStringLiteral("Opzioni.INI"));
        workspace::IniFile ini(path);
        QCOMPARE(ini.readInt(QStringLiteral("GENERALI"), QStringLiteral("AZIENDA"), 0), 0);
        QCOMPARE(ini.readInt(QStringLiteral("GENERALI"), QStringLiteral("ANNO"), 2031), 2031);
        ini.writeInt(QStringLiteral("GENERALI"), QStringLiteral("AZIENDA"), 3);
        ini.writeInt(QStringLiteral("GENERALI"), QStringLiteral("ANNO"), 2024);
        QVERIFY(ini.save());
        const workspace::IniFile back(path);
        QCOMPARE(back.readInt(QStringLiteral("GENERALI"), QStringLiteral("AZIENDA"), 0), 3);
        QCOMPARE(back.readInt(QStringLiteral("GENERALI"), QStringLiteral("ANNO"), 0), 2024);
    }

    // Saving must leave the file byte for byte as it was, except for the changed keys. That
    // includes the comment, the spacing around '=', the CRLF line ends, the lower-case names
    // already there and the other sections.
    void iniWritesOnlyItsOwnKeys() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Opzioni.INI"));
        const QByteArray before = "; impostazioni\r\n"
                                  "[Stampa]\r\n"
                                  "Cartella = C:\\Documenti\\Quarzola\r\n"
                                  "\r\n"
                                  "[generali]\r\n"
                                  "azienda=7\r\n"
                                  "Altro=valore con = dentro\r\n"
                                  "\r\n"
                                  "[FINE]\r\n"
                                  "X=1\r\n";
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before);
        }
        workspace::IniFile ini(path);
        // Names compare without regard to case, as in Windows profile files.
        QCOMPARE(ini.readInt(QStringLiteral("GENERALI"), QStringLiteral("AZIENDA"), 0), 7);
        // Only the first '=' splits name from value, so the rest of the line, equals sign
        // included, is the value.
        QCOMPARE(ini.readString(QStringLiteral("GENERALI"), QStringLiteral("ALTRO")),
                 QStringLiteral("valore con = dentro"));
        ini.writeInt(QStringLiteral("GENERALI"), QStringLiteral("AZIENDA"), 12);
        ini.writeInt(QStringLiteral("GENERALI"), QStringLiteral("ANNO"), 2025);
        QVERIFY(ini.save());

        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray after = f.readAll();
        // azienda keeps its lower-case name and only its value changes. ANNO is new, so it goes at
        // the end of its section, in the case the caller gave: after Altro and before the blank
        // line that precedes [FINE].
        QCOMPARE(after, QByteArray("; impostazioni\r\n"
                                   "[Stampa]\r\n"
                                   "Cartella = C:\\Documenti\\Quarzola\r\n"
                                   "\r\n"
                                   "[generali]\r\n"
                                   "azienda=12\r\n"
                                   "Altro=valore con = dentro\r\n"
                                   "ANNO=2025\r\n"
                                   "\r\n"
                                   "[FINE]\r\n"
                                   "X=1\r\n"));
    }

    // Each row holds a value that cannot be read as an int, or no usable value for the key in
    // [GENERALI]. readInt must then return the caller's default, rather than failing or giving 0.
    void iniDamagedValuesGiveTheDefault_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("not a number") << QByteArray("[GENERALI]\nAZIENDA=tre\nANNO=duemila\n");
        QTest::newRow("trailing letters") << QByteArray("[GENERALI]\nAZIENDA=3x\nANNO=2024a\n");
        QTest::newRow("empty values") << QByteArray("[GENERALI]\nAZIENDA=\nANNO=\n");
        // Twenty digits exceed any int, so overflow counts as damage, not as a truncated number.
        QTest::newRow("too large") << QByteArray("[GENERALI]\nAZIENDA=99999999999999999999\n");
        // Keys under another section are not found, and the empty [GENERALI] after them adds none.
        QTest::newRow("keys in another section")
            << QByteArray("[ALTRO]\nAZIENDA=3\nANNO=2024\n[GENERALI]\n");
        // The explicit length keeps the embedded zero bytes at which a C string would stop.
        QTest::newRow("binary garbage") << QByteArray("\x00\xff\xfe[GEN\x00ALI]\n\x01=\x02", 15);
        QTest::newRow("unclosed section") << QByteArray("[GENERALI\nAZIENDA=3\n");
    }
    void iniDamagedValuesGiveTheDefault() {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Opzioni.INI"));
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        workspace::IniFile ini(path);
        QCOMPARE(ini.readInt(QStringLiteral("GENERALI"), QStringLiteral("AZIENDA"), 0), 0);
        QCOMPARE(ini.readInt(QStringLiteral("GENERALI"), QStringLiteral("ANNO"), 2030), 2030);
        // And it can still be written and read back.
        ini.writeInt(QStringLiteral("GENERALI"), QStringLiteral("AZIENDA"), 4);
        QVERIFY(ini.save());
        // A temporary IniFile rereads the file from disk, so this checks what save() wrote rather
        // than what the object holds in memory.
        QCOMPARE(
            workspace::IniFile(path).readInt(QStringLiteral("GENERALI"), QStringLiteral("AZIENDA"), 0),
            4);
    }

    // With no settings file the server is empty and the password has a built-in default. An empty
    // server is what archiveLocation turns into a bare local path.
    void connectionSettingsDefaultToTheEmbeddedEngine() {
        QTemporaryDir dir;
        // readConnectionSettings and programFile resolve Opzioni.INI inside the folder set here,
        // so the test points them at its temporary directory.
        workspace::setProgramFolder(dir.path());
        auto s = workspace::readConnectionSettings();
        QVERIFY(s.server.isEmpty());
        QCOMPARE(s.password, QStringLiteral("masterkey"));

        workspace::IniFile ini(workspace::programFile(QStringLiteral("Opzioni.INI")));
        ini.writeString(QStringLiteral("CONNESSIONE"), QStringLiteral("SERVER"),
                        QStringLiteral("magazzino"));
        ini.writeString(QStringLiteral("CONNESSIONE"), QStringLiteral("PASSWORD"),
                        QStringLiteral("segreta12"));
        QVERIFY(ini.save());
        s = workspace::readConnectionSettings();
        QCOMPARE(s.server, QStringLiteral("magazzino"));
        QCOMPARE(s.password, QStringLiteral("segreta12"));
        // Resetting the program folder keeps later tests from using a directory that is deleted
        // when dir goes out of scope.
        workspace::setProgramFolder(QString());
    }

    void archiveLocation_data() {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("expected");
        QTest::newRow("embedded") << ""
                                  << "/q/Archivio.GDB";
        QTest::newRow("blanks only") << "  "
                                     << "/q/Archivio.GDB";
        QTest::newRow("host") << "magazzino"
                              << "magazzino:/q/Archivio.GDB";
        QTest::newRow("host and port, engine's way") << "magazzino/3051"
                                                     << "magazzino/3051:/q/Archivio.GDB";
        QTest::newRow("host and port, common way") << "magazzino:3051"
                                                   << "magazzino/3051:/q/Archivio.GDB";
        QTest::newRow("address and port") << " 10.0.0.5:3051 "
                                          << "10.0.0.5/3051:/q/Archivio.GDB";
        // Inside brackets the colons belong to the IPv6 address. Only a colon after ']' marks a
        // port, so [fe80::1] keeps its colons and gets no port.
        QTest::newRow("IPv6 with port") << "[::1]:3051"
                                        << "[::1]/3051:/q/Archivio.GDB";
        QTest::newRow("IPv6 alone") << "[fe80::1]"
                                    << "[fe80::1]:/q/Archivio.GDB";
    }
    void archiveLocation() {
        QFETCH(QString, server);
        QFETCH(QString, expected);
        QCOMPARE(workspace::archiveLocation(server, QStringLiteral("/q/Archivio.GDB")), expected);
    }

    // Whenever the file holds a password, save() must leave it readable and writable by its owner
    // only. That holds whether the password was there before or is added now; a file without a
    // password keeps its mode.
    void aFileHoldingThePasswordIsPrivate_data() {
        QTest::addColumn<QByteArray>("content"); // empty: no file before
        QTest::addColumn<int>("mode");           // the file's mode before
        QTest::addColumn<bool>("addPassword");
        QTest::addColumn<int>("expected");
        const QByteArray withPassword =
            "[GENERALI]\nAZIENDA=1\n[CONNESSIONE]\nPASSWORD=segreta12\n";
        QTest::newRow("readable by all") << withPassword << 0644 << false << 0600;
        QTest::newRow("writable by all") << withPassword << 0666 << false << 0600;
        QTest::newRow("already private") << withPassword << 0600 << false << 0600;
        QTest::newRow("a password added to a shared file")
            << QByteArray("[GENERALI]\nAZIENDA=1\n") << 0644 << true << 0600;
        // No content means no file, so mode 0 is never applied; the file that save() creates must
        // still end up private.
        QTest::newRow("a new file with a password") << QByteArray() << 0 << true << 0600;
        QTest::newRow("no password keeps its mode")
            << QByteArray("[GENERALI]\nAZIENDA=1\n") << 0664 << false << 0664;
    }
    void aFileHoldingThePasswordIsPrivate() {
        QFETCH(QByteArray, content);
        QFETCH(int, mode);
        QFETCH(bool, addPassword);
        QFETCH(int, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Opzioni.INI"));
        if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
            f.close();
            // The mode is set after writing, so the file starts with exactly the rights that each
            // row names.
            QVERIFY(::chmod(QFile::encodeName(path).constData(), mode_t(mode)) == 0);
        }
        workspace::IniFile ini(path);
        ini.writeInt(QStringLiteral("GENERALI"), QStringLiteral("ANNO"), 2026);
        if (addPassword)
            ini.writeString(QStringLiteral("CONNESSIONE"), QStringLiteral("PASSWORD"),
                            QStringLiteral("segreta12"));
        QVERIFY(ini.save());
        // Modes are octal: 0600 is read and write for the owner alone.
        QCOMPARE(modeOf(path), expected);
        // The value written must still read back, so tightening the rights does not cost the owner
        // access.
        QCOMPARE(workspace::IniFile(path).readInt(QStringLiteral("GENERALI"), QStringLiteral("ANNO"), 0),
                 2026);
    }

    // readConnectionSettings itself restricts the file once it finds a password in it, without any
    // save.
    void readingThePasswordTakesOthersRightsAway() {
        // A file copied in by hand, readable by everybody: the program does
        // not wait for its first save to close it.
        QTemporaryDir dir;
        workspace::setProgramFolder(dir.path());
        const QString path = workspace::programFile(QStringLiteral("Opzioni.INI"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[CONNESSIONE]\nPASSWORD=segreta12\n");
        f.close();
        QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
        QCOMPARE(workspace::readConnectionSettings().password, QStringLiteral("segreta12"));
        QCOMPARE(modeOf(path), 0600);
        workspace::setProgramFolder(QString());
    }

    // linkEngineModules makes an intl entry in the given folder as a symbolic link through which
    // libfbintl.so is reachable. It returns true when the folder ends up with one.
    void theEngineFindsItsInternationalModule() {
        QTemporaryDir dir;
        QVERIFY(app::linkEngineModules(dir.path()));
        const QFileInfo link(dir.filePath(QStringLiteral("intl")));
        QVERIFY(link.isSymLink());
        QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("intl/libfbintl.so"))));
        // Once is enough: a second start finds it there.
        QVERIFY(app::linkEngineModules(dir.path()));

        // A folder that has its own is left as it is.
        QTemporaryDir own;
        QVERIFY(QDir(own.path()).mkdir(QStringLiteral("intl")));
        QVERIFY(app::linkEngineModules(own.path()));
        QVERIFY(!QFileInfo(own.filePath(QStringLiteral("intl"))).isSymLink());
        QVERIFY(QDir(own.filePath(QStringLiteral("intl"))).isEmpty());

        // An empty folder is refused with false.
        QVERIFY(!app::linkEngineModules(QString()));
    }

    // looksLikeDamagedArchive judges damage from the server's message text alone. By these rows,
    // texts about file size, an invalid database, corruption, checksums and consistency checks
    // count, while constraint and lock errors do not.
    void damageIsToldFromTheServersText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("damaged");
        QTest::newRow("file cut short") << "I/O error during \"read\" operation for file "
                                           "\"/a/Archivio.GDB\"\n-File size is less than expected"
                                        << true;
        QTest::newRow("not a database") << "file /a/Archivio.GDB is not a valid database" << true;
        QTest::newRow("corrupt page") << "database file appears corrupt (/a/Archivio.GDB)\n"
                                         "-wrong page type\n-page 184 is of wrong type"
                                      << true;
        QTest::newRow("checksum") << "checksum error on database page 12" << true;
        QTest::newRow("consistency check")
            << "internal Firebird consistency check (decompression overran buffer (179))" << true;
        QTest::newRow("duplicate key")
            << "violation of PRIMARY or UNIQUE KEY constraint \"PK_CLIENTI\" on table \"CLIENTI\""
            << false;
        QTest::newRow("lock conflict")
            << "lock conflict on no wait transaction\n-deadlock\n-update conflicts with "
               "concurrent update"
            << false;
        // The same words after other text on the line are not taken as the server reporting
        // damage.
        QTest::newRow("a user's text quoting an I/O error mid-line")
            << "Errore: vedi I/O error during read" << false;
    }
    void damageIsToldFromTheServersText() {
        QFETCH(QString, text);
        QFETCH(bool, damaged);
        QCOMPARE(workspace::looksLikeDamagedArchive(text), damaged);
        // MessageSpy collects each message the program shows, read back through shown(), so the
        // test can check its icon and text.
        controls::MessageSpy spy;
        workspace::showDatabaseError(text);
        QCOMPARE(spy.shown().size(), 1);
        QCOMPARE(spy.shown().first().icon, controls::MessageIcon::Error);
        // A damaged archive's message keeps the server's text and ends with the restore advice.
        // Any other error is shown exactly as the server gave it.
        if (damaged) {
            QVERIFY(spy.shown().first().text.contains(text));
            QVERIFY(spy.shown().first().text.endsWith(workspace::restoreAdvice()));
        } else {
            QCOMPARE(spy.shown().first().text, text);
        }
    }

private:
    // Keeps only the permission bits of the file's mode, so the result compares directly with
    // values like 0600. When stat fails it returns -1, which matches none of the expected modes.
    static int modeOf(const QString& path) {
        struct stat st {};
        if (::stat(QFile::encodeName(path).constData(), &st) != 0)
            return -1;
        return int(st.st_mode & 0777);
    }
};

// QTEST_MAIN supplies main(), creates the application object and runs the private slots. The moc
// include is needed because a Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestServices)
#include "tst_services.moc"
