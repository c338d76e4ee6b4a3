#pragma once

// The folder of the program's files and its settings file, Opzioni.INI.
//
// The settings file is a Windows profile file: "[SECTION]" lines and
// "KEY=value" lines, names compared without regard to case. It is read
// leniently (a missing or damaged file reads as empty, so every key takes its
// default) and written back changing only the keys that were set: every other
// line, section and key keeps its bytes and its place.

#include <QByteArray>
#include <QList>
#include <QString>

namespace workspace {

// The folder of the program's files, with no trailing separator: the one
// dataFolder() decides (DataFolder.h), or the one a test has pointed it at.
QString programFolder();
// A path in the folder of the program's files.
QString programFile(const QString& name);
// Points the folder of the program's files elsewhere (tests, setDataFolder());
// an empty text has it decided again.
void setProgramFolder(const QString& folder);

class IniFile {
public:
    explicit IniFile(const QString& path);

    const QString& path() const { return m_path; }

    // The value as written after "=", blanks around it removed; `fallback`
    // when the section or the key is missing.
    QString readString(const QString& section, const QString& key,
                       const QString& fallback = QString()) const;
    // A decimal integer with an optional sign; `fallback` for anything else.
    qint64 readInt(const QString& section, const QString& key, qint64 fallback) const;

    // Replaces the key's value in place, or adds the key at the end of its
    // section, or adds the section at the end of the file.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInt(const QString& section, const QString& key, qint64 value);

    bool hasKey(const QString& section, const QString& key) const;

    // Writes the file to disk at once (replacing it whole, never half
    // written). A file that holds the administrator's password is written
    // readable by its owner only, whatever its permissions were; any other
    // file keeps its permissions. False when it cannot be written.
    bool save() const;

private:
    int findSection(const QString& section) const; // line index of the header, or -1
    int findKey(int sectionLine, const QString& key) const;

    QString m_path;
    QList<QByteArray> m_lines; // without their line ends
    QByteArray m_eol = "\n";
    bool m_finalEol = true;
};

// How the program reaches its archive. Kept in the section "CONNESSIONE" of
// Opzioni.INI: "SERVER" names a Firebird server (empty: the embedded engine
// on this machine), "PASSWORD" the administrator's password. The password is
// never logged nor shown, and a file holding it is kept readable by its owner
// only: reading the settings takes the other users' rights away when they
// have any.
struct ConnectionSettings {
    QString server;
    QString password;
};
ConnectionSettings readConnectionSettings();

// The database name the client library is given for the archive at `path`:
// the path itself with no server; "server:path" with one. The server is a
// host name or address, optionally with its port written the engine's way,
// "host/3051", or the common way, "host:3051" (turned into the former); an
// IPv6 address goes in brackets, "[::1]/3051" or "[::1]:3051".
QString archiveLocation(const QString& server, const QString& path);

} // namespace workspace
