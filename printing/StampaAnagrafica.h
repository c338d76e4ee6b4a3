#pragma once

// List printing of a window: the print options dialog "Stampa anagrafica"
// (is the list filtered, how many rows it selects), then the window's
// statement turned into the listing's (same rows, same order) and handed to
// the listing form.
//
// Owner and thread: user-interface thread; the dialog lives for one call.

#include "Stampa.h"

#include <QDialog>
#include <QPair>
#include <QStringList>

class QLabel;
class QPushButton;

namespace data {
class Dataset;
}

namespace printing {

class TfrmStampaAnagrafica : public QDialog {
    Q_OBJECT
public:
    explicit TfrmStampaAnagrafica(QWidget* parent = nullptr);

    // Fills "<filtro>" with SI or NO and "<nn>" with the count.
    void PreparaStampa(bool filtered, int count);
    // The same while the count is still being made: "<nn>" shows "..." until
    // MostraConteggio gives it.
    void PreparaStampa(bool filtered);
    void MostraConteggio(int count);

    QLabel* lblFiltro = nullptr;
    QLabel* lblRec = nullptr;
    QPushButton* BitBtn1 = nullptr; // Procedi
    QPushButton* BitBtn2 = nullptr; // Annulla

private:
    QString m_recTemplate; // lblRec's text with its "<nn>"
};

// What tells one window's list from another's.
struct ListDefinition {
    QString tablePrefix; // takes the place of the statement's first "*"
    // Parameters of the master links ("MLNK_C_AZIENDA_0") and the column of
    // the master list (the working company or year) that fills each.
    QList<QPair<QString, QString>> masterParams;
    // Adds the customer's and the supplier's names (lots) as CLIENTE and
    // FORNITORE.
    bool partyNames = false;
    QStringList detailsColumns;
    QStringList tabularColumns;
    QString title;
};

// The lots window's list: the lots of the working company and year, with
// the names of their customer and supplier.
const ListDefinition& partiteListDefinition();

// The listing's statement for the rows the dataset shows now: its statement
// with the search criteria in force, the prefix, the master-link parameters
// bound to the master list's current row, the names of lots' parties, and
// the dataset's order and direction. FOR UPDATE stays (the listing drops it).
PrintQuery composePrintQuery(const data::Dataset& dataset, const ListDefinition& definition,
                             const db::ConnectParams& database);

// The statement counting the rows the listing would print, with its
// bindings (the master links bound as composePrintQuery binds them).
PrintQuery composeCountQuery(const data::Dataset& dataset, const ListDefinition& definition,
                             const db::ConnectParams& database);

// The whole procedure behind a window's print button: the dialog, then the
// listing in the details shape (landscape) or the tabular one (portrait).
// The dialog shows at once; when the dataset does not hold all its rows, the
// count is made on a connection of its own on another thread and shown when
// it comes (a year of lots takes a second or more to count).
// holder, when given, keeps the last print statement.
void stampaAnagrafica(data::Dataset& dataset, bool filtered, const ListDefinition& definition,
                      bool details, const db::ConnectParams& database,
                      data::Dataset* holder = nullptr);

} // namespace printing
