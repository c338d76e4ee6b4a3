#include "Workspace.h"

#include "ArchiveSession.h"
#include "Settings.h"

#include "controls/DataSource.h"
#include "data/Dataset.h"

namespace workspace {

Workspace::Workspace(QObject* parent)
    : QObject(parent), Session(new ArchiveSession(this)), Conn(Session->Conn), Tran(Session->Tran),
      Aziende(Session->Aziende), Anni(Session->Anni),
      // The data sources give both queries the program's standard error box.
      DsAziende(new controls::DataSource(Session->Aziende)),
      DsAnni(new controls::DataSource(Session->Anni)) {
    DsAziende->setObjectName(QStringLiteral("DsAziende"));
    DsAnni->setObjectName(QStringLiteral("DsAnni"));
    connect(Session, &ArchiveSession::opened, this, &Workspace::opened);
}

Workspace::~Workspace() {
    delete DsAnni;
    delete DsAziende;
    delete Session;
}

bool Workspace::ApriArchivio() {
    return Session->ApriArchivio(m_window);
}

void Workspace::ChiudiArchivio() {
    Session->ChiudiArchivio();
    emit closed();
}

bool Workspace::isOpen() const {
    return Session->isOpen();
}

QVariant Workspace::company() const {
    return Anni->isOpen() && Anni->hasCurrentRow() ? Anni->value(QStringLiteral("C_AZIENDA"))
                                                   : QVariant();
}

QVariant Workspace::year() const {
    return Anni->isOpen() && Anni->hasCurrentRow() ? Anni->value(QStringLiteral("ANNO"))
                                                   : QVariant();
}

QString Workspace::file(const QString& name) {
    return programFile(name);
}

void Workspace::announceChanged(const QStringList& tables, const QObject* from) {
    QStringList changed = tables;
    // The archive's triggers keep a lot's used and remaining quantities from
    // its links.
    if (changed.contains(QStringLiteral("PARTITE_FIGLI")) &&
        !changed.contains(QStringLiteral("PARTITE")))
        changed << QStringLiteral("PARTITE");
    if (changed.contains(QStringLiteral("AZIENDE")) || changed.contains(QStringLiteral("ANNI")))
        refreshWorkingLists();
    emit tablesChanged(changed, from);
}

void Workspace::requestWindow(const QString& caption, const QString& request) {
    emit windowRequested(caption, request);
}

void Workspace::refreshWorkingLists() {
    if (!Conn.isOpen())
        return;
    const data::Dataset::Bookmark keptCompany = Aziende->bookmark();
    const data::Dataset::Bookmark keptYear = Anni->bookmark();
    // The windows that follow these lists run again only if the working
    // company or year really changed: reading the same rows again leaves
    // them, and any edit in progress there, alone.
    for (data::Dataset* d : {Aziende, Anni}) {
        if (d->isOpen())
            d->refresh();
        else
            d->open();
    }
    Aziende->gotoBookmark(keptCompany);
    Anni->gotoBookmark(keptYear);
}

} // namespace workspace
