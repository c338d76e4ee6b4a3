#include "Document.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>
#include <QtEndian>

namespace report {

namespace {

constexpr char kMagic[8] = {'Q', 'R', 'P', 'Q', 'U', 'A', 'R', 'Z'};
constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_4;
// A page above this is no page of ours: refuse it before allocating.
constexpr quint32 kMaxPageBytes = 64u * 1024 * 1024;
constexpr quint32 kMaxPages = 1000000;

QString fileName(const QString& path) {
    return QFileInfo(path).fileName();
}

QString damaged(const QString& path) {
    return QStringLiteral("Il documento \"%1\" è danneggiato o incompleto e non può essere aperto.")
        .arg(fileName(path));
}

} // namespace

bool saveDocument(const Document& document, const QString& path, QString* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("Impossibile salvare il documento \"%1\": %2")
                         .arg(fileName(path), file.errorString());
        return false;
    }
    file.write(kMagic, sizeof kMagic);
    QDataStream out(&file);
    out.setVersion(kStreamVersion);
    out << kDocumentVersion;
    out << qint32(document.pageSize.id()) << document.pageSize.size(QPageSize::Millimeter)
        << qint32(document.orientation) << quint32(document.pages.size());
    for (const QPicture& page : document.pages) {
        QByteArray block;
        QDataStream pageOut(&block, QIODevice::WriteOnly);
        pageOut.setVersion(kStreamVersion);
        pageOut << page;
        out << block << quint16(qChecksum(block));
    }
    if (out.status() != QDataStream::Ok || !file.commit()) {
        if (error)
            *error = QStringLiteral("Impossibile salvare il documento \"%1\": %2")
                         .arg(fileName(path), file.errorString());
        return false;
    }
    return true;
}

bool loadDocument(const QString& path, Document* document, QString* error) {
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        return false;
    };
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Impossibile aprire il documento \"%1\": %2")
                        .arg(fileName(path), file.errorString()));
    char magic[sizeof kMagic];
    if (file.read(magic, sizeof magic) != qint64(sizeof magic) ||
        memcmp(magic, kMagic, sizeof magic) != 0)
        return fail(QStringLiteral("Il file \"%1\" non è un documento di stampa di Quarzola.")
                        .arg(fileName(path)));
    QDataStream in(&file);
    in.setVersion(kStreamVersion);
    quint32 version = 0;
    in >> version;
    if (in.status() != QDataStream::Ok)
        return fail(damaged(path));
    if (version > kDocumentVersion)
        return fail(
            QStringLiteral("Il documento \"%1\" è stato salvato da una versione più recente "
                           "del programma e non può essere aperto. Aggiornare Quarzola.")
                .arg(fileName(path)));
    if (version == 0)
        return fail(damaged(path));

    qint32 sizeId = 0, orientation = 0;
    QSizeF sizeMm;
    quint32 count = 0;
    in >> sizeId >> sizeMm >> orientation >> count;
    if (in.status() != QDataStream::Ok || sizeId < 0 || sizeId > QPageSize::LastPageSize ||
        !sizeMm.isValid() || sizeMm.isEmpty() || sizeMm.width() > 10000 ||
        sizeMm.height() > 10000 ||
        (orientation != QPageLayout::Portrait && orientation != QPageLayout::Landscape) ||
        count > kMaxPages)
        return fail(damaged(path));

    Document loaded;
    loaded.pageSize = sizeId == QPageSize::Custom ? QPageSize(sizeMm, QPageSize::Millimeter)
                                                  : QPageSize(QPageSize::PageSizeId(sizeId));
    loaded.orientation = QPageLayout::Orientation(orientation);
    for (quint32 i = 0; i < count; ++i) {
        // The block's length comes first: check it against what the file still holds.
        quint32 length = 0;
        const qint64 at = file.pos();
        in >> length;
        if (in.status() != QDataStream::Ok || length == 0xffffffffu || length > kMaxPageBytes ||
            qint64(length) > file.size() - file.pos())
            return fail(damaged(path));
        file.seek(at);
        QByteArray block;
        quint16 sum = 0;
        in >> block >> sum;
        if (in.status() != QDataStream::Ok || sum != qChecksum(block))
            return fail(damaged(path));
        QDataStream pageIn(block);
        pageIn.setVersion(kStreamVersion);
        QPicture page;
        pageIn >> page;
        if (pageIn.status() != QDataStream::Ok || page.isNull())
            return fail(damaged(path));
        loaded.pages.append(page);
    }
    if (!in.atEnd())
        return fail(damaged(path));
    *document = std::move(loaded);
    return true;
}

bool paintDocument(const Document& document, QPrinter& printer, int fromPage, int toPage) {
    const int last = int(document.pages.size());
    const int first = fromPage > 0 ? fromPage : 1;
    const int end = toPage > 0 ? std::min(toPage, last) : last;
    printer.setFullPage(true);
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // A picture replays scaled from the resolution it was recorded at to the
    // device's own, so no scaling is added here.
    for (int i = first; i <= end; ++i) {
        if (i > first)
            printer.newPage();
        painter.drawPicture(0, 0, document.pages.at(i - 1));
    }
    return painter.end();
}

bool writePdf(const Document& document, const QString& path, QString* error) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    printer.setDocName(document.title);
    printer.setPageSize(document.pageSize);
    printer.setPageOrientation(document.orientation);
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
    if (!paintDocument(document, printer)) {
        if (error)
            *error = QStringLiteral("Impossibile scrivere il PDF \"%1\".")
                         .arg(QFileInfo(path).fileName());
        return false;
    }
    return true;
}

} // namespace report
