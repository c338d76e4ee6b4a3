#include "StampaAnagrafica.h"

#include "data/Dataset.h"
#include "data/Statements.h"

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QStyle>
#include <QThreadPool>
#include <QtDebug>

namespace printing {

namespace {

// The customer's and the supplier's names of a lot, added before its FROM.
const QString kPartyNames = QStringLiteral(
    ", (SELECT CLIENTI.NOMINATIVO FROM CLIENTI  WHERE CLIENTI.C_AZIENDA = PARTITE.C_AZIENDA "
    "AND CLIENTI.CODICE = PARTITE.C_CLIENTE) AS CLIENTE, (SELECT FORNITORI.RAGIONESOCIALE FROM "
    "FORNITORI  WHERE FORNITORI.C_AZIENDA = PARTITE.C_AZIENDA AND FORNITORI.CODICE = "
    "PARTITE.C_FORNITORE) AS FORNITORE FROM ");

} // namespace

TfrmStampaAnagrafica::TfrmStampaAnagrafica(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("frmStampaAnagrafica"));
    setWindowTitle(QStringLiteral("Stampa anagrafica"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    QFont f(QStringLiteral("Arial"));
    f.setPixelSize(13);
    setFont(f);
    setFixedSize(378, 135);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setGeometry(0, 0, 378, 135);

    lblFiltro = new QLabel(QStringLiteral("Archivio filtrato : <filtro>"), panel);
    lblFiltro->setObjectName(QStringLiteral("lblFiltro"));
    lblFiltro->setTextFormat(Qt::PlainText);
    lblFiltro->move(9, 12);
    lblRec =
        new QLabel(QStringLiteral("Record interessati all'operazione di stampa : <nn>"), panel);
    lblRec->setObjectName(QStringLiteral("lblRec"));
    lblRec->setTextFormat(Qt::PlainText);
    lblRec->move(9, 36);

    BitBtn1 = new QPushButton(QStringLiteral("Procedi"), panel);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry(8, 104, 81, 25);
    BitBtn1->setToolTip(QStringLiteral("Procedi alla stampa dei record selezionati"));
    BitBtn1->setDefault(true);
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOkButton));
    BitBtn2 = new QPushButton(QStringLiteral("Annulla"), panel);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setGeometry(288, 104, 81, 25);
    BitBtn2->setToolTip(QStringLiteral("Annulla la stampa"));
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

void TfrmStampaAnagrafica::PreparaStampa(bool filtered, int count) {
    PreparaStampa(filtered);
    MostraConteggio(count);
}

void TfrmStampaAnagrafica::PreparaStampa(bool filtered) {
    QString f = lblFiltro->text();
    const qsizetype at = f.indexOf(QLatin1String("<filtro>"));
    if (at >= 0)
        f.replace(at, 8, filtered ? QStringLiteral("SI") : QStringLiteral("NO"));
    lblFiltro->setText(f);
    lblFiltro->adjustSize();
    m_recTemplate = lblRec->text();
    lblRec->setText(QString(m_recTemplate).replace(QLatin1String("<nn>"), QLatin1String("...")));
    lblRec->adjustSize();
}

void TfrmStampaAnagrafica::MostraConteggio(int count) {
    if (m_recTemplate.isEmpty())
        m_recTemplate = lblRec->text();
    QString r = m_recTemplate;
    const qsizetype nn = r.indexOf(QLatin1String("<nn>"));
    if (nn >= 0)
        r.replace(nn, 4, QString::number(count));
    lblRec->setText(r);
    lblRec->adjustSize();
}

const ListDefinition& partiteListDefinition() {
    static const ListDefinition listing{
        QStringLiteral("PARTITE.*"),
        {{QStringLiteral("MLNK_C_AZIENDA_0"), QStringLiteral("C_AZIENDA")},
         {QStringLiteral("MLNK_ANNO_1"), QStringLiteral("ANNO")}},
        true,
        {QStringLiteral("Data|DATA|L|120"), QStringLiteral("Lotto|LOTTO|L|250"),
         QStringLiteral("Descrizione|DESCRIZIONE|L|250"),
         QStringLiteral("Posizione|POSIZIONE|L|250"), QStringLiteral("Un.Mis.|UNITAMISURA|L|100"),
         QStringLiteral("Quantità|QUANTITA|R|150"),
         QStringLiteral("Quantità Usata|QUANTITAUSATA|R|150"),
         QStringLiteral("Quantità Rimasta|QUANTITARIMASTA|R|180"),
         QStringLiteral("Scadenza|SCADENZA|L|120"), QStringLiteral("Scarto?|SCARTO|C|100"),
         QStringLiteral("Autoprodotto?|AUTOPRODOTTO|C|120"),
         QStringLiteral("Cliente|CLIENTE|L|200"), QStringLiteral("Fornitore|FORNITORE|L|200"),
         QStringLiteral("Documento|NUMERODOCUMENTO|L|300"),
         QStringLiteral("Data Documento|DATADOCUMENTO|L|250"),
         QStringLiteral("Note|NOTEBREVI|L|500")},
        {QStringLiteral("Data|DATA|L|80"), QStringLiteral("Lotto|LOTTO|L|150"),
         QStringLiteral("Descrizione|DESCRIZIONE|L|180"),
         QStringLiteral("Un.Mis.|UNITAMISURA|C|50"), QStringLiteral("Quantità|QUANTITA|R|60"),
         QStringLiteral("Qtà Rimasta|QUANTITARIMASTA|R|60")},
        QStringLiteral("Dati Partita")};
    return listing;
}

PrintQuery composePrintQuery(const data::Dataset& dataset, const ListDefinition& definition,
                             const db::ConnectParams& database) {
    PrintQuery q;
    q.database = database;
    // The search criteria travel as bound values: what the user typed never
    // becomes part of the statement's text.
    const data::SqlText statement = dataset.printStatement();
    q.sql = statement.sql;
    q.bindings = statement.bindings;
    const qsizetype star = q.sql.indexOf(u'*');
    if (star >= 0 && !definition.tablePrefix.isEmpty())
        q.sql.replace(star, 1, definition.tablePrefix);
    // The master links are bound to the working company and year, so a list
    // that shows no row still prints its title and headings.
    const data::Dataset* master = dataset.master();
    for (const auto& [param, column] : definition.masterParams)
        q.bindings.append({param, master ? master->value(column) : QVariant()});
    if (definition.partyNames) {
        static const QRegularExpression from(QStringLiteral("\\bFROM\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
        const QRegularExpressionMatch m = from.match(q.sql);
        if (m.hasMatch())
            q.sql.replace(m.capturedStart(), m.capturedLength(), kPartyNames);
    }
    const QString order = dataset.orderingColumn();
    if (!order.isEmpty())
        q.sql +=
            QStringLiteral("\nORDER BY ") + order +
            (dataset.orderingDescending() ? QStringLiteral(" DESC ") : QStringLiteral(" ASC "));
    return q;
}

PrintQuery composeCountQuery(const data::Dataset& dataset, const ListDefinition& definition,
                             const db::ConnectParams& database) {
    PrintQuery q;
    q.database = database;
    const data::SqlText statement = dataset.printStatement();
    q.sql = QStringLiteral("SELECT COUNT(*) FROM (\n%1\n)").arg(removeForUpdate(statement.sql));
    q.bindings = statement.bindings;
    const data::Dataset* master = dataset.master();
    for (const auto& [param, column] : definition.masterParams)
        q.bindings.append({param, master ? master->value(column) : QVariant()});
    return q;
}

namespace {

// Counts on a connection of its own and hands the figure to the dialog, if
// it is still there. The pool's threads are waited for when the program ends.
void countInBackground(const PrintQuery& query, TfrmStampaAnagrafica* dialog) {
    QPointer<TfrmStampaAnagrafica> target(dialog);
    QThreadPool::globalInstance()->start([query, target] {
        int count = -1;
        try {
            db::Connection conn;
            conn.open(query.database);
            db::Transaction tr(conn, db::TransactionOptions{false, true});
            db::Statement st(tr, query.sql);
            for (const auto& [name, value] : query.bindings)
                if (st.hasParam(name))
                    st.bind(name, value);
            st.execute();
            count = st.fetch() ? int(st.value(0).toLongLong()) : 0;
            st.closeCursor();
            tr.commit();
        } catch (const std::exception& e) {
            qWarning().noquote() << "Conteggio per la stampa non riuscito:"
                                 << QString::fromUtf8(e.what());
        }
        if (count < 0)
            return;
        QMetaObject::invokeMethod(
            qApp,
            [target, count] {
                if (target)
                    target->MostraConteggio(count);
            },
            Qt::QueuedConnection);
    });
}

} // namespace

void stampaAnagrafica(data::Dataset& dataset, bool filtered, const ListDefinition& definition,
                      bool details, const db::ConnectParams& database, data::Dataset* holder) {
    {
        TfrmStampaAnagrafica dialog;
        // Rows all held are counted at once; else the server counts them
        // while the dialog is already there.
        if (dataset.allFetched() || !dataset.isOpen()) {
            dialog.PreparaStampa(filtered, dataset.recordCount());
        } else {
            dialog.PreparaStampa(filtered);
            countInBackground(composeCountQuery(dataset, definition, database), &dialog);
        }
        if (dialog.exec() != QDialog::Accepted)
            return;
    }
    const PrintQuery query = composePrintQuery(dataset, definition, database);
    if (holder) {
        holder->setSql(query.sql);
        for (const auto& [name, value] : query.bindings)
            holder->setParamValue(name, value);
    }
    QRStampa().StampaElenco(
        query, details, details ? QStringLiteral("G") : QStringLiteral("T"), definition.title,
        details ? definition.detailsColumns : definition.tabularColumns, {}, 8, {});
}

} // namespace printing
