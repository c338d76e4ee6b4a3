#include "Settings.h"

#include "DataFolder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace workspace {

namespace {

QString decode(const QByteArray& bytes) {
    return QString::fromUtf8(bytes).trimmed();
}

// The section name of a "[NAME]" line, or a null string for any other line.
QString sectionName(const QByteArray& line) {
    const QByteArray t = line.trimmed();
    if (!t.startsWith('['))
        return QString();
    const int close = t.indexOf(']');
    if (close < 0)
        return QString();
    return decode(t.mid(1, close - 1));
}

const QString kConnection = QStringLiteral("CONNESSIONE");
const QString kPassword = QStringLiteral("PASSWORD");

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
constexpr QFileDevice::Permissions kOthers = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                             QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                             QFileDevice::WriteOther | QFileDevice::ExeOther;

bool isKeyLine(const QByteArray& line, const QString& key) {
    const int eq = line.indexOf('=');
    if (eq <= 0)
        return false;
    const QString name = decode(line.left(eq));
    return !name.startsWith(QLatin1Char(';')) && name.compare(key, Qt::CaseInsensitive) == 0;
}

} // namespace

QString programFolder() {
    return dataFolder();
}

QString programFile(const QString& name) {
    return QDir(programFolder()).filePath(name);
}

void setProgramFolder(const QString& folder) {
    setDataFolder(folder);
}

IniFile::IniFile(const QString& path) : m_path(path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray all = f.readAll();
    if (all.isEmpty())
        return;
    if (all.contains("\r\n"))
        m_eol = "\r\n";
    m_finalEol = all.endsWith('\n');
    QByteArray text = all;
    text.replace("\r\n", "\n");
    m_lines = text.split('\n');
    if (m_finalEol)
        m_lines.removeLast();
}

int IniFile::findSection(const QString& section) const {
    for (int i = 0; i < m_lines.size(); ++i) {
        const QString name = sectionName(m_lines[i]);
        if (!name.isNull() && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int IniFile::findKey(int sectionLine, const QString& key) const {
    for (int i = sectionLine + 1; i < m_lines.size(); ++i) {
        if (!sectionName(m_lines[i]).isNull())
            return -1;
        if (isKeyLine(m_lines[i], key))
            return i;
    }
    return -1;
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& fallback) const {
    const int s = findSection(section);
    const int k = s < 0 ? -1 : findKey(s, key);
    if (k < 0)
        return fallback;
    const QByteArray& line = m_lines[k];
    return decode(line.mid(line.indexOf('=') + 1));
}

qint64 IniFile::readInt(const QString& section, const QString& key, qint64 fallback) const {
    const QString text = readString(section, key);
    int start = text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? 1 : 0;
    if (text.size() <= start)
        return fallback;
    for (int i = start; i < text.size(); ++i)
        if (text[i] < QLatin1Char('0') || text[i] > QLatin1Char('9'))
            return fallback;
    bool ok = false;
    const qint64 v = text.toLongLong(&ok);
    return ok ? v : fallback;
}

bool IniFile::hasKey(const QString& section, const QString& key) const {
    const int s = findSection(section);
    return s >= 0 && findKey(s, key) >= 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value) {
    const QByteArray v = value.toUtf8();
    int s = findSection(section);
    if (s < 0) {
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines.append(QByteArray());
        m_lines.append('[' + section.toUtf8() + ']');
        m_lines.append(key.toUtf8() + '=' + v);
        m_finalEol = true;
        return;
    }
    const int k = findKey(s, key);
    if (k >= 0) {
        QByteArray& line = m_lines[k];
        line = line.left(line.indexOf('=') + 1) + v;
        return;
    }
    // After the section's last non-blank line, so blank lines that separate
    // it from the next section stay where they are.
    int insertAt = s + 1;
    for (int i = s + 1; i < m_lines.size() && sectionName(m_lines[i]).isNull(); ++i)
        if (!m_lines[i].trimmed().isEmpty())
            insertAt = i + 1;
    m_lines.insert(insertAt, key.toUtf8() + '=' + v);
}

void IniFile::writeInt(const QString& section, const QString& key, qint64 value) {
    writeString(section, key, QString::number(value));
}

bool IniFile::save() const {
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // Set on the new file before a byte is written, so the password is never
    // readable by others, not even for a moment.
    if (hasKey(kConnection, kPassword) && !f.setPermissions(kOwnerOnly))
        return false;
    for (int i = 0; i < m_lines.size(); ++i) {
        f.write(m_lines[i]);
        if (i + 1 < m_lines.size() || m_finalEol)
            f.write(m_eol);
    }
    return f.commit();
}

ConnectionSettings readConnectionSettings() {
    const IniFile ini(programFile(QStringLiteral("Opzioni.INI")));
    ConnectionSettings s;
    s.server = ini.readString(kConnection, QStringLiteral("SERVER"));
    s.password = ini.readString(kConnection, kPassword);
    if (ini.hasKey(kConnection, kPassword)) {
        QFile file(ini.path());
        const QFileDevice::Permissions p = file.permissions();
        if (p & kOthers)
            file.setPermissions(p & ~kOthers);
    }
    if (s.password.isEmpty())
        s.password = QStringLiteral("masterkey");
    return s;
}

QString archiveLocation(const QString& server, const QString& path) {
    QString host = server.trimmed();
    if (host.isEmpty())
        return path;
    // "host:port" would read as host "host" and file "port:path".
    static const QRegularExpression colonPort(
        QStringLiteral("^(\\[[^\\]]*\\]|[^:\\[\\]/]+):(\\d+)$"));
    const QRegularExpressionMatch m = colonPort.match(host);
    if (m.hasMatch())
        host = m.captured(1) + QLatin1Char('/') + m.captured(2);
    return host + QLatin1Char(':') + path;
}

} // namespace workspace
